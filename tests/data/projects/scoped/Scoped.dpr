program Scoped;

uses
  SysUtils, Forms, Windows;

begin
end.
