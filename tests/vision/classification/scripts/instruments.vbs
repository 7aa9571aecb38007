' A meter and a seven-segment display read from a script host, which passes every variable by
' reference. The dial is grey 60 with a bright needle 45 pixels long about (60, 60) at 40 per cent
' of a scale that sweeps 270 degrees clockwise from down-left; the display shows 17 in dark segments.
Option Explicit
Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Const Pi = 3.14159265358979
Dim vision, dial, arc, base, low, high, line, percent, angle, k
Set vision = CreateObject("RkTavoControlsLib.RkTavoVision.1")

Function TipX(p)
    TipX = 60 + 45 * Cos((135 + 2.7 * p) * Pi / 180)
End Function
Function TipY(p)
    TipY = 60 + 45 * Sin((135 + 2.7 * p) * Pi / 180)
End Function

Set dial = vision.CreateRkTavoImage
dial.SetSize 120, 120
vision.DrawRect dial, dial, 0, 0, 120, 120, 1, 60
For k = -1 To 1
    vision.DrawLine dial, dial, 60 + k, 60, CLng(TipX(40)) + k, CLng(TipY(40)), 0, 230
    vision.DrawLine dial, dial, 60, 60 + k, CLng(TipX(40)), CLng(TipY(40)) + k, 0, 230
Next

Set base = vision.CreateRkTavoPoint
base.Initialize 60, 60
Set low = vision.CreateRkTavoPoint
low.Initialize TipX(0), TipY(0)
Set high = vision.CreateRkTavoPoint
high.Initialize TipX(100), TipY(100)
Set arc = vision.CreateRkTavoMeterArc
arc.CreateFromPoints True, base, low, high
percent = 0
Check vision.ReadMeter(dial, arc, percent) = 0, "ReadMeter"
Check Abs(percent - 40) <= 2, "the needle reads 40 per cent, not " & percent

Dim display, regions, rectangle, information, text
Set display = vision.CreateRkTavoImage
display.SetSize 200, 60
vision.DrawRect display, display, 0, 0, 200, 60, 1, 200
' A one: the two right-hand segments of the cell at column 40; a seven: those and the top of the next.
vision.DrawRect display, display, 56, 12, 4, 18, 1, 40
vision.DrawRect display, display, 56, 30, 4, 18, 1, 40
vision.DrawRect display, display, 72, 12, 20, 4, 1, 40
vision.DrawRect display, display, 88, 12, 4, 18, 1, 40
vision.DrawRect display, display, 88, 30, 4, 18, 1, 40
Set regions = CreateObject("RkTavoRegions")
Set rectangle = CreateObject("RkTavoRectangle")
rectangle.Initialize 2, 4, 196, 52
regions.AddRectangle rectangle
Set information = vision.CreateRkTavoLCDInformation
Check vision.FindLCDSegments(display, regions, information) = 0, "FindLCDSegments"
Check information.LCDSegmentRegions.Count = 2, "two digit cells"
text = ""
Check vision.ReadLCD(display, information, text) = 0, "ReadLCD"
Check text = "17", "the display reads 17, not " & text

If failures = 0 Then WScript.Echo "instruments.vbs: all passed"
