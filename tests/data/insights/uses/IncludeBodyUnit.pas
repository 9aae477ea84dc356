unit IncludeBodyUnit;

interface

const
  BodyFactor = 2;

implementation

end.
