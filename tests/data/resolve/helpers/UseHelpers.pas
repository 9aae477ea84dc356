unit UseHelpers;

interface

procedure Use{#use};

implementation

uses
  HelpersU;

procedure Use;
var
  S{#s}: TShape{@shape};
  Text{#text}: string;
begin
  Text{@text} := Text{@text}.Shout{@shout};
  S{@s}.Size{@size} := S{@s}.Area{@area};
end;

end.
