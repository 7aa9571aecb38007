// Meters and displays from a script host, which passes every variable by reference.
#include "platform/automation/strings.h"
#include "tests/support/com.h"

namespace {

TEST(InstrumentScripts, AScriptReadsANeedleAndADisplay) {
    std::string file = std::string(RK_INSTRUMENT_SCRIPT_FOLDER) + "/instruments.vbs";
    if (file[0] == '/') file = "Z:" + file;
    const test::ProgramOutput run = test::RunProgram(L"cscript.exe //nologo \"" + WideFromUtf8(file) + L"\"");
    // A script with a syntax error prints nothing and succeeds: the closing line is required.
    EXPECT_NE(run.output.find("instruments.vbs: all passed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
}

}  // namespace
