#pragma once
// The names of the program's temporary files: "vrnl.tmp", then "vrnl1.tmp", "vrnl2.tmp",
// ... where a name is taken.

#include <string>

#include "platform/io/TempFile.h"

namespace vrnl {

// The n-th name a temporary file of ours tries.
std::wstring TempNameFor(int n);
// Whether `name` (without a folder) is one of those, in any case: "vrnl.tmp", "VRNL12.TMP";
// not "vrnl01.tmp".
bool IsTempName(const std::wstring& name);
// Those names in `dir` (a directory part with its trailing separator, or "" for the
// current directory), in turn.
plat::TempFile::NameSource TempNamesIn(std::wstring dir);

}  // namespace vrnl
