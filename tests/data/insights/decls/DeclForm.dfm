object DeclForm: TDeclForm
  Left = 0
  Top = 0
  OnCreate = FormOnlyHandler
  OnShow = PrivateNamedByForm
  object Button1: TButtonX
    OnClick = Button1Click
  end
end
