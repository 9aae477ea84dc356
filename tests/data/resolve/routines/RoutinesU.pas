unit RoutinesU;

interface

procedure Run{#run};
function Twice{#twice}(X{#x}: Integer): Integer;
function Size{#size1}(A: Integer): Integer; overload;
function Size{#size2}(A, B: Integer; C: Integer = 0): Integer; overload;

implementation

const
  Limit{#limit} = 10;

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
  Total{@total} := Guess{@guess} + Length{@intrinsic}('abc') + Size{@size2}(1, 2, 3);
  Missing{@undef} := SizeOf{@intrinsic}(Total{@total});
end;

end.
