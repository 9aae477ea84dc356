unit System.SysUtils;

interface

function UpperCase(const S: string): string;
function IntToStr(Value: Integer): string;

implementation

function UpperCase(const S: string): string;
begin
  Result := S;
end;

function IntToStr(Value: Integer): string;
begin
  Result := '';
end;

end.
