#pragma once
// The Recycle Bin of a drive, as Explorer's Delete uses it.

#include <windows.h>

#include <string>

namespace plat {

// Whether the drive of `path` has a Recycle Bin (network shares and some sticks have
// none: a delete there destroys).
bool HasRecycleBin(const std::wstring& path);

// Sends the file or folder `path` (a full path) to its drive's Recycle Bin in one
// operation, as Explorer's Delete does: no question and no progress window of its own,
// but the system's warning where something would be destroyed instead of recycled,
// owned by `owner`. True when it went there; false when it is still where it was (no
// Recycle Bin on that drive, the operation failed, or the warning was answered No).
// Never destroys `path` where the drive has no Recycle Bin. A path of MAX_PATH or more
// characters (as a person reads it, without "\\?\") stays where it is.
bool SendToRecycleBin(const std::wstring& path, HWND owner);

}  // namespace plat
