#pragma once
// A look at a file before a run: whether it is an original to double, doubled already
// (a translation a translator works in), or no text for doubling at all. It reads only as
// far as decides: an original most often decides within its first lines.

#include <string>

#include "core/MarkedText.h"
#include "core/Options.h"
#include "platform/io/UniqueHandle.h"

namespace vrnl {

enum class FoundText {
    Original,         // to be doubled
    Doubled,          // it reads as a doubled text (DoubledText.h)
    SameWhenDoubled,  // its doubling is itself: nothing to do
    OneLine,          // its lines end in LF alone: it would read as one line
    NotText,          // NUL bytes and no mark: not text (UTF-16 without its mark, a program)
};

struct TextLook {
    const TextKind* kind;
    FoundText found = FoundText::Original;
};

// Looks at the text of `file`, open for reading at its start, under `options`; the file
// is closed. Line ends and NUL bytes are looked for in its first 64 KiB: LF and no CR
// there is a text of LF line ends. A file whose rewrite would be refused (a marked file of
// no whole number of units) is an Original: the run says why. Raises EInOutError.
TextLook LookAtText(plat::UniqueFile file, const TOptions& options);

// The same for the file named `path`; where it cannot be read, an Original (the run then
// says why).
FoundText LookAtFile(const std::wstring& path, const TOptions& options);

// What was found, in a few words for a message ("уже продублирован"); "" for an original.
const wchar_t* FoundWords(FoundText found);

}  // namespace vrnl
