' The demo's code: Form_Load gives the four controls their values, and every change of
' Date1 tells its day of the week and its DateSerial in words.
Sub Form_Load ()
   Date1.Text = "12/25/1995 9:05:07 pm"
   Date2.Text = "24.12.1995"
   Time1.Text = "10:07"
   Date3.Text = "1 January 2000"
End Sub

Sub Date1_Change ()
   If Date1.DateSerial < 0 Then
      Weekday.Caption = "Date1 holds no date."
      Exit Sub
   End If
   Weekday.Caption = "A " & DayName(Date1.DayOfWeek) & "; its DateSerial is " & _
      Words(Date1.DateSerial) & "."
End Sub

' The name of a day of the week, 0 being Sunday.
Function DayName$ (ByVal d As Integer)
   DayName = RTrim$(Mid$("Sunday   Monday   Tuesday  WednesdayThursday Friday   Saturday ", d * 9 + 1, 9))
End Function

' A whole number from 0 to 999999 in English words.
Function Words$ (ByVal n As Long)
   If n < 20 Then
      Words = RTrim$(Mid$("zero     one      two      three    four     five     six      seven    eight    nine     ten      eleven   twelve   thirteen fourteen fifteen  sixteen  seventeeneighteen nineteen ", n * 9 + 1, 9))
   ElseIf n < 100 Then
      Words = RTrim$(Mid$("twenty thirty forty  fifty  sixty  seventyeighty ninety ", (n \ 10 - 2) * 7 + 1, 7))
      If n Mod 10 > 0 Then Words = Words & "-" & Words(n Mod 10)
   ElseIf n < 1000 Then
      Words = Words(n \ 100) & " hundred"
      If n Mod 100 > 0 Then Words = Words & " and " & Words(n Mod 100)
   Else
      Words = Words(n \ 1000) & " thousand"
      If n Mod 1000 > 0 Then Words = Words & " " & Words(n Mod 1000)
   End If
End Function
