unit D;

interface

uses E;

implementation

end.
