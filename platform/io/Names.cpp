/*
 * Works on names as text alone, never asking the disk: case is handled by system rules independent
 * of the user's locale, and paths are cut at the last separator found. A "/" is an ordinary
 * character here.
 */
#include "platform/io/Names.h"

#include <windows.h>


namespace plat {

std::wstring CaseKey(const std::wstring& name) {
    if (name.empty()) return name;
    std::wstring key(name.size(), L'\0');
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(), static_cast<int>(name.size()),
                                key.data(), static_cast<int>(key.size()), nullptr, nullptr, 0);
    // Where the mapping fails (0), the name is its own key, case and all.
    return n > 0 ? key.substr(0, static_cast<std::size_t>(n)) : name;
}

bool LessNoCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
}

wchar_t UpperChar(wchar_t c) {
    const std::wstring key = CaseKey(std::wstring(1, c));
    return key.size() == 1 ? key[0] : c;
}

std::wstring Join(const std::wstring& dir, const std::wstring& name) {
    return dir.empty() || dir.back() == L'\\' ? dir + name : dir + L"\\" + name;
}

std::wstring ExtractFilePath(const std::wstring& name) {
    size_t i = name.find_last_of(L"\\:");
    return i == std::wstring::npos ? std::wstring() : name.substr(0, i + 1);
}

std::wstring ExtractFileName(const std::wstring& name) { return name.substr(ExtractFilePath(name).size()); }

std::wstring ChangeFileExt(const std::wstring& name, const std::wstring& ext) {
    size_t i = name.find_last_of(L".\\:");
    // In "C:\v1.2\readme" the backslash is found last, so the folder's dot stays and `ext` is
    // appended.
    if (i != std::wstring::npos && name[i] == L'.') return name.substr(0, i) + ext;
    return name + ext;
}

std::wstring ParentOf(const std::wstring& dir) {
    if (dir.size() <= 3) return {};
    size_t i = dir.find_last_of(L'\\');
    if (i == std::wstring::npos) return {};
    // A drive's root keeps its backslash: "C:\A" (i = 2) gives "C:\", "C:\A\B" (i = 4) gives
    // "C:\A".
    return i <= 2 ? dir.substr(0, 3) : dir.substr(0, i);
}

}  // namespace plat
