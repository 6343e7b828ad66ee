#pragma once
// The line-doubling transform: every line is preceded by a commented copy of itself ("#"
// in front), except where SkipEmpty or SkipHashed say otherwise. A file that begins
// with a byte order mark is doubled in its own code units, and the result begins with
// the same mark; every other file is bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Composed.h"
#include "core/MarkedText.h"
#include "core/Options.h"
#include "platform/io/TempFile.h"
#include "platform/io/TextFormat.h"
#include "platform/io/TextWriter.h"
#include "platform/io/UniqueHandle.h"

namespace vrnl {

// The sizes of the buffers the transform reads and writes through. Tests make them small
// to reach every edge of them with short texts.
struct DoublingBuffers {
    std::size_t input = plat::kTextBufferSize;
    std::size_t output = plat::kTextBufferSize;
};

// Doubles the text of `file` (of `head`, read from it), after its mark, into `out`, which
// gets the mark first, and counts its lines and the copies they got. Raises
// plat::Exception, having written what it had, when the text ends at a Ctrl+Z that other
// data follows (the rewrite would lose that data): `name` names the file in the message.
// Every failure of the reading raises EInOutError, a stop ERunCancelled.
DoublingCounts DoubleText(const std::wstring& name, plat::UniqueFile file, const FileHead& head,
                          const TOptions& options, plat::TextWriter& out, std::size_t inputBuffer,
                          const FileControl& control);

// The same from byte `offset` on, the start of a line past the mark, with no mark
// written: the rest of a text whose first lines were doubled otherwise.
DoublingCounts DoubleTextFrom(const std::wstring& name, plat::UniqueFile file, const TextKind& kind,
                              std::uint64_t offset, const TOptions& options, plat::TextWriter& out,
                              std::size_t inputBuffer, const FileControl& control);

// Reads `source` and writes its doubled text, flushed and closed, to a temporary file
// under a name from `tempNames` (on the target's volume, so that putting it in place is a
// rename), touching nothing else; nothing for an empty name. `target` is where PutInPlace
// puts it, and `rewritesSource` whether that is the source itself. A file whose rewrite
// would lose part of it (data after the Ctrl+Z that ends its text, or a marked file that
// is not a whole number of code units) is refused with plat::Exception, naming the file
// and why; every other failure raises EInOutError. Nothing is left open, and on a failure
// the temporary file is removed. Without `tempNames` (a dry run) the text is composed
// into no file: what the doubling counted, and nothing to put in place.
std::unique_ptr<ComposedText> ComposeDoubled(const std::wstring& source, const std::wstring& target,
                                             bool rewritesSource, const TOptions& options,
                                             plat::TempFile::NameSource tempNames, const DoublingBuffers& buffers,
                                             const FileControl& control);

// The name of the sibling file: the extension of `fileName` changed to "." + ext. A new
// name is the one Windows gives a file made by it: with no extension, the dot it would
// end in is no part of it ("readme.txt" gives "readme", "noext" itself).
std::wstring SiblingName(const std::wstring& fileName, const std::wstring& ext);

}  // namespace vrnl
