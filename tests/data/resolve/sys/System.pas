unit System;

interface

type
  TObject{#tobject} = class
    constructor Create{#create};
    procedure Free{#free};
    function ClassName{#classname}: string;
  end;
  TClass = class of TObject;

  Exception{#exception} = class(TObject)
    Message{#message}: string;
  end;

procedure WriteLn{#writeln}(const S: string);

implementation

constructor TObject.Create;
begin
end;

procedure TObject.Free;
begin
end;

function TObject.ClassName: string;
begin
  Result := '';
end;

procedure WriteLn(const S: string);
begin
end;

end.
