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

' A library error, returned as a number once ExceptionOnError is off.
vision.ExceptionOnError = False
Dim colour, status
Set colour = vision.CreateRkTavoImage
colour.Type = 4
colour.SetSize 2, 2
status = vision.Threshold(colour, found)
WScript.Echo "thresholding a colour image gives " & status & ": " & Replace(vision.GetErrorText(status), vbLf, "")

' The result for people: the scene ten times larger in colour, the part framed and labelled in the
' overlay, merged into the pixels and written as a PNG that any viewer opens.
Dim large, overlay, frame, label, origin, palette, path
Set large = vision.CreateRkTavoImage
vision.Resample scene, large, 0, kWidth * 10, kHeight * 10, 0, 0, kWidth, kHeight
Set overlay = large.Overlays.Item(1)
Set frame = vision.CreateRkTavoRectangle
frame.Initialize minX * 10 - 3, minY * 10 - 3, (maxX - minX + 1) * 10 + 6, (maxY - minY + 1) * 10 + 6
overlay.DrawRectangle frame, 0, RGB(255, 40, 40)
Set origin = vision.CreateRkTavoPoint
origin.Initialize minX * 10, maxY * 10 + 28
Set label = vision.CreateRkTavoTextOptions
label.ForeColor = RGB(255, 255, 255)
label.Size = 14
overlay.DrawText origin, label, "part: " & area & " px"
Dim hole
Set hole = vision.CreateRkTavoOval
hole.Initialize 9 * 10 - 4, 5 * 10 - 4, 18, 18
overlay.DrawOval hole, 0, RGB(0, 200, 255)
Set palette = vision.CreateRkTavoPalette
palette.Type = 16384
overlay.Merge palette
path = CreateObject("Scripting.FileSystemObject").GetSpecialFolder(2) & "\rktavo_demo.png"
status = vision.WritePNGFile(large, path)
WScript.Echo "annotated picture: " & large.Width & " x " & large.Height & ", written with status " & status & " to " & path
WScript.Echo "demo: done"
