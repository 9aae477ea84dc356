unit CycD;

interface

const
  CycDValue = 1;

implementation

uses
  CycE;

end.
