unit HandlersU;

interface

type
  EFail{#efail} = class(Exception{@exception})
    Code{#code}: Integer;
  end;

  PNode{#pnode} = ^TNode{@tnode};
  TNode{#tnode} = record
    Value{#nvalue}: Integer;
    Next{#next}: PNode{@pnode};
  end;

  TShape{#shape} = class
    Color{#scolor}: Integer;
  end;

procedure Test{#test};

implementation

procedure Test;
var
  N{#n}: PNode{@pnode};
  S{#s}: TShape{@shape};
begin
  try
    N{@n}^.Value{@nvalue} := 1;
  except
    on E{#e}: EFail{@efail} do
      WriteLn{@writeln}(E{@e}.Message{@message});
    on Exception{@exception} do
      ;
  end;
  with N{@n}^ do
    Value{@nvalue} := 2;
  with S{@s} do
    Color{@scolor} := 3;
  with N{@n}^.Next{@next}^ do
    Value{@nvalue} := 4;
end;

end.
