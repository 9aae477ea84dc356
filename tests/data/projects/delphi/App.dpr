program App;

uses
  Listed,
  Main,
  Common,
  Platformed,
  Shared,
  SysUtils;

{$I settings.inc}

begin
{$IFDEF FROMINC}
  IncOnly;
{$ENDIF}
{$IFDEF DEBUG}
  DebugOnly;
{$ENDIF}
{$IFDEF RELEASE}
  ReleaseOnly;
{$ENDIF}
end.
