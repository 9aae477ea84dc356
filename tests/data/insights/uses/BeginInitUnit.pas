unit BeginInitUnit;

{ Free Pascal lets a unit close with its initialization as `begin ... end.` }

interface

var
  Started: Boolean;

implementation

begin
  Started := True;
end.
