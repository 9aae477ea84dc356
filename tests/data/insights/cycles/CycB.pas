unit CycB;

interface

const
  CycBValue = 1;

implementation

uses
  CycA;

end.
