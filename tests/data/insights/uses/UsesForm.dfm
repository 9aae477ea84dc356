object UsesForm: TUsesForm
  Left = 0
  Top = 0
  object OkButton: TButtonX
    Caption = 'OK'
  end
end
