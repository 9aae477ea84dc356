object F: TF
  Left = 1
end
