unit MethodsU;

interface

type
  TBase{#base} = class
  protected
    FName{#basename}: string;
    procedure Hello{#basehello}; virtual;
  end;

  TChild{#child} = class(TBase{@base})
  private
    FCount{#count}: Integer;
  public
    type
      TInner{#inner} = class
        procedure Work{#work};
      end;
    procedure Hello{#childhello}; override;
    function Count{#countfn}: Integer;
    property Name{#nameprop}: string read FName{@basename} write FName{@basename};
    property Total{#totalprop}: Integer read Count{@countfn};
  end;

  TPoint{#point} = record
    X{#px}, Y{#py}: Integer;
    function Sum{#sum}: Integer;
  end;

  TBox<T> = class {=box} {=t}
    FItem{#item}: T{@t};
    function Get{#get}: T{@t};
  end;

function Pick{#pick}<T>(A, B: T): T;

implementation

type
  THidden{#hidden} = class
    FValue{#value}: Integer;
    procedure Touch{#touch};
  end;

procedure THidden.Touch;
begin
  FValue{@value} := 1;
  Self{@hidden}.FValue{@value} := 2;
end;

function Pick<T>(A, B: T): T; {=tpickimpl}
var
  Keep{#keep}: T{@tpickimpl};
begin
  Keep{@keep} := A;
  Result := Pick{@pick}<T{@tpickimpl}>(Keep{@keep}, B);
end;

procedure MakeBox{#makebox};
var
  B{#b}: TBox{@box}<Integer>;
begin
  B{@b} := TBox{@box}<Integer>.Create{@create};
  Pick{@pick}<Integer>(1, 2);
end;

procedure TBase.Hello;
begin
  FName{@basename} := 'base';
end;

procedure TChild.Hello;
begin
  inherited{@basehello};
  inherited Hello{@basehello};
  FName{@basename} := 'child';
  FCount{@count} := Count{@countfn};
  Self{@child}.FCount{@count} := 0;
  Name{@nameprop} := Self{@child}.Name{@nameprop};
end;

function TChild.Count: Integer;
begin
  Result := FCount{@count};
end;

procedure TChild.TInner.Work;
begin
  Work{@work};
end;

function TPoint.Sum: Integer;
begin
  Result := X{@px} + Y{@py};
end;

function TBox<T>.Get: T; {=theading}
var
  Copy{#copy}: T{@theading};
begin
  Copy{@copy} := FItem{@item};
  Result := Copy{@copy};
end;

end.
