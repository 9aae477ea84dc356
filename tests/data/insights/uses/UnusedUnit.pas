unit UnusedUnit;

interface

const
  NobodyReadsThis = 1;

implementation

end.
