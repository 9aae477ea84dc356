object One: TForm
  Left = 10
  Caption = 'One'
  object B1: TButton
    Left = 20
  end
end
