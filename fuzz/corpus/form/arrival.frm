VERSION 2.00
Begin Form Arrival
   Caption         =   "Arrival"
   ClientHeight    =   1500
   ClientWidth     =   4800
   Begin Label Label1
      Caption         =   "Guest"
      Left            =   120
      Top             =   120
      Width           =   900
      Height          =   300
   End
   Begin TextBox Guest
      Text            =   ""
      MaxLength       =   8
      Left            =   1080
      Top             =   90
      Width           =   2100
      Height          =   345
      TabIndex        =   1
   End
   Begin DateEdit Date1
      Format          =   "ddddd"
      Left            =   1080
      Top             =   540
      Width           =   2100
      Height          =   360
      TabIndex        =   0
   End
   Begin CommandButton OK
      Caption         =   "OK"
      Default         =   -1  'True
      Left            =   3360
      Top             =   90
      Width           =   1215
      Height          =   375
      TabIndex        =   2
   End
   Begin CommandButton Cancel
      Caption         =   "Cancel"
      Cancel          =   -1  'True
      Left            =   3360
      Top             =   540
      Width           =   1215
      Height          =   375
      TabIndex        =   3
   End
End
