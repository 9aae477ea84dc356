unit E;

interface

implementation

uses C;

end.
