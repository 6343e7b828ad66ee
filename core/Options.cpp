#include "core/Options.h"

namespace vrnl {

TOptions Options;

void SetDefaultOptions() {
    Options.SkipEmpty = 1;
    Options.SkipHashed = 1;
    Options.ToSource = 1;
    Options.RememberDir = 1;
    Options.ConfirmRun = 1;
    Options.OutExt = L"vnl";
}

bool IsValidExtension(std::wstring_view ext) {
    for (wchar_t c : ext)
        if (c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) return false;
    return true;
}

}  // namespace vrnl
