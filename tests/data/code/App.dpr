program App;

uses
  Shapes in 'Shapes.pas',
  Util in 'Util.pas';

var
  Count: Integer;

begin
  Count := Area(3, 4);
  Log('abc');
  Log('ABC');
  Count := Count + Missing1;
end.
