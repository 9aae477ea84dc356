program P;

uses
  RoutinesU;

begin
  Run{@run};
end.
