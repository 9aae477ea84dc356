unit System;

{ A small stand-in for the compiler's System unit. }

interface

type
  TObject = class
  public
    constructor Create;
    procedure Free;
  end;

  IInterface = interface
    function _AddRef: Integer;
    function _Release: Integer;
  end;

  TInterfacedObject = class(TObject, IInterface)
  public
    function _AddRef: Integer;
    function _Release: Integer;
  end;

  TComponent = class(TObject)
  public
    Name: string;
  end;

procedure WriteLn(const S: string);
function IntToStr(Value: Integer): string;

implementation

constructor TObject.Create;
begin
end;

procedure TObject.Free;
begin
end;

function TInterfacedObject._AddRef: Integer;
begin
  Result := 1;
end;

function TInterfacedObject._Release: Integer;
begin
  Result := 0;
end;

procedure WriteLn(const S: string);
begin
end;

function IntToStr(Value: Integer): string;
begin
  Result := '';
end;

end.
