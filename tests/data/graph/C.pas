unit C;

interface

uses D;

implementation

end.
