unit E;

interface

type
  TE = Integer;

implementation

uses C;

var
  X: TC;

end.
