// Varnel: doubles the lines of text files, each under a "#" comment copy of itself.

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/win/Application.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {

// The files and folders named on the command line ("Send To", a drop on the program's
// icon), as the system splits it: quoted names with spaces are one name.
std::vector<std::wstring> CommandLineNames() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> names;
    for (int i = 1; argv && i < argc; ++i) names.emplace_back(argv[i]);
    LocalFree(argv);
    return names;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    plat::Application.Initialize();
    plat::Application.Title = L"Varnel 1.0";
    plat::Application.CreateForm<vrnl::TForm1>(std::wstring{}, CommandLineNames());
    plat::Application.CreateForm<vrnl::TForm2>();
    plat::Application.Run();
    return 0;
}
