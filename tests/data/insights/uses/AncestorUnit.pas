unit AncestorUnit;

interface

type
  TBase = class
  public
    procedure Describe;
  end;

implementation

procedure TBase.Describe;
begin
end;

end.
