unit Listed;
interface
implementation
end.
