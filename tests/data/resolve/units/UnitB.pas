unit UnitB;

interface

var
  Shared{#sharedb}: Integer;

implementation

end.
