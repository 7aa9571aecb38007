' Drives the test module as scripts do: variables by reference, typed outputs, errors, For Each.
' Script hosts report errors of the control facility by their low word (0x800A0005 is 5).
Option Explicit
Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Dim item, value
Set item = CreateObject("RkTest.Item")
value = 41
item.Value = value + 1
Check item.Value = 42, "a property keeps its value"
item.Text = "from a script"
Check item.Text = "from a script", "text round trip"

Dim number, single, real, text, flag, other
item.Outputs number, single, real, text, flag, other
Check number = 17, "a long output"
Check single = 2.5, "a float output"
Check real = -0.125, "a double output"
Check text = "out text", "a text output"
Check flag = True, "a Boolean output"
Check other.Value = 42, "an object output"

On Error Resume Next
item.SetLevel 9
Check Err.Number = 5, "a range error number: " & Hex(Err.Number)
Check Err.Description = "Value not in enumeration.", "a range error text"
Check Err.HelpFile = "rktavo.chm", "the help file"
Err.Clear
item.RaiseOwn -30000
Check Err.Number = 30000, "an own error number: " & Hex(Err.Number)
Err.Clear
On Error GoTo 0

Dim list, entry, seen
Set list = CreateObject("RkTest.Collection")
list.Fill 4
seen = ""
For Each entry In list
    seen = seen & entry.Value
    list.Remove entry
Next
Check seen = "1234", "For Each while removing: " & seen
Check list.Count = 0, "every item removed"
Check item.Describe(, 3) = "missing|3", "an omitted argument"

Set entry = Nothing
Set other = Nothing
Set item = Nothing
Set list = Nothing
If failures = 0 Then WScript.Echo "automation.vbs: all passed"
