unit ImplUnusedUnit;

interface

const
  NorThis = 2;

implementation

end.
