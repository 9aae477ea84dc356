unit UnitA;

interface

var
  Shared{#shareda}: Integer;

implementation

end.
