#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/io/TextFile.h"

namespace vrnl {

// The sizes of the buffers DoubleFile reads and writes through. Tests make them small
// to reach every edge of them with short texts.
struct DoublingBuffers {
    std::size_t input = plat::kTextBufferSize;
    std::size_t output = plat::kTextBufferSize;
};

// How a file's text is read: as bytes, or, when it begins with a byte order mark, in
// the code units that mark announces.
enum class TextEncoding { Bytes, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };
// The encoding the first bytes of a file announce (Bytes when they hold no mark).
TextEncoding MarkedEncoding(std::string_view firstBytes);

// Rewrites one text file so that every line is preceded by a commented copy of itself
// ("#" in front), except where SkipEmpty or SkipHashed say otherwise. The result
// replaces the file (ToSource) or goes to the sibling named with OutExt. `FileName` is
// resolved against the current directory; an empty name does nothing.
//
// A file that begins with a byte order mark is doubled in its own code units, and the
// result begins with the same mark; every other file is bytes.
//
// The file keeps all of its old content or gets all of the new: the result is written
// to a temporary file beside it and put in place in one step. Every failure raises
// EInOutError; a file whose rewrite would lose part of it (data after the Ctrl+Z that
// ends its text, or a marked file that is not a whole number of code units) is not
// touched and raises plat::Exception, naming the file and why. Nothing is left open,
// and the temporary file is removed.
void DoubleFile(const std::wstring& FileName);
void DoubleFile(const std::wstring& FileName, const DoublingBuffers& buffers);

// The name of the sibling file: the extension of `fileName` changed to "." + ext.
std::wstring SiblingName(const std::wstring& fileName, const std::wstring& ext);

}  // namespace vrnl
