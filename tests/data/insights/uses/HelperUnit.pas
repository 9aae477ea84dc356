unit HelperUnit;

interface

type
  TShoutHelper = record helper for string
    function Shout: string;
  end;

implementation

function TShoutHelper.Shout: string;
begin
  Result := Self + '!';
end;

end.
