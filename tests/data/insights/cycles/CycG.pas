unit CycG;

interface

const
  CycGValue = 1;

implementation

end.
