unit EnumUnit;

interface

type
  TColorX = (cxRed, cxGreen, cxBlue);

implementation

end.
