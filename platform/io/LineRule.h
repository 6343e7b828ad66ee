#pragma once
// The reading rules of a text of lines, written once: a line ends at CR LF or at a lone
// CR (a lone LF is a unit of the line); the unit 26 (Ctrl+Z) ends the text wherever it
// stands, and only more units 26 may follow it; a last line without a line end is still
// a line, and an empty text is one empty line. The reader (TextReader), the splitting of
// a whole text held in memory (the refresh's) and the end check of a stream all read
// lines by these functions.

#include <string_view>
#include <vector>

#include "platform/io/ByteScan.h"
#include "platform/io/TextFormat.h"

namespace plat {

// CR, LF and 26 as units of U in a byte order, as they lie in memory.
template <CodeUnit U>
struct LineUnits {
    explicit constexpr LineUnits(ByteOrder order)
        : cr(UnitIn<U>(order, 13)), lf(UnitIn<U>(order, 10)), endOfText(UnitIn<U>(order, 26)) {}
    U cr, lf, endOfText;
};

// The end of the text in [p, end): its first unit 26, or end.
template <CodeUnit U>
const U* TextEnd(const U* p, const U* end, const LineUnits<U>& units) {
    const U* eot = FindUnit<U>(const_cast<U*>(p), const_cast<U*>(end), units.endOfText);
    return eot ? eot : end;
}

// Whether [p, end) holds units 26 alone: all that may stand after a text's end.
template <CodeUnit U>
bool OnlyEndOfText(const U* p, const U* end, const LineUnits<U>& units) {
    for (; p < end; ++p)
        if (*p != units.endOfText) return false;
    return true;
}

// The line that starts at p, in [p, end): it ends at the first CR, or at end. `next` is
// where the line after it starts: past the CR and an LF right after it. A CR that is the
// last unit of [p, end) may have its LF in the units that come after end.
template <CodeUnit U>
struct LineBreak {
    const U* lineEnd;
    const U* next;
    bool atCr;  // the line ends at a CR
};

template <CodeUnit U>
LineBreak<U> FindLineBreak(const U* p, const U* end, const LineUnits<U>& units) {
    const U* cr = FindUnit<U>(const_cast<U*>(p), const_cast<U*>(end), units.cr);
    if (!cr) return {end, end, false};
    const U* next = cr + 1;
    if (next < end && *next == units.lf) ++next;
    return {cr, next, true};
}

// The lines of a whole text in [begin, end), into `lines` (cleared first). False when the
// text ends at a unit 26 that anything but more units 26 follows.
template <CodeUnit U>
bool SplitLines(const U* begin, const U* end, const LineUnits<U>& units,
                std::vector<std::basic_string_view<U>>& lines) {
    lines.clear();
    const U* textEnd = TextEnd(begin, end, units);
    if (!OnlyEndOfText(textEnd, end, units)) return false;
    // Lines of message files run to some tens of units.
    lines.reserve(static_cast<std::size_t>(textEnd - begin) / 32 + 16);
    const U* p = begin;
    do {
        const LineBreak<U> line = FindLineBreak(p, textEnd, units);
        lines.emplace_back(p, static_cast<std::size_t>(line.lineEnd - p));
        p = line.next;
    } while (p < textEnd);
    return true;
}

}  // namespace plat
