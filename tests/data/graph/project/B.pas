unit B;

interface

uses Lib1;

procedure RunB;

implementation

uses A;

procedure RunB;
begin
  LibValue;
end;

end.
