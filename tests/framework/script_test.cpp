// The test module from a script host, which passes every variable by reference.
#include "platform/automation/strings.h"
#include "tests/support/com.h"

using namespace test;

TEST(Scripts, AScriptHostCallsTheModule) {
    std::string folder = RK_SCRIPT_FOLDER;
    if (!folder.empty() && folder[0] == '/') folder = "Z:" + folder;
    const ProgramOutput run = RunProgram(L"cscript.exe //nologo \"" + WideFromUtf8(folder) + L"/automation.vbs\"");
    // A script with a syntax error prints nothing and succeeds: the closing line is required.
    EXPECT_NE(run.output.find("automation.vbs: all passed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
    EXPECT_EQ(run.exitCode, 0u);
}
