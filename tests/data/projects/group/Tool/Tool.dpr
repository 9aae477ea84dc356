program Tool;
uses ToolUnit;
begin
end.
