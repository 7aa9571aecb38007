// The acquisition control and the demo from a script host, which passes every variable by reference.
#include "platform/automation/strings.h"
#include "tests/support/com.h"

namespace {

test::ProgramOutput RunScript(const std::string& path) {
    std::string file = path;
    if (!file.empty() && file[0] == '/') file = "Z:" + file;
    return test::RunProgram(L"cscript.exe //nologo \"" + WideFromUtf8(file) + L"\"");
}

TEST(AcquisitionScripts, AScriptAcquiresARegionAndInvertsIt) {
    const test::ProgramOutput run = RunScript(std::string(RK_ACQUISITION_SCRIPT_FOLDER) + "/acquisition.vbs");
    // A script with a syntax error prints nothing and succeeds: the closing line is required.
    EXPECT_NE(run.output.find("acquisition.vbs: all passed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
}

// The demo takes its picture from the first board, as a script of another program that acquires would:
// it runs here, where no other script of the tests holds that board.
TEST(AcquisitionScripts, TheDemoAcquiresCountsMeasuresAndGauges) {
    const test::ProgramOutput run = RunScript(std::string(RK_EXAMPLES_FOLDER) + "/demo.vbs");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("scene: 48 x 24 pixels acquired"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("rail: 144 pixels, from (0, 12) to (47, 14)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("machine at (5, 5): 40"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("parts found: 4"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("part 2: area 280, perimeter 67, holes 0, angle 0, centre (20, 27)"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("holes 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ring located at (59.5, 39.5), score 1000"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("plate width: 5.00 mm"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("label: \"1234\", 10 x 10 cells, 0 codewords corrected"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("annotated picture: 640 x 320, written with status 0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("demo: done"), std::string::npos) << run.output;
}

}  // namespace
