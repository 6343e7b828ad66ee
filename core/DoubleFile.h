#pragma once

#include <string>

namespace vrnl {

// Rewrites one text file so that every line is preceded by a commented copy of itself
// ("#" in front), except where SkipEmpty or SkipHashed say otherwise. The result
// replaces the file (ToSource) or goes to the sibling named with OutExt. `FileName` is
// resolved against the current directory; an empty name does nothing.
//
// The file keeps all of its old content or gets all of the new: the result is written
// to a temporary file beside it and put in place in one step. Every failure raises
// EInOutError; nothing is left open, and the temporary file is removed.
void DoubleFile(const std::wstring& FileName);

// The name of the sibling file: the extension of `fileName` changed to "." + ext.
std::wstring SiblingName(const std::wstring& fileName, const std::wstring& ext);

}  // namespace vrnl
