unit UmbrellaUnit;

{ Declares nothing and runs nothing: it pulls its uses into a build. }

interface

uses
  ImplUnusedUnit;

implementation

end.
