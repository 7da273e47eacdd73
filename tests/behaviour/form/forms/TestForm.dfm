object TestForm: TTestForm
  Tag = 7
  OnShow = FormShow
  object Panel1: TTestControl
    Caption = 'Buttons'
    object btnDelete: TTestControl
      Caption = '&Delete'
      Left = 8
      OnClick = btnDeleteClick
    end
  end
  object ovWinFax1: TovWinFax
    CoverPageOnly = False
    FaxNo = '555-01-23'
    Mode = BFT
    HighResolution = True
    ShowSendScreen = False
  end
end
