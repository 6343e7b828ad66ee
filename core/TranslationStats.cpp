/*
 * Counts how far the translation of a doubled text file has got. StatsOf opens the file, reads its
 * head and picks a unit width; Count then reads every line, has ReadDoubledText group them into
 * units and sorts each pair into marked, untranslated or translated. A file that does not read as
 * doubled comes back with notDoubledAt set and zero counts, so Doubled() is to be asked before the
 * numbers are used.
 */
#include "core/TranslationStats.h"

#include <windows.h>

#include <string_view>

#include "core/DoubledText.h"
#include "core/MarkedText.h"
#include "platform/io/Encoding.h"
#include "platform/io/TextReader.h"

namespace vrnl {

namespace {

// A line of the file as a person reads it: a marked text in its units, bytes as UTF-8
// where they are valid UTF-8 and in the system's code page otherwise.
template <plat::CodeUnit U>
std::wstring Shown(std::basic_string_view<U> line, plat::ByteOrder order) {
    std::wstring text;
    if constexpr (sizeof(U) == 1) {
        if (!plat::FromCodePage(CP_UTF8, line, text, true)) plat::FromCodePage(CP_ACP, line, text);
    } else {
        for (U u : line) {
            const std::uint32_t c = plat::UnitIn<U>(order, static_cast<std::uint32_t>(u));
            if constexpr (sizeof(U) == 2) {
                text += static_cast<wchar_t>(c);
            } else if (c >= 0x10000 && c <= 0x10FFFF) {
                // A code point above the 16-bit range becomes a surrogate pair: 0x1F600 less
                // 0x10000 is 0xF600, whose upper bits 0x3D give 0xD83D and lower ten bits 0x200
                // give 0xDC00 + 0x200 = 0xDE00.
                text += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
                text += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                text += static_cast<wchar_t>(c);
            }
        }
    }
    return text;
}

template <plat::CodeUnit U>
TranslationStats Count(plat::UniqueFile file, const TextKind& kind, const TOptions& options, bool withLines,
                       const StopSignal& stop) {
    plat::BasicTextReader<U> in(plat::IoChecking::Checked, plat::kTextBufferSize / sizeof(U), kind.order);
    in.Attach(std::move(file), kind.mark.size());
    std::vector<std::basic_string<U>> text;
    // A stop is looked for now and then: a large file must not keep a closed window waiting.
    constexpr std::size_t kLinesBetweenLooks = 4096;
    do {
        if (text.size() % kLinesBetweenLooks == 0 && stop()) throw ERunCancelled();
        in.ReadLine(text.emplace_back());
    } while (!in.Eof());
    // The views point into the strings of `text`, so they are taken only once reading is over: a
    // growing vector moves its strings and would leave earlier views dangling.
    const std::vector<std::basic_string_view<U>> lines(text.begin(), text.end());
    std::vector<TextUnit> units;
    TranslationStats stats;
    if (const ReadingFault fault = ReadDoubledText(lines, DoubledRule<U>::Of(options, kind.order), units); fault.line) {
        stats.notDoubledAt = fault.line;
        return stats;
    }
    for (const TextUnit& u : units) {
        if (u.kind == UnitKind::Lone) continue;
        ++stats.pairs;
        const std::basic_string_view<U> original = lines[u.line].substr(1), translation = lines[u.line + 1];
        // The mark is tested first, so a marked pair counts as marked even if its translation
        // equals the original, and pairs stays the sum of the three counts.
        if (u.kind == UnitKind::MarkedPair) {
            ++stats.marked;
            if (withLines) stats.left.push_back({u.line, Shown(lines[u.line - 1], kind.order), true});
        } else if (translation == original) {
            ++stats.untranslated;
            if (withLines) stats.left.push_back({u.line + 2, Shown(original, kind.order), false});
        } else {
            ++stats.translated;
        }
    }
    return stats;
}

}  // namespace

unsigned TranslationStats::SharePercent() const {
    // Widened before multiplying, since a 32-bit size_t would overflow from 42,949,673 translated
    // pairs on. Rounding down keeps 199 of 200 at 99.
    return pairs == 0 ? 100 : static_cast<unsigned>(static_cast<std::uint64_t>(translated) * 100 / pairs);
}

// Sums the counts alone: notDoubledAt and left keep this object's values.
TranslationStats& TranslationStats::operator+=(const TranslationStats& other) {
    pairs += other.pairs;
    translated += other.translated;
    untranslated += other.untranslated;
    marked += other.marked;
    return *this;
}

TranslationStats StatsOf(const std::wstring& path, const TOptions& options, bool lines, const StopSignal& stop) {
    plat::UniqueFile file = plat::OpenForReading(path);
    const FileHead head = ReadHead(file);
    CheckWholeUnits(path, head);
    switch (head.kind->unit) {
        case 2: return Count<char16_t>(std::move(file), *head.kind, options, lines, stop);
        case 4: return Count<char32_t>(std::move(file), *head.kind, options, lines, stop);
        default: return Count<char>(std::move(file), *head.kind, options, lines, stop);
    }
}

std::wstring StatsText(const TranslationStats& s) {
    return L"пар " + std::to_wstring(s.pairs) + L", переведено " + std::to_wstring(s.translated) +
           L", не переведено " + std::to_wstring(s.untranslated) + L", помечено «#|» " + std::to_wstring(s.marked) +
           L" (" + std::to_wstring(s.SharePercent()) + L" %)";
}

}  // namespace vrnl
