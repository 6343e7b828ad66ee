#include "platform/win/BrowserPaths.h"

#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"

namespace plat {

bool LessNoCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
}

wchar_t UpperChar(wchar_t c) {
    wchar_t s[2] = {c, 0};
    CharUpperBuffW(s, 1);
    return s[0];
}

std::wstring Upper(std::wstring s) {
    if (!s.empty()) CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

std::wstring FullDirectory(const std::wstring& dir) {
    std::wstring full = FullPathName(dir);
    if (full.size() > 3 && full.back() == L'\\') full.pop_back();
    return full;
}

std::wstring Join(const std::wstring& dir, const std::wstring& name) {
    return dir.empty() || dir.back() == L'\\' ? dir + name : dir + L"\\" + name;
}

std::wstring ParentOf(const std::wstring& dir) {
    if (dir.size() <= 3) return {};
    size_t i = dir.find_last_of(L'\\');
    if (i == std::wstring::npos) return {};
    return i <= 2 ? dir.substr(0, 3) : dir.substr(0, i);
}

void EnterDirectory(const std::wstring& dir) {
    QuietDriveErrors quiet;
    try {
        SetCurrentDir(dir);
    } catch (Exception& e) {
        e.AddDetail(dir);
        throw;
    }
}

}  // namespace plat
