unit UnitC;

interface

uses
  UnitA;

type
  TColor{#tcolor} = (clRed{#clred}, clGreen{#clgreen}, clBlue{#clblue});

const
  Favourite{#fav} = clBlue{@clblue};
  Colours{#colours}: set of TColor{@tcolor} = [clRed{@clred}, Favourite{@fav}];

var
  Color{#color}: TColor{@tcolor};

function Pick{#pick}(Start{#start}: TColor{@tcolor} = clGreen{@clgreen}): TColor{@tcolor};

implementation

uses
  UnitB;

type
  TLocal{#tlocal} = record
    V{#v}: Integer;
  end;

{$SCOPEDENUMS ON}
type
  TMode{#tmode} = (Fast{#fastvalue}, Slow);
{$SCOPEDENUMS OFF}

const
  Fast{#fastconst} = 2;

var
  Loc{#loc}: TLocal{@tlocal};

function Pick(Start: TColor = clGreen): TColor;
begin
  if Start{=startimpl} in Colours{@colours} then
    Exit{@intrinsic};
  Result := clGreen{@clgreen};
  Shared{@sharedb} := 1;
  Loc{@loc}.V{@v} := Ord{@intrinsic}(Color{@color}) + Fast{@fastconst};
  if TMode{@tmode}.Fast{@fastvalue} = TMode.Slow then
    Slow{@undef} := 1;
end;

end.
