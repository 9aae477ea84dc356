object F: TF
  Left = 1
  object P: TPanel
    object Q: TPanel
      Top = 2
