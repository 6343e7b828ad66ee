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

}  // namespace vrnl
