unit Util;

interface

const
  Limit = 10;

var
  Count: Integer;

procedure Log(const S: string);

implementation

procedure Log(const S: string);
begin
  Count := Count + Limit + Missing1 + Missing2;
end;

end.
