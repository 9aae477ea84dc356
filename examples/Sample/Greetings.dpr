program Greetings;

{ The bundled sample project: local units, one in a sub-folder, a library
  unit, a small stand-in system folder, an include file, conditional code
  and one unit that is nowhere to be found. }

{$I Version.inc}

uses
  SysUtils,
  Greeting in 'Greeting.pas',
  Helpers in 'Units\Helpers.pas',
  LibStrings,
{$IFDEF SAMPLE_EXTRAS}
  Extras,
{$ENDIF}
  MissingUnit;

var
  G: TGreeter;
begin
  G := TGreeter.Create;
  try
    WriteLn(G.Greet(Shout(SampleVersion)));
  finally
    G.Free;
  end;
end.
