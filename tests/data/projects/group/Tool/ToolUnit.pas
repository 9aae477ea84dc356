unit ToolUnit;
interface
implementation
end.
