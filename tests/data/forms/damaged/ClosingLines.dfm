object F: TF
  Lines.Strings = (
    'one'
    'two'
  )
  Picture.Data = {
    0A0B
    0C0D
  }
  Top = 2
end
