unit LocalTypeUnit;

interface

type
  TCounter = record
    Count: Integer;
  end;

implementation

end.
