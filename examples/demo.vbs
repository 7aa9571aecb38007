' A small inspection: a picture of a bright part on a dark belt is thresholded, and the script
' measures what the threshold found, reading the result pixel by pixel.
Option Explicit

Const kWidth = 24
Const kHeight = 12

Dim vision, scene, found
Set vision = CreateObject("RkTavoControlsLib.RkTavoVision.1")
Set scene = vision.CreateRkTavoImage
Set found = vision.CreateRkTavoImage

' The picture: a belt of grey 40 with some noise, and a part of grey 200 from column 5 to 14 and
' row 3 to 8, with a dark hole at (9, 5).
Dim pixels(23, 11), x, y
For y = 0 To kHeight - 1
    For x = 0 To kWidth - 1
        pixels(x, y) = 40 + ((x * 7 + y * 3) Mod 11)
        If x >= 5 And x <= 14 And y >= 3 And y <= 8 Then pixels(x, y) = 200
    Next
Next
pixels(9, 5) = 35
scene.ArrayToImage pixels
WScript.Echo "scene: " & scene.Width & " x " & scene.Height & " pixels"

' Everything from 128 up is the part: it becomes 1, the belt 0.
vision.Threshold scene, found, 128, 255, True, 1

Dim point, value, area, minX, minY, maxX, maxY
Set point = vision.CreateRkTavoPoint
minX = kWidth: minY = kHeight: maxX = -1: maxY = -1: area = 0
For y = 0 To kHeight - 1
    For x = 0 To kWidth - 1
        point.Initialize x, y
        vision.GetPixel found, point, value
        If value = 1 Then
            area = area + 1
            If x < minX Then minX = x
            If x > maxX Then maxX = x
            If y < minY Then minY = y
            If y > maxY Then maxY = y
        End If
    Next
Next
WScript.Echo "part: " & area & " pixels, from (" & minX & ", " & minY & ") to (" & maxX & ", " & maxY & ")"

' The hole in the part shows as a 0 inside the box.
vision.GetPixel found, vision.MakePoint(9, 5), value
If value = 0 Then WScript.Echo "hole at (9, 5): yes" Else WScript.Echo "hole at (9, 5): no"

' Counting and measuring parts: four parts on a belt lit unevenly, found by a local threshold.
Const kBeltWidth = 160
Const kBeltHeight = 80
Dim belt(159, 79), dx, dy, u, v, c, s
c = Cos(0.5236): s = Sin(0.5236)
For y = 0 To kBeltHeight - 1
    For x = 0 To kBeltWidth - 1
        belt(x, y) = 30 + x \ 2
        ' A plate of 20 x 14, a washer (a disc with a hole), a disc and a bar turned by 30 degrees.
        If x >= 10 And x < 30 And y >= 20 And y < 34 Then belt(x, y) = belt(x, y) + 60
        dx = x - 60: dy = y - 40
        If dx * dx + dy * dy <= 144 And dx * dx + dy * dy > 25 Then belt(x, y) = belt(x, y) + 60
        dx = x - 95: dy = y - 25
        If dx * dx + dy * dy <= 64 Then belt(x, y) = belt(x, y) + 60
        u = (x - 130) * c - (y - 50) * s: v = (x - 130) * s + (y - 50) * c
        If Abs(u) <= 15 And Abs(v) <= 3 Then belt(x, y) = belt(x, y) + 60
    Next
Next
Dim beltImage, parts, options, report, full, i
Set beltImage = vision.CreateRkTavoImage
Set parts = vision.CreateRkTavoImage
beltImage.ArrayToImage belt
Set options = vision.CreateRkTavoLocalThresholdOptions
options.WindowWidth = 41
options.WindowHeight = 41
options.Method = 1
vision.LocalThreshold beltImage, parts, options
Set report = vision.CreateRkTavoParticleReport
vision.ParticleReport parts, report
Set full = vision.CreateRkTavoFullParticleReport
vision.Particle parts, full
WScript.Echo "parts found: " & report.Count
For i = 1 To report.Count
    With full.Item(i)
        WScript.Echo "part " & i & ": area " & .Area & ", perimeter " & Round(.Perimeter, 1) & _
            ", holes " & .HoleNumber & ", angle " & Round(report.Item(i).Orientation) & ", centre (" & _
            Round(report.Item(i).CenterOfMass.X, 1) & ", " & Round(report.Item(i).CenterOfMass.Y, 1) & ")"
    End With
Next

' A library error, returned as a number once ExceptionOnError is off.
vision.ExceptionOnError = False
Dim colour, status
Set colour = vision.CreateRkTavoImage
colour.Type = 4
colour.SetSize 2, 2
status = vision.Threshold(colour, found)
WScript.Echo "thresholding a colour image gives " & status & ": " & Replace(vision.GetErrorText(status), vbLf, "")
WScript.Echo "demo: done"
