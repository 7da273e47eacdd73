object frmRecipients: TfrmRecipients
  Left = 192
  Top = 107
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'List of Recipients'
  ClientHeight = 273
  ClientWidth = 449
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 449
    Height = 273
    Align = alClient
    BevelOuter = bvLowered
    TabOrder = 0
    object Panel2: TPanel
      Left = 1
      Top = 1
      Width = 447
      Height = 238
      Align = alClient
      TabOrder = 0
      object sgRecipients: TStringGrid
        Left = 1
        Top = 1
        Width = 445
        Height = 197
        Align = alTop
        ColCount = 3
        DefaultRowHeight = 18
        FixedCols = 0
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -11
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        Options = [goFixedVertLine, goFixedHorzLine, goRangeSelect, goDrawFocusSelected]
        ParentFont = False
        ScrollBars = ssVertical
        TabOrder = 0
        ColWidths = (
          133
          203
          103)
      end
    end
    object Panel3: TPanel
      Left = 1
      Top = 239
      Width = 447
      Height = 33
      Align = alBottom
      TabOrder = 1
      object btnDelete: TButton
        Left = 8
        Top = 8
        Width = 75
        Height = 21
        Caption = '&Delete'
        TabOrder = 0
        OnClick = btnDeleteClick
      end
      object btnClose: TButton
        Left = 344
        Top = 8
        Width = 75
        Height = 21
        Caption = '&Close'
        TabOrder = 1
        OnClick = btnCloseClick
      end
    end
  end
end
