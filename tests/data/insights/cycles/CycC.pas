unit CycC;

interface

const
  CycCValue = 1;

implementation

uses
  CycD;

end.
