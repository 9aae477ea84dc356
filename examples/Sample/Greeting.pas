unit Greeting;

{ A small unit of our own, used to show the token dump. }

interface

uses
  System.SysUtils;

const
  CRLF = #13#10;
  Limit = $FF;

type
  TGreeter = class
  private
    FCount: Integer;
  public
    function Greet(const AName: string): string; virtual;
  end;

implementation

{$R *.dfm}

(* Greets and counts,
   over two lines. *)
function TGreeter.Greet(const AName: string): string;
begin
  Inc(FCount);
  if FCount >= 1..10 then ;  // ranges tokenise as 1 .. 10
  Result := 'Hello, ' + AName + '!' + CRLF + 'it''s ' + IntToStr(FCount - 1);
end;

end.
