unit Lib1;

interface

uses SysU;

function LibValue: Integer;

implementation

function LibValue: Integer;
begin
  Result := SysValue;
end;

end.
