unit A;

interface

uses B;

procedure RunA;

implementation

procedure RunA;
begin
  RunB;
  RunB;
end;

end.
