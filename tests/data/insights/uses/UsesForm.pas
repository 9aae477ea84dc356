unit UsesForm;

interface

uses
  CompUnit;  // used by the form's component field: kept

type
  TUsesForm = class(TComponent)
    OkButton: TButtonX;
  end;

implementation

{$R *.dfm}

end.
