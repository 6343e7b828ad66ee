#pragma once
// How a file's text is read: as bytes, or, when it begins with a byte order mark, in the
// code units that mark announces. Every transform of a file reads and writes its text so.

#include <string>
#include <string_view>

#include "platform/io/TextFormat.h"
#include "platform/io/UniqueHandle.h"

namespace vrnl {

struct TextKind {
    std::string_view mark;  // the byte order mark ("" for bytes)
    unsigned unit;          // bytes in a code unit
    plat::ByteOrder order;
    const wchar_t* name;  // "UTF-16 LE", ...; "" for bytes
};

// A kind as a user names it: "без метки", "UTF-8 с меткой", "UTF-16 LE", ...; `name` is
// a TextKind's.
std::wstring KindShown(const wchar_t* name);

// The kind the first bytes of a file announce: UTF-32 LE, UTF-32 BE, UTF-8, UTF-16 LE,
// UTF-16 BE, tested in that order (the UTF-32 LE mark begins with UTF-16 LE's); bytes
// where they hold no mark.
const TextKind& KindOf(std::string_view head);

// An open file's kind, read from its first bytes, and its size; the file is left at an
// offset of no meaning (readers seek where they start). Raises EInOutError.
struct FileHead {
    const TextKind* kind;
    std::uint64_t size;
};
FileHead ReadHead(const plat::UniqueFile& file);

// Raises plat::Exception, naming the file (by its name alone: a run adds the full path on
// a line of its own), when its length after the mark is not a whole number of units: the
// rewrite would lose the last bytes.
void CheckWholeUnits(const std::wstring& name, const FileHead& head);

// The refusal of a file whose rewrite would lose part of it.
[[noreturn]] void RefuseFile(const std::wstring& name, const std::wstring& why);

// The text after a Ctrl+Z that other data follows: the reading rules would drop it.
extern const wchar_t* const kDataAfterTheEnd;

}  // namespace vrnl
