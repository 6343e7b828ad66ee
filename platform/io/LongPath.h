#pragma once
// How a name is spelled for the system. The program keeps and shows names as a person
// writes them ("C:\Messages\a.txt"); every file call of platform/io turns such a name into
// the one spelling that names that very file (SystemName), so that no other code chooses
// a spelling. Two kinds of name need "\\?\": one with a component ending in a dot or a
// space (Linux tools and shares make them; the system would trim the end off and name
// another file), and one too long for some call to take (making a folder stops at 248
// characters, the others at 260).

#include <string>

namespace plat {

// Whether the name is given through "\\?\" (the very name, no length limit).
bool IsVerbatimName(const std::wstring& name);

// The full path of a name as it is written: relative names are taken from the current
// folder ("C:a" from the current folder of drive C:, "\a" from the root of the current
// drive), "/" is "\", and "." and ".." are read, but every other component stays as it is
// written, a dot or a space at its end included. A separator at the end stays. A "\\?\"
// name that has a plain spelling (a drive's or a share's) is given in it; any other
// "\\?\" name, a device name ("\\.\") and "" stay as they are.
std::wstring FullName(const std::wstring& name);

// "C:\A\B\" and "C:\A\B" name the same folder: FullName without the separator at the
// end, which only a root keeps. "" is the current folder.
std::wstring FullDirectory(const std::wstring& dir);

// The spelling a file call is given for `name`: "\\?\" and the full path where a component
// ends in a dot or a space or the full path is 248 characters or more (for a share,
// "\\?\UNC\server\share\..."); otherwise `name` as it is (its full path where `name`
// itself is that long). A "\\?\" or device name stays.
std::wstring SystemName(const std::wstring& name);

// The same for a search of `folder` for the names that `pattern` matches (wildcards
// allowed): the folder decides, with the pattern's length counted, and the pattern goes
// as it is ("*." is a wildcard, not a name whose dot is to be kept).
std::wstring SystemPattern(const std::wstring& folder, const std::wstring& pattern);

// The path without its "\\?\", as a person reads it (a name without a plain spelling
// stays as it is).
std::wstring Plain(const std::wstring& path);

}  // namespace plat
