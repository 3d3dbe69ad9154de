' An untrapped error ends Form_Load at its line; the form stays loaded and its other
' procedures run. Date1_Change traps errors and tells them.
Sub Form_Load ()
   Date1.Text = "12/25/1995"
   Date1.Text = "the day after tomorrow"
   Label1.Caption = "not reached"
End Sub

Sub Date1_Change ()
   On Error Resume Next
   Date1.Alignment = 7
   Label1.Caption = "trapped " & Err & ": " & Error$ & "; Text " & Date1.Text
   Date1.Year = 2000
   Label1.Caption = Label1.Caption & "; then " & Err & ": " & Error$
End Sub

Sub Date1_Click ()
   Date1.Text = 1 / 0
End Sub
