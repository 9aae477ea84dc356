program P;

uses
  MembersU;

begin
end.
