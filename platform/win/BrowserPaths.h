#pragma once
// What the file-browser components share for moving between directories. (The names
// themselves: platform/io/Names.h.)

#include <windows.h>

#include <string>

namespace plat {

// Row height of the directory and file lists.
inline constexpr int kBrowserItemHeight = 16;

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
