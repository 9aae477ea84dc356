unit BodilessRow;

interface

implementation

{ Library calls through a base pointer: no bodies follow. }
procedure Call1; syscall Base1 106;
procedure Call2; syscall Base2 112;
function Call3(Value: LongInt location 'd0'): LongInt; syscall Base3 118;
procedure Call4; syscall Base0 124;
procedure Call5; syscall Base1 130;
function Call6(Value: LongInt location 'd0'): LongInt; syscall Base2 136;
procedure Call7; syscall Base3 142;
procedure Call8; syscall Base0 148;
function Call9(Value: LongInt location 'd0'): LongInt; syscall Base1 154;
procedure Call10; syscall Base2 160;
procedure Call11; syscall Base3 166;
function Call12(Value: LongInt location 'd0'): LongInt; syscall Base0 172;
procedure Call13; syscall Base1 178;
procedure Call14; syscall Base2 184;
function Call15(Value: LongInt location 'd0'): LongInt; syscall Base3 190;
procedure Call16; syscall Base0 196;
procedure Call17; syscall Base1 202;
function Call18(Value: LongInt location 'd0'): LongInt; syscall Base2 208;
procedure Call19; syscall Base3 214;
procedure Call20; syscall Base0 220;
function Call21(Value: LongInt location 'd0'): LongInt; syscall Base1 226;
procedure Call22; syscall Base2 232;
procedure Call23; syscall Base3 238;
function Call24(Value: LongInt location 'd0'): LongInt; syscall Base0 244;
procedure Call25; syscall Base1 250;
procedure Call26; syscall Base2 256;
function Call27(Value: LongInt location 'd0'): LongInt; syscall Base3 262;
procedure Call28; syscall Base0 268;
procedure Call29; syscall Base1 274;
function Call30(Value: LongInt location 'd0'): LongInt; syscall Base2 280;

procedure Last;
var
  N: Integer;
  procedure Inner;
  begin
  end;
begin
  Inner;
end;

end.
