unit D;

interface

uses E;

type
  TD = TE;

implementation

end.
