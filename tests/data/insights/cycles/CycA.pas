unit CycA;

interface

uses
  CycB;

const
  CycAValue = 1;

implementation

end.
