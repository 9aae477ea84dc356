unit F;

interface

procedure RunF;

implementation

uses G;

procedure RunF;
begin
  RunG;
end;

end.
