program LazApp;

uses
  MainForm, Helper{$IFDEF RELEASE}, RelOnly{$ENDIF};

begin
end.
