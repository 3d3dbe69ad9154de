VERSION 2.00
Begin Form Booking
   Caption         =   "Booking"
   ClientHeight    =   2040
   ClientLeft      =   300
   ClientTop       =   300
   ClientWidth     =   5400
   BackColor       =   &H8000000F&
   Begin Label Label1
      Caption         =   "Arrival"
      Left            =   240
      Top             =   300
      Width           =   1440
      Height          =   360
   End
   Begin DateEdit Arrival
      Format          =   "ddd ddddd"
      Left            =   1800
      Top             =   240
      Width           =   3360
      Height          =   360
      TabIndex        =   0
   End
   Begin Label Label2
      Caption         =   "Departure"
      Left            =   240
      Top             =   900
      Width           =   1440
      Height          =   360
   End
   Begin DateEdit Departure
      Format          =   "ddd ddddd"
      Left            =   1800
      Top             =   840
      Width           =   3360
      Height          =   360
      TabIndex        =   1
   End
   Begin Label Nights
      Caption         =   ""
      Left            =   240
      Top             =   1500
      Width           =   4920
      Height          =   360
   End
End
' A small booking form: both dates start today; the label counts the nights between them
' from their DateSerial whenever either changes.
Sub Form_Load ()
   Arrival.Text = "now"
   Departure.Text = "now"
End Sub

Sub Arrival_Change ()
   ShowNights
End Sub

Sub Departure_Change ()
   ShowNights
End Sub

Sub ShowNights ()
   Dim n As Long
   If Arrival.DateSerial < 0 Or Departure.DateSerial < 0 Then
      Nights.Caption = "Enter both dates."
      Exit Sub
   End If
   n = Departure.DateSerial - Arrival.DateSerial
   If n < 0 Then
      Nights.Caption = "The departure must come after the arrival."
   ElseIf n = 0 Then
      Nights.Caption = "No night yet: step the departure to a later day."
   ElseIf n = 1 Then
      Nights.Caption = "1 night"
   Else
      Nights.Caption = Format$(n, "#,##0") & " nights"
   End If
End Sub
