unit FormBase;

interface

type
  TFormBase = class(TComponent)
  end;

  TButtonX = class(TComponent)
  end;

implementation

end.
