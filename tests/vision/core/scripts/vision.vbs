' The vision control from a script host: arrays in, Threshold, pixels read back with GetPixel (a
' script cannot index a typed array), and errors in both error modes.
Option Explicit
Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Dim vision, source, dest, point, value, x, expected
Set vision = CreateObject("RkTavoControlsLib.RkTavoVision.1")
Set point = vision.CreateRkTavoPoint

' For each grey type: values from its range, thresholded from 10 to 300 with replacement 5.
Dim types, samples, t, values(5, 0)
types = Array(0, 1, 2, 7)
samples = Array(0, 9, 10, 200, 300, 301)
For Each t In types
    Set source = vision.CreateRkTavoImage
    Set dest = vision.CreateRkTavoImage
    source.Type = t
    For x = 0 To 5
        values(x, 0) = samples(x)
        If t = 0 And samples(x) > 255 Then values(x, 0) = 255
    Next
    source.ArrayToImage values
    Check vision.Threshold(source, dest, 10, 300, True, 5) = 0, "threshold of type " & t
    Check dest.Type = t, "the destination takes the type " & t
    For x = 0 To 5
        point.Initialize x, 0
        vision.GetPixel dest, point, value
        If values(x, 0) >= 10 And values(x, 0) <= 300 Then expected = 5 Else expected = 0
        Check value = expected, "type " & t & " pixel " & x & ": " & value & " for " & values(x, 0)
    Next
Next

' Errors: raised with ExceptionOnError, returned without it.
Dim colour
Set colour = vision.CreateRkTavoImage
colour.Type = 4
colour.SetSize 2, 2
On Error Resume Next
vision.Threshold colour, dest
Check Err.Number = 31010, "a library error raises its own number: " & Err.Number
Check Left(Err.Description, 2) = vbLf & vbLf, "the text begins with a blank line"
Err.Clear
vision.Threshold Nothing, dest
Check Err.Number = 5, "no image: " & Err.Number
Check Err.Description = "Invalid Image object.", "no image text: " & Err.Description
Err.Clear
vision.RaiseError 0
Check Err.Number = 30000, "RaiseError 0 is unexpected: " & Err.Number
Err.Clear
On Error GoTo 0
vision.ExceptionOnError = False
Check vision.Threshold(colour, dest) = -31010, "the error returned"
Check vision.Threshold(source, dest) = 0, "and taken once"

If failures = 0 Then WScript.Echo "vision.vbs: all passed"
