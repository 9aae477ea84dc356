program P;

uses
  HandlersU;

begin
  Test{@test};
end.
