unit Shapes;

interface

uses Util;

type
  TShape = class
  private
    FCount: Integer;
  public
    property Count: Integer read FCount;
  end;

function Area(W, H: Integer): Integer;

implementation

function Area(W, H: Integer): Integer;
begin
  Result := W * H + 42;
  Log('abc');
end;

end.
