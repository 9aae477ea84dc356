unit C;

interface

uses D;

type
  TC = TD;

implementation

end.
