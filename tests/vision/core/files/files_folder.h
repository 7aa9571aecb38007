// A folder of its own for each test that writes files, removed with what is in it.
#pragma once

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace vision_test {

// Creates a directory under the system's temporary path on construction and deletes it on
// destruction. path_ ends in a backslash, so operator/ only has to append the file name. Bytes and
// Write are static and take full paths.
class TestFolder {
  public:
    TestFolder() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        static int made = 0;
        // Process id and counter together keep the folders apart: the first object in process 812
        // gets rktavo_vision_812_1, the next rktavo_vision_812_2.
        path_ = std::string(temp) + "rktavo_vision_" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(++made) + "\\";
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TestFolder() {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((path_ + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do DeleteFileA((path_ + found.cFileName).c_str());
            while (FindNextFileA(search, &found));
            // The search is closed first, since an open one can keep the directory from being
            // removed.
            FindClose(search);
        }
        RemoveDirectoryA(path_.c_str());
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    std::string operator/(const std::string& name) const { return path_ + name; }
    static std::vector<unsigned char> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Write(const std::string& path, const std::vector<unsigned char>& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

  private:
    std::string path_;
};

}  // namespace vision_test
