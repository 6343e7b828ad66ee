#include "core/TempNames.h"

namespace vrnl {

std::wstring TempNameFor(int n) { return L"vrnl" + (n == 0 ? std::wstring() : std::to_wstring(n)) + L".tmp"; }

plat::TempFile::NameSource TempNamesIn(std::wstring dir) {
    return [dir = std::move(dir), n = 0]() mutable { return dir + TempNameFor(n++); };
}

}  // namespace vrnl
