unit UsesMain;

interface

uses
  TypeUnit,      // used by the interface: kept
  HelperUnit,    // used only through its helper, by the implementation
  InitUnit,      // nothing used, but it has an initialization
  UnusedUnit,    // nothing used
  AncestorUnit,  // used only through an inherited member, by the implementation
  BothUnit,      // listed again in the implementation uses
  ImplOnlyUnit;  // used only by the implementation

type
  TShape = class(TThing)
  public
    procedure Draw;
  end;

procedure Run;

implementation

uses
  EnumUnit,       // used only by an enumeration value
  BothUnit,
  QualifiedUnit,  // used only through a qualified name
  LocalTypeUnit,  // used only by a local variable's type
  BeginInitUnit,  // nothing used, but it closes with `begin ... end.`
  CondUnit,       // used only by code compiled out
  PartUnit,       // part of it could not be read
  UmbrellaUnit,   // a unit pulled in for its own uses
  MacUnit,
  ImplUnusedUnit; // nothing used

procedure TShape.Draw;
var
  S: string;
begin
  S := 'abc';
  WriteLn(S.Shout);
  Describe;
end;

procedure Run;
var
  Shape: TShape;
  Counter: TCounter;
begin
  Shape := TShape.Create;
  Shape.Draw;
  if Ord(cxGreen) = Shape.Color then
    WriteLn(ImplOnlyText);
  WriteLn(BothText);
  WriteLn(QualifiedUnit.QualifiedText);
{$IFDEF NEVER_DEFINED}
  WriteLn(OnlyInDebug);
{$ENDIF}
end;

end.
