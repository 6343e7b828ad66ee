#include "platform/io/FileUtil.h"

#include <windows.h>

#include <utility>

#include "platform/io/IoError.h"
#include "platform/io/Names.h"

namespace plat {

bool FileExists(const std::wstring& name) {
    DWORD a = FileGetAttr(name);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::wstring& name) {
    DWORD a = FileGetAttr(name);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DeleteFileQuiet(const std::wstring& name) { return DeleteFileW(SystemName(name).c_str()) != 0; }

bool DeleteFileEmptied(const std::wstring& name) {
    // Emptied by this thread before it goes: giving back the blocks of a large file then
    // holds up this thread alone, not the system's file service that every program waits
    // on while it removes the file (Wine's, for one).
    const HANDLE h = CreateFileW(SystemName(name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        // From the end, a piece at a time: freeing the blocks of a large file at once
        // holds up the whole disk for a moment (its journal), and every program with it.
        // Only a text that has no other name: one that has (a hard link of the user's)
        // loses just this name.
        constexpr LONGLONG kStep = 32ll << 20;
        LARGE_INTEGER size;
        FILE_STANDARD_INFO info{};
        const bool onlyName =
            GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) && info.NumberOfLinks <= 1;
        if (onlyName && GetFileSizeEx(h, &size)) {
            for (LONGLONG end = (size.QuadPart - 1) / kStep * kStep; end > 0; end -= kStep) {
                LARGE_INTEGER at;
                at.QuadPart = end;
                if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) break;
            }
            LARGE_INTEGER start{};
            if (SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) SetEndOfFile(h);
        }
        // Removed as the handle closes: no second look (in a large folder, looking a
        // name up is what a small file's run costs most).
        if (CloseHandle(h)) return true;
    }
    return DeleteFileQuiet(name);
}

bool FileSetAttr(const std::wstring& name, std::uint32_t attributes) {
    return SetFileAttributesW(SystemName(name).c_str(), attributes) != 0;
}

std::uint32_t FileGetAttr(const std::wstring& name) { return GetFileAttributesW(SystemName(name).c_str()); }

bool FileGetAttrData(const std::wstring& name, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return GetFileAttributesExW(SystemName(name).c_str(), GetFileExInfoStandard, &data) != 0;
}

UniqueFile OpenFile(const std::wstring& name, unsigned long access, unsigned long share, unsigned long disposition,
                    unsigned long flags) {
    return UniqueFile(CreateFileW(SystemName(name).c_str(), access, share, nullptr, disposition, flags, nullptr));
}

UniqueFile SecondHandle(const UniqueFile& file) {
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), file.get(), GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
        RaiseLastIoError(ERROR_INVALID_HANDLE);
    return UniqueFile(own);
}

UniqueFind FindFirst(const std::wstring& folder, const std::wstring& pattern, WIN32_FIND_DATAW& entry,
                     bool foldersOnly) {
    return UniqueFind(FindFirstFileExW(SystemPattern(folder, pattern).c_str(), FindExInfoBasic, &entry,
                                       foldersOnly ? FindExSearchLimitToDirectories : FindExSearchNameMatch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH));
}

bool MoveToNew(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(SystemName(from).c_str(), SystemName(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool CopyToNew(const std::wstring& from, const std::wstring& to) {
    return CopyFileW(SystemName(from).c_str(), SystemName(to).c_str(), TRUE) != 0;
}

bool MakeFolder(const std::wstring& name) { return CreateDirectoryW(SystemName(name).c_str(), nullptr) != 0; }

bool RemoveFolder(const std::wstring& name) { return RemoveDirectoryW(SystemName(name).c_str()) != 0; }

std::uint64_t FileSizeOf(const std::wstring& name) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!FileGetAttrData(name, d)) return 0;
    return (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

namespace {
// Indexers and virus scanners open new files for a moment; give them about 300 ms.
void ShortPause(int) { Sleep(40); }
ReplaceRetryPause g_replacePause = ShortPause;
}  // namespace

ReplaceRetryPause SetReplaceRetryPause(ReplaceRetryPause pause) {
    return std::exchange(g_replacePause, pause ? pause : ShortPause);
}

void PauseBeforeRetry(int attempt) { g_replacePause(attempt); }

void ReplaceFileAtomic(const std::wstring& source, const std::wstring& target) {
    const std::wstring from = SystemName(source), to = SystemName(target);
    DWORD a = GetFileAttributesW(to.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) throw EInOutError(ERROR_ACCESS_DENIED);

    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
        const DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
        bool transient = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
        if (!transient || attempt == kReplaceAttempts) throw EInOutError(static_cast<int>(code));
        g_replacePause(attempt);
    }
}

LinkStep AfterLinkFailed(unsigned long code) {
    switch (code) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return LinkStep::Retry;
        // FAT and exFAT say the first, shares one of the next three; NTFS the last for a
        // file of 1024 names already.
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
        case ERROR_CALL_NOT_IMPLEMENTED:
        case ERROR_INVALID_PARAMETER:
        case ERROR_TOO_MANY_LINKS: return LinkStep::NoLinks;
        default: return LinkStep::Fail;
    }
}

bool MakeLink(const std::wstring& existing, const std::wstring& link) {
    const std::wstring from = SystemName(existing), to = SystemName(link);
    for (int attempt = 1;; ++attempt) {
        if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) return true;
        const DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
        switch (AfterLinkFailed(code)) {
            case LinkStep::NoLinks: return false;
            case LinkStep::Retry:
                if (attempt < kReplaceAttempts) {
                    g_replacePause(attempt);
                    continue;
                }
                [[fallthrough]];
            case LinkStep::Fail: throw EInOutError(static_cast<int>(code), existing);
        }
    }
}

bool SameFileName(const std::wstring& a, const std::wstring& b) {
    // Full paths: "a.txt" and ".\A.TXT" name one file.
    const std::wstring fa = FullName(a), fb = FullName(b);
    return CompareStringOrdinal(fa.c_str(), static_cast<int>(fa.size()), fb.c_str(), static_cast<int>(fb.size()),
                                TRUE) == CSTR_EQUAL;
}

std::wstring GetCurrentDir() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(n, L'\0');
    n = GetCurrentDirectoryW(n, dir.data());
    dir.resize(n);
    return dir;
}

void SetCurrentDir(const std::wstring& dir) {
    if (!SetCurrentDirectoryW(dir.c_str())) RaiseLastIoError(ERROR_PATH_NOT_FOUND);
}

std::wstring ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace plat
