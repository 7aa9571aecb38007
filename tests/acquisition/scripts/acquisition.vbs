' The acquisition control from a script host: a region of the simulated board's scene acquired once,
' then again through the inverse lookup table. Above the belt the machine is grey 40, and the belt's
' rail along its top edge (rows 72 to 74 of 480) is grey 170; neither moves with the belt.
Option Explicit
Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Dim tavo, vision, image, point, value, x, y
Set tavo = CreateObject("RkTavoControlsLib.RkTavo.1")
Set vision = CreateObject("RkTavoControlsLib.RkTavoVision.1")
Set point = vision.CreateRkTavoPoint
Check tavo.Interface = "img0", "the first interface is taken"

tavo.ROILeft = 200
tavo.ROITop = 60
tavo.ROIWidth = 40
tavo.ROIHeight = 20
Check tavo.AcquireImage = 0, "AcquireImage"
Set image = tavo.Images.Item(1)
Check image.Width = 40 And image.Height = 20, "the image has the region's size"

' Rows 0 to 11 of the region are the machine, rows 12 to 14 the rail.
Function Level(row, inverted)
    If row < 12 Then Level = 40 Else Level = 170
    If inverted Then Level = 255 - Level
End Function

Sub CheckRows(inverted)
    For y = 0 To 14
        For x = 0 To 39 Step 13
            point.Initialize x, y
            vision.GetPixel image, point, value
            Check Abs(value - Level(y, inverted)) <= 1, "pixel (" & x & ", " & y & ") is " & value
        Next
    Next
End Sub

CheckRows False
tavo.LookupTable = 1
Check tavo.AcquireImage = 0, "AcquireImage through the inverse table"
CheckRows True

' Errors come back as numbers once ExceptionOnError is off.
tavo.ExceptionOnError = False
Check tavo.Stop = -30206, "Stop while idle"
tavo.Reset

If failures = 0 Then WScript.Echo "acquisition.vbs: all passed"
