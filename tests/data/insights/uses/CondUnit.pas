unit CondUnit;

interface

const
  OnlyInDebug = 'debug';

implementation

end.
