unit IncludeMain;

{ Parts of both sections are read from include files: a name is used from
  the section its include file is read in. }

interface

uses
  IncludeTypeUnit,  // named by a heading the interface's include file holds
  IncludeBodyUnit;  // used only by a body the implementation's include file holds

{$I IncludeMainDecls.inc}

implementation

{$I IncludeMainBodies.inc}

end.
