#include "platform/io/RecycleBin.h"

#include <shellapi.h>

#include "platform/io/FileUtil.h"
#include "platform/io/LongPath.h"
#include "platform/io/Names.h"

namespace plat {

namespace {

// "C:\", "\\server\share\": where the drive's Recycle Bin is asked about.
std::wstring VolumeOf(const std::wstring& path) {
    wchar_t volume[MAX_PATH + 1] = L"";
    if (GetVolumePathNameW(path.c_str(), volume, MAX_PATH)) return volume;
    return ExtractFilePath(path);
}

}  // namespace

bool HasRecycleBin(const std::wstring& path) {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    return SUCCEEDED(SHQueryRecycleBinW(VolumeOf(path).c_str(), &info));
}

bool SendToRecycleBin(const std::wstring& full, HWND owner) {
    // The shell's operations take no "\\?\" names, and a name that needs one they would
    // misread: a part ending in a dot or a space they trim, and so would recycle another
    // folder ("msgs" for "msgs."); one too long they would offer to destroy instead, in a
    // box that a console program's user never sees. Such a folder stays where it is.
    if (IsVerbatimName(SystemName(full))) return false;
    const std::wstring path = Plain(full);
    // Where there is none, the same call destroys: it is not made.
    if (!HasRecycleBin(path)) return false;
    std::wstring from = path;
    from.push_back(L'\0');  // the list of names ends in a second NUL
    SHFILEOPSTRUCTW op{};
    op.hwnd = owner;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | FOF_WANTNUKEWARNING;
    if (SHFileOperationW(&op) != 0 || op.fAnyOperationsAborted) return false;
    // Gone from its place, so in the Recycle Bin: only then is it known to be there.
    return FileGetAttr(full) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace plat
