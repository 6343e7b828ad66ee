#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Options.h"
#include "core/TempNames.h"
#include "platform/io/TextReader.h"

namespace vrnl {

// The sizes of the buffers DoubleFile reads and writes through. Tests make them small
// to reach every edge of them with short texts.
struct DoublingBuffers {
    std::size_t input = plat::kTextBufferSize;
    std::size_t output = plat::kTextBufferSize;
};

class KeptOriginals;

// What a run gives each file: a request to stop, looked at between the buffers and
// before the result is put in place; where to tell how many bytes of the file have been
// read; and where the run keeps the old texts it replaces (none: they are given up).
struct DoublingControl {
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(std::uint64_t bytesRead)> progress;
    KeptOriginals* keep = nullptr;
};

// Raised by DoubleFile when the run was asked to stop: the file is as it was.
class ERunCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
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
// to a temporary file beside it (in place, in the run's folder of kept texts, when the
// run keeps them) and put in place in one step. What it replaces is kept there when the control says
// so; otherwise the old text is given up. Every failure raises
// EInOutError; a file whose rewrite would lose part of it (data after the Ctrl+Z that
// ends its text, or a marked file that is not a whole number of code units) is not
// touched and raises plat::Exception, naming the file and why. Nothing is left open,
// and the temporary file is removed.
void DoubleFile(const std::wstring& FileName);
void DoubleFile(const std::wstring& FileName, const DoublingBuffers& buffers);
// The same with options of the caller's (a run's own copy) instead of Options.
void DoubleFile(const std::wstring& FileName, const TOptions& options, const DoublingBuffers& buffers,
                const DoublingControl& control);

// DoubleFile in two halves, so that a run can compose the next files while it puts
// one in place. The first reads the file and writes its result, flushed and closed, to
// a temporary file, and touches nothing else (nothing for an empty name); the second
// puts that result in place, or raises ERunCancelled, with nothing changed, when the
// run has been asked to stop. A result never put in place goes with its temporary file.
struct DoubledText {
    std::wstring source;
    std::wstring target;  // the source itself, or its sibling
    bool inPlace = false;
    std::optional<plat::TempFile> tmp;
};
std::unique_ptr<DoubledText> ComposeDoubled(const std::wstring& FileName, const TOptions& options,
                                            const DoublingBuffers& buffers, const DoublingControl& control);
void PutInPlace(DoubledText& doubled, const DoublingControl& control);

// The name of the sibling file: the extension of `fileName` changed to "." + ext.
std::wstring SiblingName(const std::wstring& fileName, const std::wstring& ext);

}  // namespace vrnl
