VERSION 2.00
Begin Form Reload
   Begin DateEdit Date1
      Left            =   120
      Top             =   120
      Width           =   4800
      Height          =   360
      TabIndex        =   0
   End
   Begin Label Label1
      Left            =   120
      Top             =   600
      Width           =   5760
      Height          =   360
   End
End
Sub Date1_Click ()
   Date1.Text = "1/2/1995"
   Label1.Caption = "Date1_Click went on after the reload"
End Sub
