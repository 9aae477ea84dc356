unit LonelyUnit;

interface

const
  LonelyValue = 3;

implementation

end.
