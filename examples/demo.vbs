' A small inspection on the simulated frame grabber: the acquisition control takes a region of the
' board's picture of a conveyor belt, the rail along the belt's edge is thresholded out of it, and the
' script measures what the threshold found, reading the result pixel by pixel.
Option Explicit

Const kWidth = 48
Const kHeight = 24

Dim tavo, vision, scene, found
Set tavo = CreateObject("RkTavoControlsLib.RkTavo.1")
Set vision = CreateObject("RkTavoControlsLib.RkTavoVision.1")
Set found = vision.CreateRkTavoImage

' The region: from row 60 of the camera's picture, the machine above the belt (grey 40), then the
' rail along the belt's top edge (grey 170) and the belt itself (grey 120, with darker seams).
WScript.Echo "board: " & tavo.Interface & ", " & tavo.AcquisitionWindowWidth & " x " & tavo.AcquisitionWindowHeight
tavo.ROILeft = 300
tavo.ROITop = 60
tavo.ROIWidth = kWidth
tavo.ROIHeight = kHeight
tavo.AcquireImage
Set scene = tavo.Images.Item(1)
WScript.Echo "scene: " & scene.Width & " x " & scene.Height & " pixels acquired"

' Everything from 150 up is the rail: it becomes 1, the rest 0.
vision.Threshold scene, found, 150, 255, True, 1

Dim point, value, area, minX, minY, maxX, maxY, x, y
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
WScript.Echo "rail: " & area & " pixels, from (" & minX & ", " & minY & ") to (" & maxX & ", " & maxY & ")"

' Above the rail the machine: grey 40.
vision.GetPixel scene, vision.MakePoint(5, 5), value
WScript.Echo "machine at (5, 5): " & value
tavo.Reset

' A library error, returned as a number once ExceptionOnError is off.
vision.ExceptionOnError = False
Dim colour, status
Set colour = vision.CreateRkTavoImage
colour.Type = 4
colour.SetSize 2, 2
status = vision.Threshold(colour, found)
WScript.Echo "thresholding a colour image gives " & status & ": " & Replace(vision.GetErrorText(status), vbLf, "")
WScript.Echo "demo: done"
