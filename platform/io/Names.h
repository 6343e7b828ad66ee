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
wchar_t UpperChar(wchar_t c);
std::wstring Upper(std::wstring s);

// "C:\A\B\" and "C:\A\B" name the same directory; only a root keeps its backslash.
std::wstring FullDirectory(const std::wstring& dir);
// `name` in `dir`: one backslash between them, none added to "" or to a root.
std::wstring Join(const std::wstring& dir, const std::wstring& name);
// The same for a name as a directory lists it: one that the system would trim (ending
// in a dot or a space, as Linux tools and shares make them) is given through "\\?\",
// in full, so that it names that very file and not the one without the dot.
std::wstring JoinExact(const std::wstring& dir, const std::wstring& name);
// A full path in the form that names it exactly and has no length limit ("\\?\").
std::wstring Verbatim(const std::wstring& full);
// The same only where the path is too long for some call to take as it is (making a
// folder stops at 248 characters, the others at 260); otherwise the path as it is.
std::wstring LongSafe(const std::wstring& full);
// The path without its "\\?\", as a person reads it.
std::wstring Plain(const std::wstring& path);
// The directory above `dir`, or "" at a root.
std::wstring ParentOf(const std::wstring& dir);

}  // namespace plat
