// Varnel: doubles the lines of text files, each under a "#" comment copy of itself.

#include <windows.h>

#include "platform/win/Application.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    plat::Application.Initialize();
    plat::Application.Title = L"Varnel 1.0";
    plat::Application.CreateForm<vrnl::TForm1>();
    plat::Application.CreateForm<vrnl::TForm2>();
    plat::Application.Run();
    return 0;
}
