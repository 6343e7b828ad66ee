#pragma once
// The program's two windows in the test process, with the settings file in the
// test's own folder.

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Options.h"
#include "platform/win/Application.h"
#include "platform/win/Dpi.h"
#include "tests/UiHelper.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace test {

class ProgramFixture : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        vrnl::Options = vrnl::TOptions{};
        settings = Dir() + L"vrnl.dat";
    }
    // Start-up as the program does it, with `named` on its command line; its runs tell
    // `hooks` as they go.
    void Start(std::vector<std::wstring> named = {}, vrnl::RunJob::Hooks hooks = {}) {
        plat::Application.CreateForm<vrnl::TForm1>(settings, std::move(named), std::move(hooks));
        plat::Application.CreateForm<vrnl::TForm2>();
        vrnl::Form1->Show();
        Pump();
    }
    // Runs the command of item `item` in menu `top` of the main window.
    void Menu(int top, int item) {
        HMENU sub = GetSubMenu(GetMenu(vrnl::Form1->Handle()), top);
        SendMessageW(vrnl::Form1->Handle(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(sub, item), 0), 0);
        Pump();
    }
    // The display scale the test runs at (tests/at-dpi sets it), and a designed figure
    // at that scale.
    static unsigned Dpi() {
        const char* dpi = std::getenv("VRNL_EXPECT_DPI");
        return dpi ? static_cast<unsigned>(std::strtoul(dpi, nullptr, 10)) : plat::kDesignDpi;
    }
    static int Px(int designed) { return plat::Scale(designed, Dpi()); }

    std::wstring settings;
};

}  // namespace test
