/*
 * Sorts a text by reading as little of it as will decide. LookAtText reads one block, takes the
 * encoding from it and calls Look for the unit size; FromFirstBlock then rules out what is no text
 * or has only LF line ends. What is left goes through DoubledCheck line by line, in memory by
 * InBlock when the block holds the whole file, otherwise from the file by ByLines. Both leave at
 * the first line that settles it as an original, and otherwise end in FoundBy.
 */
#include "core/TextLook.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "core/DoubledText.h"
#include "platform/io/ByteScan.h"
#include "platform/io/IoError.h"
#include "platform/io/LineRule.h"
#include "platform/io/TextReader.h"

namespace vrnl {

namespace {

// In bytes, not units. A file of exactly this size still counts as held whole.
constexpr std::size_t kFirstBlock = 64 * 1024;

// What the first block alone tells, in units of U after the mark.
template <plat::CodeUnit U>
FoundText FromFirstBlock(const char* bytes, std::size_t size, const TextKind& kind) {
    U* begin = reinterpret_cast<U*>(const_cast<char*>(bytes));
    U* end = begin + size / sizeof(U);
    // A NUL tells against the file only where there is no mark. This goes before the line end
    // test, so a file with both NULs and bare LFs is NotText.
    if (kind.mark.empty() && plat::FindUnit<U>(begin, end, U(0))) return FoundText::NotText;
    // One CR anywhere in the block is enough to pass, and so is a block with no line end at all:
    // "a LF b LF" is OneLine, "a CR LF b LF" is not.
    if (!plat::FindUnit<U>(begin, end, plat::UnitIn<U>(kind.order, 13)) &&
        plat::FindUnit<U>(begin, end, plat::UnitIn<U>(kind.order, 10)))
        return FoundText::OneLine;
    return FoundText::Original;
}

template <plat::CodeUnit U>
FoundText FoundBy(const DoubledCheck<U>& check, const TextKind& kind, std::uint64_t size) {
    // The verdict is given the text's length in units without its mark: a UTF-16 file of 10 bytes
    // with its 2-byte mark has (10 - 2) / 2 = 4.
    switch (check.Verdict((size - kind.mark.size()) / sizeof(U))) {
        case TextVerdict::Doubled: return FoundText::Doubled;
        case TextVerdict::SameWhenDoubled: return FoundText::SameWhenDoubled;
        case TextVerdict::Original: break;
    }
    return FoundText::Original;
}

// The lines read until the rule decides: a line decided by its first units is not read on.
template <plat::CodeUnit U>
FoundText ByLines(plat::UniqueFile file, const TextKind& kind, std::uint64_t size, const TOptions& options) {
    plat::BasicTextReader<U> in(plat::IoChecking::Checked, kFirstBlock / sizeof(U), kind.order);
    in.Attach(std::move(file), kind.mark.size());
    DoubledCheck<U> check(DoubledRule<U>::Of(options, kind.order));
    do {
        check.Begin();
        bool done = false;
        do {
            check.Piece(in.ReadLinePiece(done));
            // Leaves in the middle of a line, so a very long line need not be read to its end once
            // its head has settled the matter.
            if (check.HeadKnown() && check.LineEndsEveryReading()) return FoundText::Original;
        } while (!done);
        check.End();
        if (check.Decided()) return FoundText::Original;
    } while (!in.Eof());
    return FoundBy(check, kind, size);
}

// The same for a text that the first block holds whole (most message files), by the same
// reading rules, without reading it again.
template <plat::CodeUnit U>
FoundText InBlock(const U* begin, const U* end, const TextKind& kind, std::uint64_t size, const TOptions& options) {
    const plat::LineUnits<U> units(kind.order);
    const U* textEnd = plat::TextEnd(begin, end, units);
    DoubledCheck<U> check(DoubledRule<U>::Of(options, kind.order));
    const U* p = begin;
    // The test comes after the body, as in ByLines, so an empty text is checked as one empty line
    // in both.
    do {
        const plat::LineBreak<U> line = plat::FindLineBreak(p, textEnd, units);
        check.Begin();
        check.Piece(std::basic_string_view<U>(p, static_cast<std::size_t>(line.lineEnd - p)));
        check.End();
        if (check.Decided()) return FoundText::Original;
        p = line.next;
    } while (p < textEnd);
    return FoundBy(check, kind, size);
}

template <plat::CodeUnit U>
FoundText Look(plat::UniqueFile file, const char* block, std::size_t got, const TextKind& kind, std::uint64_t size,
               const TOptions& options) {
    const std::size_t mark = kind.mark.size();
    // A full block with a 2-byte mark gives (65536 - 2) / 2 = 32767 units.
    const std::size_t units = (got - mark) / sizeof(U);
    const FoundText first = FromFirstBlock<U>(block + mark, units * sizeof(U), kind);
    if (first != FoundText::Original) return first;
    // Compared with the file's full size, mark included on both sides. On this path and the one
    // above, the handle is closed on return without another read.
    if (got == size) {
        const U* begin = reinterpret_cast<const U*>(block + mark);
        return InBlock<U>(begin, begin + units, kind, size, options);
    }
    return ByLines<U>(std::move(file), kind, size, options);
}

}  // namespace

TextLook LookAtText(plat::UniqueFile file, const TOptions& options) {
    // A thread looks at many files in turn: its block is made once (fresh pages cost more
    // than a small file's whole look).
    thread_local const std::unique_ptr<char[]> block(new char[kFirstBlock]);
    DWORD got = 0;
    if (!ReadFile(file.get(), block.get(), kFirstBlock, &got, nullptr)) plat::RaiseLastIoError(ERROR_READ_FAULT);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) plat::RaiseLastIoError(ERROR_READ_FAULT);
    const TextKind& kind = KindOf(std::string_view(block.get(), got));
    const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
    // Stays Original unless the switch below sets it. A UTF-16 file of 7 bytes with its mark has
    // (7 - 2) % 2 = 1 and returns here undecided.
    TextLook look{&kind};
    // A rewrite that would lose the last bytes is refused by the run, with its reason.
    if ((bytes - kind.mark.size()) % kind.unit != 0 || got < kind.mark.size()) return look;
    switch (kind.unit) {
        case 2: look.found = Look<char16_t>(std::move(file), block.get(), got, kind, bytes, options); break;
        case 4: look.found = Look<char32_t>(std::move(file), block.get(), got, kind, bytes, options); break;
        default: look.found = Look<char>(std::move(file), block.get(), got, kind, bytes, options); break;
    }
    return look;
}

const wchar_t* FoundWords(FoundText found) {
    switch (found) {
        case FoundText::Doubled: return L"уже продублирован";
        case FoundText::SameWhenDoubled: return L"дублировать в нём нечего";
        case FoundText::OneLine: return L"строки в нём кончаются одним LF, и он прочитался бы как одна строка";
        case FoundText::NotText: return L"это не текст: в нём есть нулевые байты (может быть, это UTF-16 без метки)";
        // The only kind without words: it falls out to the empty string, which callers can take as
        // nothing to report.
        case FoundText::Original: break;
    }
    return L"";
}

FoundText LookAtFile(const std::wstring& path, const TOptions& options) {
    try {
        // The handle is a temporary moved into LookAtText, so the file is closed again by the time
        // the result is returned.
        return LookAtText(plat::OpenForReading(path), options).found;
    } catch (const plat::Exception&) {
        return FoundText::Original;
    }
}

}  // namespace vrnl
