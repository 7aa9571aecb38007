// Where the Help verb finds the help tool, and what it starts.
#include <gtest/gtest.h>

#include "framework/controls/simple_control.h"

namespace {

constexpr const char* kProductKey = "SOFTWARE\\Halvorn\\Quellmark";

// Creates the version's key, parents included, or opens it if it exists; the process needs write
// access to HKEY_LOCAL_MACHINE. A failed ASSERT_EQ leaves only this helper, and the calling test
// runs on.
void SetFolder(const char* version, const char* folder) {
    const std::string path = std::string(kProductKey) + "\\" + version + "\\User Info";
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // REG_SZ data counts its terminating null, hence the + 1.
    RegSetValueExA(key, "Directory", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                   static_cast<DWORD>(strlen(folder) + 1));
    RegCloseKey(key);
}

}  // namespace

TEST(HelpVerb, TheNewestNumberedVersionGivesTheFolderAndOnlyAFolderStartsATool) {
    // Starts with no versions, since any left under the key would compete with those set below.
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, kProductKey);
    EXPECT_EQ(CRkSimpleOleControl::GetInstallFolder(), "");
    SetFolder("Common", "C:\\Common");
    EXPECT_EQ(CRkSimpleOleControl::GetInstallFolder(), "");  // reads as 0, never chosen
    SetFolder("7.0", "C:\\Seven");
    SetFolder("7.1", "C:\\Program Files\\Quellmark 7.1");
    // Tells numeric order from text order: 10.2 is above 7.1, though "7.1" sorts after "10.2" as
    // text.
    SetFolder("10.2", "C:\\Ten");
    SetFolder("10.20", "C:\\Equal");  // the same number, found later: not chosen
    EXPECT_EQ(CRkSimpleOleControl::GetInstallFolder(), "C:\\Ten");
    // Both keys must go: 10.20 alone would still read as 10.2 and beat 7.1.
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kProductKey) + "\\10.2").c_str());
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kProductKey) + "\\10.20").c_str());
    EXPECT_EQ(CRkSimpleOleControl::GetInstallFolder(), "C:\\Program Files\\Quellmark 7.1");

    std::string tool, commandLine;
    CRkSimpleOleControl::HelpCommand("C:\\Program Files\\Quellmark 7.1", "Threshold \"x\"", &tool, &commandLine);
    EXPECT_EQ(tool, "C:\\Program Files\\Quellmark 7.1\\Help\\HVKey.exe");
    EXPECT_EQ(commandLine, "\"C:\\Program Files\\Quellmark 7.1\\Help\\HVKey.exe\" /k \"Threshold x\"");
    // Both strings still hold the previous call's results, so empty ones show that they were
    // overwritten.
    CRkSimpleOleControl::HelpCommand("", "Threshold", &tool, &commandLine);
    EXPECT_EQ(tool, "");  // nothing from the drive's root
    EXPECT_EQ(commandLine, "");
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, kProductKey);
}
