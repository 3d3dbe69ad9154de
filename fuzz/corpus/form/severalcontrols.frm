VERSION 2.00
Begin Form Several
   ClientWidth     =   4500
   ClientHeight    =   1500
   BackColor       =   &H0080FF80&
   ForeColor       =   &H00000080&
   Begin Label Label1
      Caption         =   "When:"
      Left            =   0
      Top             =   0
      Width           =   1500
      Height          =   300
      Alignment       =   1
   End
   Begin DateEdit First
      Left            =   1500
      Top             =   0
      Width           =   3000
      Height          =   360
      TabIndex        =   2
   End
   Begin DateEdit Second
      Format          =   "ttttt"
      Left            =   1500
      Top             =   450
      Width           =   3000
      Height          =   360
      TabIndex        =   0
   End
   Begin DateEdit Third
      Format          =   "ddddd"
      Left            =   1500
      Top             =   900
      Width           =   3000
      Height          =   360
      TabIndex        =   1
   End
   Begin Label Label2
      Left            =   0
      Top             =   900
      Width           =   1500
      Height          =   300
      BackColor       =   &H00FFFFFF&
   End
End
