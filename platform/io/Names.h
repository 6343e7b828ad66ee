#pragma once
// Directory and file names as Windows compares and joins them, with no window in sight:
// the file-browser components and the batch run share these.

#include <string>

namespace plat {

// A name in capitals, as the file system compares names: without case, and the same
// case rules whatever the user's language (a Turkish "i" must not make two names of one
// file).
std::wstring CaseKey(const std::wstring& name);
// Ordinal comparison without regard to case.
bool LessNoCase(const std::wstring& a, const std::wstring& b);
// One character by the same rule.
wchar_t UpperChar(wchar_t c);

// `name` in `dir`: one backslash between them, none added to "" or to a root.
std::wstring Join(const std::wstring& dir, const std::wstring& name);
// Everything up to and including the last '\' or ':' ("" when there is none).
std::wstring ExtractFilePath(const std::wstring& name);
// What follows it: the name without its folder.
std::wstring ExtractFileName(const std::wstring& name);

// The last '.', '\' or ':' decides: a '.' and all after it is replaced by `ext`
// (which carries its own dot); otherwise `ext` is appended.
std::wstring ChangeFileExt(const std::wstring& name, const std::wstring& ext);

// The directory above `dir`, or "" at a root.
std::wstring ParentOf(const std::wstring& dir);

}  // namespace plat
