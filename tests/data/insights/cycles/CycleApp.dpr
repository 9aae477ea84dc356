program CycleApp;

uses
  CycA in 'CycA.pas',
  CycC in 'CycC.pas',
  CycF in 'CycF.pas';

begin
end.
