unit BothUnit;

interface

const
  BothText = 'both';

implementation

end.
