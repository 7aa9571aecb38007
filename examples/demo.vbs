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

' Locating a part: the ring, cut out of the belt and learned as a template, is found again.
Dim ring(31, 31), template, matchOptions, matches
For y = 0 To 31
    For x = 0 To 31
        ring(x, y) = belt(44 + x, 24 + y)
    Next
Next
Set template = vision.CreateRkTavoImage
template.ArrayToImage ring
vision.LearnPattern template
Set matchOptions = vision.CreateRkTavoMatchPatternOptions
matchOptions.SubPixelAccuracy = True
Set matches = vision.CreateRkTavoPatternMatchReport
vision.MatchPattern beltImage, template, matchOptions, matches
If matches.Count > 0 Then
    WScript.Echo "ring located at (" & matches.Item(1).Position.X & ", " & _
        matches.Item(1).Position.Y & "), score " & Round(matches.Item(1).Score)
Else
    WScript.Echo "ring not located"
End If

' Gauging the plate's width in millimetres: a pixel is a quarter of a millimetre, and a caliper
' across the plate's middle row pairs its two edges.
Dim simple, xs(39), ys(39), across, caliperOptions, caliperReport, pair, ex(1), ey(1), converted, mm
Set simple = vision.CreateRkTavoSimpleCalibrationOptions
simple.GridDescriptor.XStep = 0.25
simple.GridDescriptor.YStep = 0.25
simple.GridDescriptor.Unit = 3
vision.SetSimpleCalibration beltImage, simple
For i = 0 To 39
    xs(i) = i: ys(i) = 27
Next
Set across = vision.MakePoints(xs, ys)
Set caliperOptions = vision.CreateRkTavoCaliperOptions
Set caliperReport = vision.CreateRkTavoCaliperReport
vision.Caliper2 beltImage, across, caliperOptions, caliperReport
Set pair = caliperReport.Item(1)
ex(0) = pair.Edge1.X: ey(0) = pair.Edge1.Y: ex(1) = pair.Edge2.X: ey(1) = pair.Edge2.Y
Set converted = vision.CreateRkTavoCoordinatesReport
vision.ConvertPixelToRealWorldCoordinates beltImage, vision.MakePoints(ex, ey), converted
mm = converted.Coordinates.Item(2).X - converted.Coordinates.Item(1).X
WScript.Echo "plate width: " & FormatNumber(mm, 2) & " mm"

' Reading a label: a DataMatrix code printed 6 pixels a cell, one row of hexadecimal digits a row of cells.
Dim symbolRows, tag(107, 107), row, col, digit
symbolRows = Array("AA8", "C7C", "C88", "C14", "DA0", "95C", "8A0", "F4C", "818", "FFC")
For y = 0 To 107
    For x = 0 To 107
        tag(x, y) = 225
        row = y \ 6 - 4: col = x \ 6 - 4
        If row >= 0 And row < 10 And col >= 0 And col < 10 Then
            digit = CInt("&H" & Mid(symbolRows(row), col \ 4 + 1, 1))
            If (digit And 2 ^ (3 - col Mod 4)) <> 0 Then tag(x, y) = 25
        End If
    Next
Next
Dim labelImage, codeReport
Set labelImage = vision.CreateRkTavoImage
labelImage.ArrayToImage tag
Set codeReport = vision.CreateRkTavoDataMatrixReport
vision.ReadDataMatrixBarcode2 labelImage, 0, vision.CreateRkTavoDataMatrixDescriptionOptions, _
    vision.CreateRkTavoDataMatrixSizeOptions, vision.CreateRkTavoDataMatrixSearchOptions, codeReport
WScript.Echo "label: """ & codeReport.Data & """, " & codeReport.Rows & " x " & codeReport.Columns & " cells, " & _
    codeReport.NumErrorsCorrected & " codewords corrected"

' A library error, returned as a number once ExceptionOnError is off.
vision.ExceptionOnError = False
Dim colour, status
Set colour = vision.CreateRkTavoImage
colour.Type = 4
colour.SetSize 2, 2
status = vision.Threshold(colour, found)
WScript.Echo "thresholding a colour image gives " & status & ": " & Replace(vision.GetErrorText(status), vbLf, "")

' The result for people: the belt four times larger in colour, each part framed and numbered, the
' located ring circled, the caliper's line and edges marked with the width, and the label's text, drawn
' in the overlay, merged into the pixels and written as a PNG that any viewer opens.
Const kScale = 4
Dim large, overlay, bounds, box, label, origin, palette, path, mark, across2, ends(1), ye(1)
Set large = vision.CreateRkTavoImage
vision.Resample beltImage, large, 0, kBeltWidth * kScale, kBeltHeight * kScale, 0, 0, kBeltWidth, kBeltHeight
Set overlay = large.Overlays.Item(1)
Set label = vision.CreateRkTavoTextOptions
label.ForeColor = RGB(255, 255, 255)
label.Size = 14
Set origin = vision.CreateRkTavoPoint
For i = 1 To report.Count
    Set bounds = report.Item(i).BoundingRect
    Set box = vision.CreateRkTavoRectangle
    box.Initialize bounds.Left * kScale - 3, bounds.Top * kScale - 3, bounds.Width * kScale + 6, bounds.Height * kScale + 6
    overlay.DrawRectangle box, 0, RGB(255, 60, 60)
    origin.Initialize bounds.Left * kScale, bounds.Top * kScale - 20
    overlay.DrawText origin, label, CStr(i)
Next
If matches.Count > 0 Then
    Set mark = vision.CreateRkTavoOval
    x = (matches.Item(1).Position.X - 16) * kScale: y = (matches.Item(1).Position.Y - 16) * kScale
    mark.Initialize x, y, 32 * kScale, 32 * kScale
    overlay.DrawOval mark, 0, RGB(0, 200, 255)
End If
ends(0) = 0: ends(1) = 39 * kScale: ye(0) = 27 * kScale: ye(1) = ye(0)
Set across2 = vision.CreateRkTavoLine
across2.Initialize ends(0), ye(0), ends(1), ye(1)
overlay.DrawLine across2, RGB(255, 220, 0)
For i = 0 To 1
    Set mark = vision.CreateRkTavoOval
    mark.Initialize ex(i) * kScale - 5, ey(i) * kScale - 5, 10, 10
    overlay.DrawOval mark, 1, RGB(255, 220, 0)
Next
origin.Initialize 2, (kBeltHeight - 6) * kScale
overlay.DrawText origin, label, "plate " & FormatNumber(mm, 2) & " mm, label """ & codeReport.Data & """"
Set palette = vision.CreateRkTavoPalette
palette.Type = 16384
overlay.Merge palette
path = CreateObject("Scripting.FileSystemObject").GetSpecialFolder(2) & "\rktavo_demo.png"
status = vision.WritePNGFile(large, path)
WScript.Echo "annotated picture: " & large.Width & " x " & large.Height & ", written with status " & status & " to " & path
WScript.Echo "demo: done"
