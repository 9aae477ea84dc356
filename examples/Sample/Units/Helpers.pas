unit Helpers;

interface

uses
  LibStrings, Greeting;

function Shout(const S: string): string;
function GreetTwice(const AName: string): string;

implementation

function Shout(const S: string): string;
begin
  Result := UpperText(S) + '!';
end;

{ One greeter, asked twice on one line: the line is listed once with its
  count in the greeter's references. }
function GreetTwice(const AName: string): string;
var
  G: TGreeter;
begin
  G := TGreeter.Create;
  try
    Result := G.Greet(AName) + ' ' + G.Greet(Shout(AName));
  finally
    G.Free;
  end;
end;

end.
