unit Helper;
interface
implementation
end.
