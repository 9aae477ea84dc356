program P;

uses
  MethodsU;

begin
end.
