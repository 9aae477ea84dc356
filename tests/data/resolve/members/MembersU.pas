unit MembersU;

interface

type
  TCircle{#circle} = class
    Radius{#radius}: Integer;
    function Grow{#grow}: TCircle{@circle};
    procedure Scale{#scaleint}(A: Integer); overload;
    procedure Scale{#scalecircle}(A: TCircle{@circle}); overload;
  end;
  TBigCircle{#bigcircle} = class(TCircle{@circle})
    procedure Scale{#scaletext}(const A: string); overload;
  end;
  TCircleClass{#circleclass} = class of TCircle{@circle};
  TItems{#items} = array of TCircle{@circle};
  TCircles{#circles} = class
    function Get{#getcircle}(I{#index}: Integer): TCircle{@circle};
    property Circles{#circlesprop}[I: Integer]: TCircle{@circle} read Get{@getcircle}; default;
    property Count{#countprop}: Integer;
    property First{#first}: TCircle{@circle} read Get{@getcircle};
  end;
  TMoreCircles{#morecircles} = class(TCircles{@circles})
  published
    property Count{#countagain};
    property First{#firstagain};
  end;

function MakeCircle{#make}: TCircle{@circle};

implementation

function TCircles.Get(I: Integer): TCircle;
begin
  Result := nil;
end;

function MakeCircle: TCircle;
begin
  Result := nil;
end;

function TCircle.Grow: TCircle;
begin
  Result := Self;
end;

procedure TCircle.Scale(A: Integer);
begin
  Scale{@scalecircle}(Self);
end;

procedure TCircle.Scale(A: TCircle);
begin
  Scale{@scaleint}(A.Radius{@radius});
end;

procedure TBigCircle.Scale(const A: string);
begin
  Scale{@scaleint}(Length{@intrinsic}(A));
end;

procedure Use{#use};
var
  O{#o}: TObject{@tobject};
  Items{#itemsvar}: TItems{@items};
  C{#c}: TCircle{@circle};
  Big{#big}: TBigCircle{@bigcircle};
  List{#list}: TMoreCircles{@morecircles};
begin
  List{@list}[0].Radius{@radius} := List{@list}.Count{@countagain};
  List{@list}.Circles{@circlesprop}[1].Grow{@grow};
  List{@list}.First{@firstagain}.Radius{@radius} := 7;
  MakeCircle{@make}.Radius{@radius} := 1;
  MakeCircle{@make}().Radius{@radius} := 1;
  TCircle{@circle}(O{@o}).Radius{@radius} := 2;
  (O{@o} as TCircle{@circle}).Radius{@radius} := 3;
  Items{@itemsvar}[0].Radius{@radius} := 4;
  C{@c}.Grow{@grow}.Grow{@grow}.Radius{@radius} := 5;
  C{@c}.Nothing{@undef} := 6;
  C{@c}.Scale{@scalecircle}(MakeCircle{@make});
  C{@c}.Scale{@scaleint}(C{@c}.Radius{@radius});
  Big{@big}.Scale{@scaletext}('twice');
  Big{@big}.Scale{@scaleint}(2);
  Big{@big}.Scale{@scalecircle}(C{@c});
end;

end.
