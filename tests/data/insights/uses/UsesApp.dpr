program UsesApp;

{ Units a program lists are part of the project: never reported, even
  when nothing of them is used here (LonelyUnit). }

uses
  UsesMain in 'UsesMain.pas',
  UsesForm in 'UsesForm.pas',
  IncludeMain in 'IncludeMain.pas',
  LonelyUnit in 'LonelyUnit.pas';

begin
  Run;
end.
