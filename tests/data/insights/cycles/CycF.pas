unit CycF;

interface

uses
  CycG;

const
  CycFValue = 1;

implementation

end.
