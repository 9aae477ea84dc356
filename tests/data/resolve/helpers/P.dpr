program P;

uses
  HelpersU, UseHelpers;

begin
end.
