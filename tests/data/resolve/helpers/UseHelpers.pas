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
  N{#n}: Integer;
  A{#a}: TAfter{@after};
begin
  N{@n} := N{@n}.Twice{@twice};
  A{@a} := aOne{@aone};
  Text{@text} := Text{@text}.Shout{@shout};
  S{@s}.Size{@size} := S{@s}.Area{@area};
end;

end.
