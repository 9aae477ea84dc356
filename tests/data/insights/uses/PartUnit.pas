unit PartUnit;

{ Part of its interface lives in an include file that is not there. }

interface

{$I PartUnitDecls.inc}

implementation

end.
