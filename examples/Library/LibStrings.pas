unit LibStrings;

interface

function UpperText(const S: string): string;

implementation

uses
  SysUtils;

function UpperText(const S: string): string;
begin
  Result := UpperCase(S);
end;

end.
