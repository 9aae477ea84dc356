unit RelOnly;
interface
implementation
end.
