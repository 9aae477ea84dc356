unit SysU;

interface

function SysValue: Integer;

implementation

function SysValue: Integer;
begin
  Result := 1;
end;

end.
