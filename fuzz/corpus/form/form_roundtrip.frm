VERSION 2.00
Begin Form Booking
   Caption         =   "Booking"
   ClientHeight    =   1800
   ClientWidth     =   6000
   Begin Label Label1
      Caption         =   "Arrival"
      Left            =   120
      Top             =   180
      Width           =   1200
      Height          =   300
   End
   Begin DateEdit Arrival
      Format          =   "dddd, d mmmm yyyy"
      Language        =   "deu"
      Left            =   1440
      Top             =   120
      Width           =   4200
      Height          =   360
      Tag             =   "check-in"
   End
   Begin DateEdit Hour
      Format          =   "hh:mm"
      TimeStep        =   15
      TimeResolution  =   1
      WrapAround      =   -1
      Left            =   1440
      Top             =   600
      Width           =   1800
      Height          =   360
   End
End
