unit MainForm;
interface
implementation
end.
