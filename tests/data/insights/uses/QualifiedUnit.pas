unit QualifiedUnit;

interface

const
  QualifiedText = 'qualified';

implementation

end.
