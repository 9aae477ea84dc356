unit G;

interface

implementation

uses F;

end.
