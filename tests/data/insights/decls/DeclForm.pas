unit DeclForm;

interface

uses
  FormBase;

type
  TDeclForm = class(TFormBase)
    Button1: TButtonX;
    procedure Button1Click(Sender: TObject);
    procedure FormOnlyHandler(Sender: TObject);
  private
    procedure PrivateNamedByForm(Sender: TObject);
  published
    procedure PublishedUnused(Sender: TObject);
  end;

implementation

{$R *.dfm}

procedure TDeclForm.Button1Click(Sender: TObject);
begin
end;

procedure TDeclForm.FormOnlyHandler(Sender: TObject);
begin
end;

procedure TDeclForm.PrivateNamedByForm(Sender: TObject);
begin
end;

procedure TDeclForm.PublishedUnused(Sender: TObject);
begin
end;

end.
