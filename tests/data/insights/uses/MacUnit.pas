{$mode macpas}
unit MacUnit;

{ Mac Pascal conditions, which are not evaluated: both sides are read. }

interface

{$ifc defined NEVER_DEFINED}
uses
  UnusedUnit;
{$endc}

const
  MacValue = 1;

implementation

end.
