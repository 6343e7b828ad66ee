#pragma once
// File routines on the wide Win32 API. Names are wide strings, so any name Windows
// can show works whatever the system code page. Each takes a name as the program keeps
// it and gives the system its SystemName (see LongPath.h).

#include <cstdint>
#include <string>

#include "platform/io/LongPath.h"
#include "platform/io/UniqueHandle.h"

namespace plat {

// True for an existing file; a directory of that name does not count.
bool FileExists(const std::wstring& name);
// In bytes; 0 also when the name does not exist.
std::uint64_t FileSizeOf(const std::wstring& name);
bool DirectoryExists(const std::wstring& name);

// Unchecked by design: the result says whether it worked, nothing is raised.
bool DeleteFileQuiet(const std::wstring& name);
// The same for a file of ours whose content is given up: emptied first, then removed;
// a file that has other names (hard links) loses this one only.
bool DeleteFileEmptied(const std::wstring& name);
bool FileSetAttr(const std::wstring& name, std::uint32_t attributes);
// INVALID_FILE_ATTRIBUTES when the name does not exist.
std::uint32_t FileGetAttr(const std::wstring& name);
// Its attributes, times and size; false when the name does not exist.
bool FileGetAttrData(const std::wstring& name, WIN32_FILE_ATTRIBUTE_DATA& data);

// CreateFileW; an owner of nothing when it failed, the system's code left for GetLastError.
UniqueFile OpenFile(const std::wstring& name, unsigned long access, unsigned long share, unsigned long disposition,
                    unsigned long flags = 0);
// A second owner of the open file `file` (DuplicateHandle), which shares its position.
// Raises EInOutError.
UniqueFile SecondHandle(const UniqueFile& file);
// The first entry of `folder` that `pattern` (a name, wildcards allowed) matches, by
// FindFirstFileExW (the basic information, fetched in large pieces); with `foldersOnly`,
// the system may leave files out (see SystemPattern). An owner of nothing when there is
// none, the code left for GetLastError.
UniqueFind FindFirst(const std::wstring& folder, const std::wstring& pattern, WIN32_FIND_DATAW& entry,
                     bool foldersOnly = false);
// Gives the file `from` the name `to`, which must be free; written through. False, with
// the code left for GetLastError, where it failed.
bool MoveToNew(const std::wstring& from, const std::wstring& to);
// A copy of `from` under the name `to`, which must be free. False as MoveToNew.
bool CopyToNew(const std::wstring& from, const std::wstring& to);
// CreateDirectoryW and RemoveDirectoryW (which removes only an empty folder). False as MoveToNew.
bool MakeFolder(const std::wstring& name);
bool RemoveFolder(const std::wstring& name);

// Replaces `target` with `source` in one step (a rename on the same volume), so a
// reader sees either the old file or the new one. A read-only target is refused with
// code 5, as Windows does; a target that another program holds for a moment is tried
// again for a short while. Raises EInOutError with the system's code.
void ReplaceFileAtomic(const std::wstring& source, const std::wstring& target);
// Gives the file `existing` the second name `link` (a hard link: the same file, on the
// same volume), trying again for a short while where another program holds it for a
// moment. False, with nothing changed, where the volume has no hard links (FAT, exFAT,
// some shares); raises EInOutError, naming `existing`, for any other failure (code 183
// when `link` names a file already).
bool MakeLink(const std::wstring& existing, const std::wstring& link);

// What to do after a hard link failed with `code`.
enum class LinkStep {
    Retry,    // another program may let go of the file soon
    NoLinks,  // the volume has none: do without
    Fail,
};
LinkStep AfterLinkFailed(unsigned long code);

// What ReplaceFileAtomic and MakeLink do between two attempts (`attempt` is the one that failed):
// a short pause. Tests put their own here to act at that moment; returns the one before.
using ReplaceRetryPause = void (*)(int attempt);
ReplaceRetryPause SetReplaceRetryPause(ReplaceRetryPause pause);
// How many attempts a file that another program holds gets (about 300 ms of them), and
// the pause after attempt `attempt` failed.
inline constexpr int kReplaceAttempts = 8;
void PauseBeforeRetry(int attempt);

// Whether two names name the same file: their full paths (FullName) compared as Windows
// compares names (ordinal, without case).
bool SameFileName(const std::wstring& a, const std::wstring& b);

std::wstring GetCurrentDir();
// Raises EInOutError when the directory cannot be made current.
void SetCurrentDir(const std::wstring& dir);

// Full path of the running program.
std::wstring ExecutablePath();

}  // namespace plat
