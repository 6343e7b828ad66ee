/*
 * Makes the temporary names and recognises them again; IsTempName must accept exactly what
 * TempNameFor can give, apart from case.
 */
#include "core/TempNames.h"

#include "platform/io/Names.h"

namespace vrnl {

std::wstring TempNameFor(int n) { return L"vrnl" + (n == 0 ? std::wstring() : std::to_wstring(n)) + L".tmp"; }

bool IsTempName(const std::wstring& name) {
    const std::wstring upper = plat::CaseKey(name);
    // Eight is the length of "VRNL" and ".TMP" together, so the subtraction below cannot wrap.
    if (upper.size() < 8 || !upper.starts_with(L"VRNL") || !upper.ends_with(L".TMP")) return false;
    const std::wstring number = upper.substr(4, upper.size() - 8);
    return number.find_first_not_of(L"0123456789") == std::wstring::npos && (number.empty() || number[0] != L'0');
}

plat::TempFile::NameSource TempNamesIn(std::wstring dir) {
    // The count lives in the returned function, so each call here starts again at "vrnl.tmp".
    return [dir = std::move(dir), n = 0]() mutable { return dir + TempNameFor(n++); };
}

}  // namespace vrnl
