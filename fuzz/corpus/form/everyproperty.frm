VERSION 2.00
Begin Form Main
   Caption         =   "All ""saved"" values"
   ClientHeight    =   4500
   ClientLeft      =   600
   ClientTop       =   450
   ClientWidth     =   6000
   BackColor       =   &H00C0C0C0&
   ForeColor       =   &H00800000&
   Begin DateEdit Date1
      Left            =   -150
      Top             =   300
      Height          =   450
      Width           =   3000
      Tag             =   "a ""quoted"" tag"
      Enabled         =   0
      Visible         =   0
      HelpContextID   =   42
      MousePointer    =   3
      TabIndex        =   0
      TimeStep        =   15
      TabStop         =   0
      BorderStyle     =   0
      Alignment       =   2
      FontBold        =   0
      FontItalic      =   -1
      FontName        =   "Arial"
      FontSize        =   12.5
      FontStrikethru  =   -1
      FontUnderline   =   -1
      BackColor       =   &H00FF8000&
      ForeColor       =   &H000000FF&
      TimeResolution  =   1
      Format          =   "dddd, d mmmm yyyy hh:mm"
      ShowButtons     =   0
      KeyboardEntry   =   0
      WrapAround      =   -1
      DataSource      =   "Data1"
      DataField       =   "Born"
      Language        =   "deu"
      DragMode        =   1
   End
End
