unit MembersU;

interface

type
  TCircle{#circle} = class
    Radius{#radius}: Integer;
    function Grow{#grow}: TCircle{@circle};
  end;
  TCircleClass{#circleclass} = class of TCircle;
  TItems{#items} = array of TCircle{@circle};

function MakeCircle{#make}: TCircle{@circle};

implementation

function MakeCircle: TCircle;
begin
  Result := nil;
end;

function TCircle.Grow: TCircle;
begin
  Result := Self;
end;

procedure Use{#use};
var
  O{#o}: TObject{@tobject};
  Items{#itemsvar}: TItems{@items};
  C{#c}: TCircle{@circle};
begin
  MakeCircle{@make}.Radius{@radius} := 1;
  MakeCircle{@make}().Radius{@radius} := 1;
  TCircle{@circle}(O{@o}).Radius{@radius} := 2;
  (O{@o} as TCircle{@circle}).Radius{@radius} := 3;
  Items{@itemsvar}[0].Radius{@radius} := 4;
  C{@c}.Grow{@grow}.Grow{@grow}.Radius{@radius} := 5;
  C{@c}.Nothing{@undef} := 6;
end;

end.
