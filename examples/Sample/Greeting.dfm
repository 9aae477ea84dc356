object GreetingForm: TGreetingForm
  Left = 200
  Top = 120
  Caption = 'Greetings'
  ClientHeight = 240
  ClientWidth = 360
  object lblName: TLabel
    Left = 16
    Top = 16
    Caption = 'Name:'
  end
  object edName: TEdit
    Left = 80
    Top = 12
    Text = ''
  end
  object btnGreet: TButton
    Left = 80
    Top = 48
    Caption = '&Greet'
    OnClick = btnGreetClick
  end
  object memLog: TMemo
    Left = 16
    Top = 88
    Lines.Strings = (
      'Ready.'
      'Press Greet.')
  end
end
