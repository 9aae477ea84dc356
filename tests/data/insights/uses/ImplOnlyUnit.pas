unit ImplOnlyUnit;

interface

const
  ImplOnlyText = 'implementation only';

implementation

end.
