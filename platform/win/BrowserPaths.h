#pragma once
// Directory names as the file-browser components keep them, and what they share for
// moving between directories.

#include <windows.h>

#include <string>

namespace plat {

// Row height of the directory and file lists.
inline constexpr int kBrowserItemHeight = 16;

// Ordinal comparison without regard to case.
bool LessNoCase(const std::wstring& a, const std::wstring& b);
wchar_t UpperChar(wchar_t c);
std::wstring Upper(std::wstring s);

// "C:\A\B\" and "C:\A\B" name the same directory; only a root keeps its backslash.
std::wstring FullDirectory(const std::wstring& dir);
std::wstring Join(const std::wstring& dir, const std::wstring& name);
// The directory above `dir`, or "" at a root.
std::wstring ParentOf(const std::wstring& dir);

// No "insert a disk" boxes from the system while drives are looked at.
class QuietDriveErrors {
public:
    QuietDriveErrors() : old_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~QuietDriveErrors() { SetErrorMode(old_); }
    QuietDriveErrors(const QuietDriveErrors&) = delete;
    QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

private:
    UINT old_;
};

// Makes `dir` current; raises EInOutError with the system's code when it cannot.
void EnterDirectory(const std::wstring& dir);

}  // namespace plat
