#pragma once

#include <cstddef>
#include <string>

#include "platform/io/TextFile.h"

namespace vrnl {

// The sizes of the buffers DoubleFile reads and writes through. Tests make them small
// to reach every edge of them with short texts.
struct DoublingBuffers {
    std::size_t input = plat::kTextBufferSize;
    std::size_t output = plat::kTextBufferSize;
};

// Rewrites one text file so that every line is preceded by a commented copy of itself
// ("#" in front), except where SkipEmpty or SkipHashed say otherwise. The result
// replaces the file (ToSource) or goes to the sibling named with OutExt. `FileName` is
// resolved against the current directory; an empty name does nothing.
//
// The file keeps all of its old content or gets all of the new: the result is written
// to a temporary file beside it and put in place in one step. Every failure raises
// EInOutError; nothing is left open, and the temporary file is removed.
void DoubleFile(const std::wstring& FileName);
void DoubleFile(const std::wstring& FileName, const DoublingBuffers& buffers);

// The name of the sibling file: the extension of `fileName` changed to "." + ext.
std::wstring SiblingName(const std::wstring& fileName, const std::wstring& ext);

}  // namespace vrnl
