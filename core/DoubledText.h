#pragma once
// How a doubled text reads, and the one rule that tells a text that is doubled already
// (a run leaves it as it is) from one that is not.
//
// A doubled text reads as units, in order: pairs, lone lines and review marks.
//  - A pair is a copy, "#" followed by a line the options copy, and then any line: its
//    translation (the line itself while nobody has translated it).
//  - A lone line is one the options do not copy (empty with SkipEmpty, "#"-led with
//    SkipHashed), as doubling leaves it.
//  - A review mark, "#| " and the line a translation was made from, stands just above the
//    copy of its pair.
// A text is doubled when some reading accounts for every one of its lines with at least
// one pair. A line may fit several units ("#comment" with SkipHashed is a lone line or the
// copy of a pair): the reading that accounts for every line wins, so "#comment", "#Open",
// "Open" is a lone line and a pair. A line the options would copy that no reading makes
// the second line of a pair makes the text an original. A text whose doubling is itself
// (lone lines alone, each ended by CR LF) has nothing to be done to it either.
//
// Written once over the code unit U; a line is looked at by its first three units only,
// so lines of any length are read in bounded memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CopyRule.h"
#include "core/Options.h"
#include "platform/io/TextFormat.h"

namespace vrnl {

// What a line can be in a doubled text, by its first units. It can be several at once,
// and any line can be a translation.
struct LineRoles {
    bool mark;  // "#| ": a review mark
    bool copy;  // "#" + a line the options copy: the copy that starts a pair
    bool lone;  // a line the options do not copy
};

template <plat::CodeUnit U>
struct DoubledRule {
    CopyRule<U> copy;
    U bar, space;  // of the mark "#| ", as they lie in memory

    static DoubledRule Of(const TOptions& options, plat::ByteOrder order) {
        return {CopyRule<U>::Of(options, order), plat::UnitIn<U>(order, '|'), plat::UnitIn<U>(order, ' ')};
    }
    // `head`: the line's first three units, or the whole line where it is shorter.
    LineRoles RolesOf(std::basic_string_view<U> head) const {
        const bool hashed = !head.empty() && head[0] == copy.hash;
        return {hashed && head.size() >= 3 && head[1] == bar && head[2] == space,
                hashed && copy.WantsCopy(head.substr(1)), !copy.WantsCopy(head)};
    }
};

// Every reading of a text at once, fed its lines in order: the states its readings can be
// in after the lines so far (at a unit's start, after a mark, after a copy), each with
// whether it has read a pair. A reading that no line can continue is dropped.
class DoubledReadings {
public:
    void Line(LineRoles roles) {
        unsigned next = 0;
        for (unsigned paired = 0; paired < 2; ++paired) {
            if (Has(kStart, paired)) {
                if (roles.mark) next |= Bit(kAfterMark, paired);
                if (roles.copy) next |= Bit(kAfterCopy, paired);
                if (roles.lone) next |= Bit(kStart, paired);
            }
            if (Has(kAfterMark, paired) && roles.copy) next |= Bit(kAfterCopy, paired);
            if (Has(kAfterCopy, paired)) next |= Bit(kStart, 1);  // its translation
        }
        states_ = next;
    }
    // No reading accounts for the lines so far: nothing more can make the text doubled.
    bool None() const { return states_ == 0; }
    // Every line so far accounted for, by a reading with a pair.
    bool DoubledSoFar() const { return Has(kStart, 1); }
    // By any reading (a text of lone lines alone).
    bool ReadSoFar() const { return Has(kStart, 0) || Has(kStart, 1); }

private:
    enum State : unsigned { kStart, kAfterMark, kAfterCopy };
    static constexpr unsigned Bit(State s, unsigned paired) { return 1u << (2 * s + paired); }
    bool Has(State s, unsigned paired) const { return (states_ & Bit(s, paired)) != 0; }

    unsigned states_ = Bit(kStart, 0);
};

// What a text is, by the rule above.
enum class TextVerdict {
    Original,         // to be doubled
    Doubled,          // reads as a doubled text
    SameWhenDoubled,  // lone lines alone, each ended by CR LF: its doubling is itself
};

// The rule, fed a text's lines in order (a long line in pieces), as it is read.
template <plat::CodeUnit U>
class DoubledCheck {
public:
    explicit DoubledCheck(const DoubledRule<U>& rule) : rule_(rule) {}

    void Begin() {
        headSize_ = 0;
        lineUnits_ = 0;
    }
    void Piece(std::basic_string_view<U> piece) {
        for (std::size_t i = 0; headSize_ < 3 && i < piece.size(); ++i) head_[headSize_++] = piece[i];
        lineUnits_ += piece.size();
    }
    // The line's first units are in: what it can be is known before the rest is read.
    bool HeadKnown() const { return headSize_ == 3; }
    // The line in hand, whatever follows in it, leaves no reading: the text is an original.
    bool LineEndsEveryReading() const {
        DoubledReadings after = readings_;
        after.Line(Roles());
        return after.None();
    }
    void End() {
        const LineRoles roles = Roles();
        readings_.Line(roles);
        ++lines_;
        units_ += lineUnits_;
        copies_ += roles.lone ? 0 : 1;
    }
    // Nothing more can make the text doubled: the rest need not be read.
    bool Decided() const { return readings_.None(); }

    // Once every line has been fed: what the text is. `textUnits`, the units of the text
    // after its mark, tell whether each line was ended by CR LF and nothing followed.
    TextVerdict Verdict(std::uint64_t textUnits) const {
        if (readings_.DoubledSoFar()) return TextVerdict::Doubled;
        if (copies_ == 0 && units_ + 2 * lines_ == textUnits) return TextVerdict::SameWhenDoubled;
        return TextVerdict::Original;
    }

private:
    LineRoles Roles() const { return rule_.RolesOf(std::basic_string_view<U>(head_, headSize_)); }

    DoubledRule<U> rule_;
    DoubledReadings readings_;
    U head_[3];
    std::size_t headSize_ = 0;
    std::uint64_t lineUnits_ = 0;
    std::uint64_t lines_ = 0, units_ = 0, copies_ = 0;
};

// The reading of a doubled text that a refresh takes, unit by unit.
enum class UnitKind : unsigned char { Lone, Pair, MarkedPair };
struct TextUnit {
    std::uint32_t line;  // the copy's line (0-based), or the lone line itself
    UnitKind kind;
};

// Where a text does not read as a doubled one: the first line no reading accounts for
// (1-based; 0: it reads). A mark is also the copy of a pair ("| " and the rest is a line
// the options copy), so a mark with no pair under it is such a line too.
struct ReadingFault {
    std::size_t line = 0;
};

// Reads `lines` into units by the rule above (a text of lone lines alone reads too, with
// no pair). Where several readings account for every line, at each unit's start: a mark
// over its pair, then a pair whose translation is a line the options copy (a translation
// is text), then a lone line, then any pair. Otherwise the first line no reading goes
// past, with `out` empty.
template <plat::CodeUnit U>
ReadingFault ReadDoubledText(const std::vector<std::basic_string_view<U>>& lines, const DoubledRule<U>& rule,
                             std::vector<TextUnit>& out) {
    out.clear();
    const std::size_t n = lines.size();
    std::vector<LineRoles> roles(n);
    DoubledReadings readings;
    for (std::size_t i = 0; i < n; ++i) {
        roles[i] = rule.RolesOf(lines[i].substr(0, 3));
        readings.Line(roles[i]);
        if (readings.None()) return {i + 1};
    }
    if (!readings.ReadSoFar()) return {n};
    // From the end: whether the lines from i on read as whole units.
    std::vector<bool> reads(n + 3, false);
    reads[n] = true;
    for (std::size_t i = n; i-- > 0;) {
        const LineRoles& r = roles[i];
        reads[i] = (r.mark && i + 1 < n && roles[i + 1].copy && i + 2 < n && reads[i + 3]) ||
                   (r.copy && i + 1 < n && reads[i + 2]) || (r.lone && reads[i + 1]);
    }
    for (std::size_t i = 0; i < n;) {
        const LineRoles& r = roles[i];
        const auto at = static_cast<std::uint32_t>(i);
        const bool pair = r.copy && i + 1 < n && reads[i + 2];
        if (r.mark && i + 2 < n && roles[i + 1].copy && reads[i + 3]) {
            out.push_back({at + 1, UnitKind::MarkedPair});
            i += 3;
        } else if (pair && !roles[i + 1].lone) {
            out.push_back({at, UnitKind::Pair});
            i += 2;
        } else if (r.lone && reads[i + 1]) {
            out.push_back({at, UnitKind::Lone});
            i += 1;
        } else {
            // Only a pair can go on from here (the lines read as a whole).
            out.push_back({at, UnitKind::Pair});
            i += 2;
        }
    }
    return {};
}

}  // namespace vrnl
