// The acquisition control and the demo from a script host, which passes every variable by reference.
#include "platform/automation/strings.h"
#include "tests/support/com.h"

namespace {

test::ProgramOutput RunScript(const std::string& path) {
    std::string file = path;
    if (!file.empty() && file[0] == '/') file = "Z:" + file;
    return test::RunProgram(L"cscript.exe //nologo \"" + WideFromAnsi(file) + L"\"");
}

TEST(AcquisitionScripts, AScriptAcquiresARegionAndInvertsIt) {
    const test::ProgramOutput run = RunScript(std::string(RK_ACQUISITION_SCRIPT_FOLDER) + "/acquisition.vbs");
    // A script with a syntax error prints nothing and succeeds: the closing line is required.
    EXPECT_NE(run.output.find("acquisition.vbs: all passed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
}

}  // namespace
