#include "core/Options.h"

namespace vrnl {

TOptions Options;

ShortString3& ShortString3::operator=(std::wstring_view s) {
    std::size_t n = s.size() < kCapacity ? s.size() : kCapacity;
    // A character of two units that the cut would split is left out whole; so is the
    // first half of one whose second the edit box's own limit left out.
    if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
    value_.assign(s.data(), n);
    return *this;
}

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
