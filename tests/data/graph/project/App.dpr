program App;

uses
  A, C, F, Lib1, Nowhere;

begin
  RunA;
  RunF;
end.
