unit G;

interface

procedure RunG;

implementation

uses F;

procedure RunG;
begin
  RunF;
end;

end.
