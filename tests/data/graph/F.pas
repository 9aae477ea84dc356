unit F;

interface

implementation

uses G;

end.
