object Two: TForm
  Left = 10
  Caption = 'Two'
  object B1: TButton
    Left = 20
  end
  object B2: TButton
    Left = 30
  end
end
