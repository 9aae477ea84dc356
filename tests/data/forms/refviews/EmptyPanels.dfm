object Form1: TForm1
  Left = 10
  object Bar: TStatusBar
    Panels = <>
    SimplePanel = True
  end
  object Grid: TDBGrid
    Columns = <
      item
        Title.Caption = 'A'
      end
      item
        Title.Caption = 'B'
      end>
  end
end
