unit CycE;

interface

const
  CycEValue = 1;

implementation

uses
  CycC;

end.
