unit Listed;
interface
const Decoy = 1;
implementation
end.
