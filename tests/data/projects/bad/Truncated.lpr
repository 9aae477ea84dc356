program Broken;
begin
end.
