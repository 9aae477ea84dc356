unit DeclMain;

interface

type
  IGreeter = interface
    function Greet(const AName: string): string;
  end;

  TGreeter = class(TInterfacedObject, IGreeter)
  private
    FUsedField: Integer;
    FUnusedField: Integer;
    function Greet(const AName: string): string;
    procedure UnusedHelper;
    procedure UsedHelper;
    procedure Handle(var Msg: Integer); message 100;
    property UnusedProp: Integer read FUsedField;
  protected
    procedure DoWork(AValue: Integer); virtual;
  public
    procedure PublicButUnused;
  end;

  TLoudGreeter = class(TGreeter)
  private
    procedure DoWork(AValue: Integer); override;
  end;

  TNobodysType = class
  end;

function MakeGreeter: IGreeter;
procedure UnusedPublicRoutine;

const
  UsedConst = 3;
  UnusedIntfConst = 4;

implementation

const
  UnusedImplConst = 5;
  LocalUsedConst = 6;

type
  TImplUnused = record
    X: Integer;
  end;
  TCallback = procedure(AValue: Integer);

var
  ImplUnusedVar: Integer;

{$I DeclMain.inc}

procedure RunCallback(ACallback: TCallback);
begin
  ACallback(LocalUsedConst);
end;

procedure CallbackTarget(AValue: Integer);
begin
end;

procedure UnusedImplRoutine;
begin
end;

procedure AsmBody(AInRegister: Integer); assembler;
asm
  mov eax, 1
end;

function AsmBlock(AInRegister: Integer): Integer;
var
  LAsmLocal: Integer;
begin
  asm
    mov eax, 1
  end;
end;

function Twice(AValue, AUnusedParam: Integer): Integer;
var
  LUnused: Integer;
  LUsed: Integer;

  procedure NestedUnused;
  begin
  end;

begin
  LUsed := AValue * 2;
  Result := LUsed;
end;

function TGreeter.Greet(const AName: string): string;
begin
  Result := AName;
  UsedHelper;
end;

procedure TGreeter.UnusedHelper;
begin
end;

procedure TGreeter.UsedHelper;
begin
  Inc(FUsedField, Twice(UsedConst, 0));
  AsmBody(AsmBlock(0));
  RunCallback(CallbackTarget);
end;

procedure TGreeter.Handle(var Msg: Integer);
begin
end;

procedure TGreeter.DoWork(AValue: Integer);
begin
end;

procedure TGreeter.PublicButUnused;
begin
end;

procedure TLoudGreeter.DoWork(AValue: Integer);
begin
end;

function MakeGreeter: IGreeter;
begin
  Result := TGreeter.Create;
end;

procedure UnusedPublicRoutine;
begin
end;

end.
