unit Common;
interface
implementation
end.
