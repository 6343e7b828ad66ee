#pragma once
// The PATHs of the command line made into the files a run takes, before anything is
// touched: a file as it is, a folder's files by the mask, a pattern's files.

#include <string>
#include <vector>

#include "console/Arguments.h"

namespace vrnl::console {

struct ResolvedPaths {
    // Full paths as the user wrote them (plat::FullName: a name ending in a dot or a
    // space is that very name), long names spelled out, in the order named; a file
    // named twice (another spelling, a folder and a pattern that both give it) is taken
    // once, where it came first.
    std::vector<std::wstring> files;
    // The folders named (full, long names), as their files were taken.
    std::vector<std::wstring> folders;
    // The first PATH, as given, that names nothing: no file or folder of that name,
    // no folder for the pattern, a pattern no file matches, or wildcards before the
    // last component; `why` says which it was, and `files` and `folders` are then empty.
    std::wstring nothing;
    std::wstring why;  // "" when each PATH names something
    bool NamesNothing() const { return !why.empty(); }
};

// Each PATH in turn: a name that exists as given (a file, or a folder whose files match
// `mask`, with `recursive` those of its subfolders too) is taken as it is, brackets
// and all; otherwise a name with "*" or "?" in its last component is a pattern, whose
// files are taken whatever the mask. Relative names are taken from the current
// directory. Stops at the first PATH that names nothing. Raises plat::EInOutError when
// a folder cannot be read.
ResolvedPaths ResolvePaths(const std::vector<std::wstring>& paths, const std::wstring& mask, bool recursive);

// What a run over the command line takes, or why it cannot start.
struct Targets {
    std::vector<std::wstring> files;    // as ResolvePaths gives them
    std::vector<std::wstring> folders;  // the folders named, as ResolvePaths gives them
    // --refresh: the new original file, or the folder of them, as a full path.
    std::wstring refreshNew;
    bool refreshNewIsFolder = false;
    // "" when the run can start; otherwise why not, for RefusalText, and the exit code.
    std::wstring error;
    int exitCode = kExitDone;
    bool Ok() const { return error.empty(); }
};

// The files of a Double or Refresh line (none for Stdin): refused with kExitRefused
// when a PATH (or NEW) names nothing, when no file is left to do, when a file NEW is
// given for anything but exactly one file, or when NEW is itself one of the files or
// one of the folders named; with kExitFailed when a folder cannot be read.
Targets ResolveTargets(const ConsoleArgs& args);

}  // namespace vrnl::console
