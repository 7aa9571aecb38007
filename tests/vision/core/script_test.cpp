// The vision control from a script host, which passes every variable by reference.
#include "platform/automation/strings.h"
#include "tests/support/com.h"

using namespace test;

namespace {
ProgramOutput RunScript(const std::string& path) {
    std::string file = path;
    if (!file.empty() && file[0] == '/') file = "Z:" + file;
    return RunProgram(L"cscript.exe //nologo \"" + WideFromUtf8(file) + L"\"");
}
}  // namespace

TEST(VisionScripts, AScriptThresholdsAndReadsPixels) {
    const ProgramOutput run = RunScript(std::string(RK_VISION_SCRIPT_FOLDER) + "/vision.vbs");
    // A script with a syntax error prints nothing and succeeds: the closing line is required.
    EXPECT_NE(run.output.find("vision.vbs: all passed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
}
