unit TypeUnit;

interface

uses
  AncestorUnit;

type
  TThing = class(TBase)
  public
    Color: Integer;
  end;

implementation

end.
