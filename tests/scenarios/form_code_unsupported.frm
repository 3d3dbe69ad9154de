VERSION 2.00
Begin Form Unsupported
   Begin DateEdit Date1
      Left            =   120
      Top             =   120
      Width           =   4800
      Height          =   360
      TabIndex        =   0
   End
   Begin Label Label1
      Caption         =   "as the form file has it"
      Left            =   120
      Top             =   600
      Width           =   5760
      Height          =   360
   End
End
Sub Form_Load ()
   Label1.Caption = "Form_Load ran"
   Date1.Text = "12/25/1995"
   For i = 1 To 3
      Date1.Text = Date1.DateSerial + 1
   Next i
End Sub

Sub Date1_Change ()
   Label1.Caption = "Change: " & Date1.Text
End Sub

Sub Date1_KeyPress ()
   MsgBox "never: KeyPress passes KeyAscii"
End Sub

Sub Date1_Click ()
   SetToday
End Sub

Sub SetToday ()
   Date1.Text = "now"
   GoSub Later
End Sub
