unit System;

// A small stand-in for the compiler's System unit.

interface

type
  TObject = class
    constructor Create;
    procedure Free;
  end;

procedure WriteLn(const S: string);

implementation

constructor TObject.Create;
begin
end;

procedure TObject.Free;
begin
end;

procedure WriteLn(const S: string);
begin
end;

end.
