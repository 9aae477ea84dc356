unit IncludeTypeUnit;

interface

type
  TBox = record
    Width: Integer;
  end;

implementation

end.
