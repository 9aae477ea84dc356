unit HelpersU;

interface

type
  TShape{#shape} = class
    Size{#size}: Integer;
  end;

  TShapeHelper{#shapehelper} = class helper for TShape{@shape}
    function Area{#area}: Integer;
  end;

  TTextHelper{#texthelper} = record helper for string{@intrinsic}
    function Shout{#shout}: string;
  end;

  TCountHelper{#counthelper} = type helper for Integer
    function Twice{#twice}: Integer;
  end;

  TAfter{#after} = (aOne{#aone}, aTwo);

implementation

function TShapeHelper.Area: Integer;
begin
  Result := Size{@size} * Size{@size};
end;

function TCountHelper.Twice: Integer;
begin
  Result := Self{@counthelper} * 2;
end;

function TTextHelper.Shout: string;
begin
  Result := Self{@texthelper};
end;

end.
