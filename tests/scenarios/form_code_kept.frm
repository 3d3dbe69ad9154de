VERSION 2.00
Begin Form Kept
   Caption         =   "Kept"
   ClientHeight    =   5400
   ClientLeft      =   300
   ClientTop       =   300
   ClientWidth     =   7200
   BackColor       =   &H8000000F&
   ForeColor       =   &H80000008&
   Begin DateEdit Date1
      Left            =   120
      Top             =   120
      Height          =   360
      Width           =   3000
      TabIndex        =   0
      TimeStep        =   1
      Alignment       =   0  'Left Justify
      TimeResolution  =   0  'Seconds
      Format          =   "ddd ddddd ttttt"
      ShowButtons     =   -1  'True
      KeyboardEntry   =   -1  'True
      WrapAround      =   0  'False
      Language        =   "default"
   End
End
' Kept as it is: CR LF here,
Sub Form_Load ()	' a tab, and blanks at the end   
   Date1.Text = "12/25/1995" _
      ' the continuation above has nothing after it
End Sub


   Begin DateEdit NotAControl   ' a line that looks like the form's
Sub Later ()
   MsgBox "été"   ' code page 1252
End Sub