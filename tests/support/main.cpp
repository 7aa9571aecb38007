// The main of every test program: COM on this thread, and the modules beside the program registered
// as last built.
#include <gtest/gtest.h>

#include "tests/support/com.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    for (HMODULE module : {test::ProductModule(), test::TestModule()}) {
        if (!module) continue;
        auto registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module, "DllRegisterServer"));
        if (!registerServer || FAILED(registerServer())) {
            std::fprintf(stderr, "registering a module failed\n");
            return 2;
        }
    }
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
