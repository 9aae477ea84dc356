unit RoutinesU;

interface

procedure Run{#run};
function Twice{#twice}(X{#x}: Integer): Integer;
function Size{#size1}(A: Integer): Integer; overload;
function Size{#size2}(A, B: Integer; C: Integer = 0): Integer; overload;

type
  TRatio = Double;
  TShape{#shape} = class(TObject)
  end;
  TKind = (kOne{#kone}, kTwo);

function Show{#showint}(A: Integer): string; overload;
function Show{#showstr}(const A: string): string; overload;
function Show{#showfloat}(A: Double): string; overload;
function Show{#showobj}(A: TObject): string; overload;
function Show{#showkind}(A: TKind): string; overload;
function Show{#showbool}(A: Boolean): string; overload;

implementation

const
  Limit{#limit} = 10;

var
  Shadow{#unitshadow}: Integer;

const
  MaxN{#maxn} = 4;

type
  TSlots = array[0..MaxN{@maxn}] of Integer;
  TIndex{#tindex} = 1..MaxN{@maxn};
  TBuffer = record
    Data: array[0..MaxN{@maxn}, 1..2] of Byte;
  end;
  TShortName = string[MaxN{@maxn}];
  PLink{#plink} = ^TLink{@tlink};
  TLink{#tlink} = record
    Next: PLink{@plink};
  end;

var
  Slots, Spare: array[1..MaxN{@maxn} - 1] of Integer;
  Overlay: Cardinal absolute Shadow{@unitshadow};

type
  TProc = reference to procedure;

function Twice(X{#ximpl}: Integer): Integer{=twiceresult};
begin
  Result{@twiceresult} := X{@ximpl} * 2;
  if Result{@twiceresult} > Limit{@limit} then
    Twice{@twiceresult} := Limit{@limit};
end;

function Size(A: Integer): Integer;
begin
  Result := Size{@size2}(A, 1);
end;

function Size(A, B: Integer; C: Integer = 0): Integer;
begin
  Result := Size{@size1}(A + B + C);
end;

function Show(A: Integer): string;
begin
  Result := '';
end;

function Show(const A: string): string;
begin
  Result := A;
end;

function Show(A: Double): string;
begin
  Result := '';
end;

function Show(A: TObject): string;
begin
  Result := '';
end;

function Show(A: TKind): string;
begin
  Result := '';
end;

function Show(A: Boolean): string;
begin
  Result := '';
end;

const
  Caption{#caption} = 'title';

procedure ShowAll{#showall};
type
  PStep{#pstep} = ^TStep{@tstep};
  TStep{#tstep} = record
    Prior: PStep{@pstep};
  end;
var
  Local: array[Low{@intrinsic}(TIndex{@tindex})..MaxN{@maxn}] of Integer;
  Ratio{#ratio}: TRatio;
  Shape{#shapevar}: TShape;
  Text{#text}: string;
begin
  Show{@showint}(42);
  Show{@showint}(-7);
  Show{@showstr}('it''s');
  Show{@showstr}('x');
  Show{@showfloat}(1.5);
  Show{@showfloat}(Ratio{@ratio});
  Show{@showobj}(Shape{@shapevar});
  Show{@showobj}(nil);
  Show{@showstr}(Text{@text});
  Show{@showstr}(Caption{@caption});
  Show{@showint}(Limit{@limit});
  Show{@showint}(Twice{@twice}(3));
  Show{@showkind}(kOne{@kone});
  Show{@showbool}(True{@intrinsic});
  Show{@showstr}(Show{@showint}(1));
  if Assigned{@intrinsic}(@Twice{@twice}) then
    Exit{@intrinsic};
end;

const
  Entry{#entry}: Pointer = @ShowAll{@showall};

procedure Call{#call}(P{#p}: TProc);
begin
  P{@p}();
end;

procedure Run;
var
  Counter{#counter}: Integer;
  Total{#total}: Integer;

  procedure Bump{#bump};
  var
    Step{#step}: Integer;

    procedure Deeper{#deeper};
    begin
      Counter{@counter} := Counter{@counter} + Step{@step};
    end;

  begin
    Step{@step} := 1;
    Deeper{@deeper};
    Total{@total} := Twice{@twice}(Counter{@counter});
  end;

begin
  Counter{@counter} := 0;
  Bump{@bump};
  Call{@call}(procedure
    begin
      Inc{@intrinsic}(Counter{@counter});
    end);
  var Fresh{#fresh}: Integer := Counter{@counter};
  var Guess{#guess} := Fresh{@fresh} + 1;
  for var I{#i} := 1 to 3 do
    Inc{@intrinsic}(Guess{@guess}, I{@i});
  for var I{#i2} := 1 to 2 do
  begin
    var Inner{#inner} := I{@i2};
    Total{@total} := Inner{@inner};
  end;
  for var C{#c} in 'ab' do
    Guess{@guess} := Ord{@intrinsic}(C{@c});
  begin
    var Shadow{#innershadow} := 1;
    Inc{@intrinsic}(Shadow{@innershadow});
  end;
  Shadow{@unitshadow} := I{@undef} + C{@undef} + Inner{@undef};
  Total{@total} := Guess{@guess} + Length{@intrinsic}('abc') + Size{@size2}(1, 2, 3);
  Missing{@undef} := SizeOf{@intrinsic}(Total{@total});
end;

end.
