program P;

uses
  UnitA{#usesa}, UnitB, UnitC{#usesc};

begin
  Shared{@sharedb} := 1;
  UnitA{@usesa}.Shared{@shareda} := 2;
  Color{@color} := clRed{@clred};
  Color{@color} := UnitC{@usesc}.clBlue{@clblue};
  WriteLn{@writeln}('x');
  System.WriteLn{@writeln}('y');
end.
