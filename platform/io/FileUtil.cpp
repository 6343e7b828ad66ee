#include "platform/io/FileUtil.h"

#include <windows.h>

#include <utility>

#include "platform/io/IoError.h"
#include "platform/io/Names.h"

namespace plat {

bool FileExists(const std::wstring& name) {
    DWORD a = GetFileAttributesW(name.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::wstring& name) {
    DWORD a = GetFileAttributesW(name.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DeleteFileQuiet(const std::wstring& name) { return DeleteFileW(name.c_str()) != 0; }

bool DeleteFileEmptied(const std::wstring& name) {
    // Emptied by this thread before it goes: giving back the blocks of a large file then
    // holds up this thread alone, not the system's file service that every program waits
    // on while it removes the file (Wine's, for one).
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        // From the end, a piece at a time: freeing the blocks of a large file at once
        // holds up the whole disk for a moment (its journal), and every program with it.
        constexpr LONGLONG kStep = 32ll << 20;
        LARGE_INTEGER size;
        if (GetFileSizeEx(h, &size)) {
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
    return SetFileAttributesW(name.c_str(), attributes) != 0;
}

std::uint32_t FileGetAttr(const std::wstring& name) { return GetFileAttributesW(name.c_str()); }

std::uint64_t FileSizeOf(const std::wstring& name) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &d)) return 0;
    return (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

namespace {
// Indexers and virus scanners open new files for a moment; give them about 300 ms.
constexpr int kReplaceAttempts = 8;
void PauseBeforeRetry(int) { Sleep(40); }
ReplaceRetryPause g_replacePause = PauseBeforeRetry;
}  // namespace

ReplaceRetryPause SetReplaceRetryPause(ReplaceRetryPause pause) {
    return std::exchange(g_replacePause, pause ? pause : PauseBeforeRetry);
}

void ReplaceFileAtomic(const std::wstring& source, const std::wstring& target) {
    DWORD a = GetFileAttributesW(target.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) throw EInOutError(ERROR_ACCESS_DENIED);

    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
        const DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
        bool transient = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
        if (!transient || attempt == kReplaceAttempts) throw EInOutError(static_cast<int>(code));
        g_replacePause(attempt);
    }
}

ReplaceStep AfterReplaceFailed(unsigned long code) {
    switch (code) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_UNABLE_TO_REMOVE_REPLACED:   // in use: both files keep their names
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT:  // with a backup name: both keep their names too
            return ReplaceStep::Retry;
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: return ReplaceStep::FinishByRename;
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
        case ERROR_CALL_NOT_IMPLEMENTED:
        case ERROR_INVALID_PARAMETER: return ReplaceStep::Rename;
        default: return ReplaceStep::Fail;
    }
}

void ReplaceFileKeepingIdentity(const std::wstring& replacement, const std::wstring& replaced,
                                const std::wstring& backup) {
    // Full paths: relative ones are refused by some systems (Wine gives 267). A backup
    // name of ours, so that the system makes no file of its own to keep the old one in.
    const std::wstring from = FullPathName(replacement), to = FullPathName(replaced), old = FullPathName(backup);
    for (int attempt = 1;; ++attempt) {
        if (ReplaceFileW(to.c_str(), from.c_str(), old.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return;
        const DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
        switch (AfterReplaceFailed(code)) {
            case ReplaceStep::Retry:
                if (attempt < kReplaceAttempts) {
                    g_replacePause(attempt);
                    continue;
                }
                throw EInOutError(static_cast<int>(code));
            case ReplaceStep::Fail: throw EInOutError(static_cast<int>(code));
            // The volume has no such replace (some network and older file systems): the
            // old text is copied to the backup first, then the rename puts the new one
            // in its place in one step.
            case ReplaceStep::Rename:
                if (!CopyFileW(to.c_str(), old.c_str(), FALSE)) RaiseLastIoError(ERROR_ACCESS_DENIED);
                return ReplaceFileAtomic(replacement, replaced);
            case ReplaceStep::FinishByRename:
                try {
                    return ReplaceFileAtomic(replacement, replaced);
                } catch (Exception& e) {
                    // Then the old file back under its name: nothing lost, nothing changed.
                    // Should even that fail, both texts stay where they are, and say so.
                    if (!MoveFileExW(old.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
                        e.AddDetail(L"Прежний текст файла: " + old + L", новый: " + from);
                    throw;
                }
        }
    }
}

std::wstring FullPathName(const std::wstring& name) {
    // The system would trim a trailing dot off the name, and so name another file.
    if (IsVerbatimName(name)) return name;
    DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0) return name;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
    full.resize(n);
    return full;
}

bool SameFileName(const std::wstring& a, const std::wstring& b) {
    // Full paths: "noext." and "noext" name one file, as do "a.txt" and ".\A.TXT".
    const std::wstring fa = FullPathName(a), fb = FullPathName(b);
    return CompareStringOrdinal(fa.c_str(), static_cast<int>(fa.size()), fb.c_str(), static_cast<int>(fb.size()),
                                TRUE) == CSTR_EQUAL;
}

std::wstring FullDirectory(const std::wstring& dir) {
    std::wstring full = FullPathName(dir);
    if (full.size() > 3 && full.back() == L'\\') full.pop_back();
    return full;
}

std::wstring JoinExact(const std::wstring& dir, const std::wstring& name) {
    if (name.empty() || (name.back() != L'.' && name.back() != L' ')) return Join(dir, name);
    return Verbatim(Join(FullDirectory(dir.empty() ? L"." : dir), name));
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
