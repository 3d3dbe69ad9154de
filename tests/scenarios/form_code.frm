VERSION 2.00
Begin Form Booking
   Caption         =   "Form code"
   ClientHeight    =   1800
   ClientWidth     =   6000
   Begin DateEdit Date1
      Left            =   120
      Top             =   120
      Width           =   4800
      Height          =   360
      TabIndex        =   0
   End
   Begin Label Label1
      Caption         =   "before any code"
      Left            =   120
      Top             =   600
      Width           =   5760
      Height          =   360
   End
   Begin Label Label2
      Left            =   120
      Top             =   1080
      Width           =   5760
      Height          =   360
   End
End
Dim changes As Integer

Sub Form_Load ()
   Date1.Language = "French"
   Date1.Format = "dddd d mmmm yyyy hh:nn"
   Date1.Text = "12/25/1995 21:05"
   MsgBox "Loaded " & changes & " changes; year " & Date1.Year, 64, "Form code"
   MsgBox "Untitled: the program's name is the title"
End Sub

Sub Date1_Change ()
   changes = changes + 1
   Label1.Caption = "Change " & changes & ": day " & Date1.DayOfWeek & ", " & Date1.Text
End Sub

Sub Date1_KeyDown (KeyCode As Integer, Shift As Integer)
   Label2.Caption = "KeyDown " & KeyCode & " shift " & Shift
End Sub

Sub Date1_Click ()
   Date1.Move 240, 720
   Date1.Clear
End Sub
