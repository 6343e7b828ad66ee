#pragma once
// The files a folder or a wildcard pattern gives, as a console program must find them
// itself on Windows: the shell passes "*.txt" as it was typed.

#include <string>
#include <vector>

namespace plat {

// Whether the last component of `name` holds "*" or "?" (the "?" of a "\\?\" prefix is
// no wildcard).
bool HasWildcards(const std::wstring& name);
// The same for the components before it: wildcards are taken in the last one only.
bool HasWildcardsInFolder(const std::wstring& name);

// The long form of an existing name: every short (8.3) component spelled out, so that
// two spellings of one file compare equal. The name as it is when the system cannot say.
std::wstring LongPathName(const std::wstring& name);

// The files of folder `dir` (relative or full) whose names match `mask` (patterns
// separated by ";", see MatchesMask), as full paths (FullName), sorted by name
// ordinally without case; with `recursive`, then the files of each subfolder in the
// same order, a folder's own files before those of its subfolders. Files only: no
// folder and no "." entry. Subfolders that are hidden or system folders (as the folder
// list leaves them out) or reparse points (a junction can lead back up the tree) are
// not entered. Raises EInOutError when a folder cannot be read (code 3 when `dir` is
// not there), with that folder among its details.
std::vector<std::wstring> FindFiles(const std::wstring& dir, const std::wstring& mask, bool recursive);

// The files that `pattern` matches in its folder (wildcards in the last component; the
// folder relative to the current directory, or full), as FindFiles gives them; the
// long (not the 8.3) names decide. Raises EInOutError as FindFiles does.
std::vector<std::wstring> ExpandWildcards(const std::wstring& pattern);

}  // namespace plat
