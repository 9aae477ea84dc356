program DeclApp;

uses
  DeclMain in 'DeclMain.pas',
  DeclForm in 'DeclForm.pas';

var
  G: IGreeter;
begin
  G := MakeGreeter;
  WriteLn(G.Greet(IntToStr(UsedConst)));
end.
