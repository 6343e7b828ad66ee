#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "tests/TestFolder.h"
#include "tests/TestProcess.h"

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (test::RunAsHelper(argc, argv)) return 0;
    LocalFree(argv);
    // gtest reads its own flags from the narrow command line.
    int nargc = __argc;
    ::testing::InitGoogleTest(&nargc, __argv);
    return RUN_ALL_TESTS();
}
