unit CompUnit;

interface

type
  TButtonX = class(TComponent)
  public
    Caption: string;
  end;

implementation

end.
