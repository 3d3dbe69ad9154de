VERSION 2.00
Begin Form Demo
   Caption         =   "VESKOT DateEdit demo"
   ClientHeight    =   5400
   ClientLeft      =   300
   ClientTop       =   300
   ClientWidth     =   7200
   BackColor       =   &H8000000F&
   Begin Label Label1
      Caption         =   "Date and time"
      Left            =   240
      Top             =   300
      Width           =   2520
      Height          =   360
   End
   Begin DateEdit Date1
      Format          =   "ddd ddddd ttttt"
      Left            =   2880
      Top             =   240
      Width           =   4080
      Height          =   360
      TabIndex        =   0
   End
   Begin Label Label2
      Caption         =   "Date only, in German"
      Left            =   240
      Top             =   1020
      Width           =   2520
      Height          =   360
   End
   Begin DateEdit Date2
      Format          =   "ddd ddddd"
      Language        =   "German"
      Left            =   2880
      Top             =   960
      Width           =   4080
      Height          =   360
      TabIndex        =   1
   End
   Begin Label Label3
      Caption         =   "Time only, 15-minute steps"
      Left            =   240
      Top             =   1740
      Width           =   2520
      Height          =   360
   End
   Begin DateEdit Time1
      Format          =   "ttttt"
      TimeResolution  =   1
      TimeStep        =   15
      Left            =   2880
      Top             =   1680
      Width           =   4080
      Height          =   360
      TabIndex        =   2
   End
   Begin Label Label4
      Caption         =   "Long date"
      Left            =   240
      Top             =   2460
      Width           =   2520
      Height          =   360
   End
   Begin DateEdit Date3
      Format          =   "dddd, d mmmm yyyy"
      Left            =   2880
      Top             =   2400
      Width           =   4080
      Height          =   360
      TabIndex        =   3
   End
End
