unit Helpers;

interface

uses
  LibStrings;

function Shout(const S: string): string;

implementation

function Shout(const S: string): string;
begin
  Result := UpperText(S) + '!';
end;

end.
