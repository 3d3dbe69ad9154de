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
   If n < 1 Then
      Nights.Caption = "The departure must come after the arrival."
   ElseIf n = 1 Then
      Nights.Caption = "1 night"
   Else
      Nights.Caption = Format$(n, "#,##0") & " nights"
   End If
End Sub
