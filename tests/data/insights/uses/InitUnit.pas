unit InitUnit;

interface

var
  Registered: Integer;

implementation

initialization
  Registered := 1;
end.
