#pragma once
// What the refresh reads a doubled file by: DoubleFile's copy rule on the units given,
// the shapes of a doubled file, and its units by where they stand.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Refresh.h"

namespace vrnl::refresh {

template <class U>
using View = std::basic_string_view<U>;

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

template <class U>
struct Rules {
    bool skipEmpty;
    bool skipHashed;
    RefreshUnits<U> units;

    // A line's emptiness counts up to its first NUL: a NUL-led line is empty and never
    // "begins with #".
    bool WantsCopy(View<U> line) const {
        const bool empty = line.empty() || line[0] == U(0);
        if (empty) return !skipEmpty;
        return !(skipHashed && line[0] == units.hash);
    }
    bool IsMark(View<U> line) const {
        return line.size() >= 3 && line[0] == units.hash && line[1] == units.bar && line[2] == units.space;
    }
    // Its copy would begin "#| " and read as a mark.
    bool CopyWouldMark(View<U> line) const {
        return line.size() >= 2 && line[0] == units.bar && line[1] == units.space;
    }
};

// A unit of the old file by where it is: the line of its copy, or the lone line itself.
// Its texts are views of the doubled lines, so that a unit costs no more than this.
enum class UnitKind : unsigned char { Lone, Pair, MarkedPair };
struct OldUnit {
    std::uint32_t line;
    UnitKind kind;
};

template <class U>
View<U> OriginalOf(const std::vector<View<U>>& doubled, OldUnit u) {
    return u.kind == UnitKind::Lone ? doubled[u.line] : doubled[u.line].substr(1);
}
template <class U>
View<U> TranslationOf(const std::vector<View<U>>& doubled, OldUnit u) {
    return doubled[u.line + 1];
}
template <class U>
View<U> MarkOf(const std::vector<View<U>>& doubled, OldUnit u) {
    return doubled[u.line - 1].substr(3);
}

}  // namespace vrnl::refresh
