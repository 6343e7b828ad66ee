#pragma once
// What the refresh reads a doubled file by: DoubleFile's copy rule on the units given,
// the shapes of a doubled file, and its units by where they stand.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/DoubledText.h"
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

    // The rule a doubled text is read by, the one a run tells a doubled text by.
    DoubledRule<U> Doubled() const { return {{skipEmpty, skipHashed, units.hash}, units.bar, units.space}; }
    bool WantsCopy(View<U> line) const { return Doubled().copy.WantsCopy(line); }
    bool IsMark(View<U> line) const { return Doubled().RolesOf(line.substr(0, 3)).mark; }
    // Its copy would begin "#| " and read as a mark.
    bool CopyWouldMark(View<U> line) const {
        return line.size() >= 2 && line[0] == units.bar && line[1] == units.space;
    }
};

// A unit of the old file by where it is: the line of its copy, or the lone line itself.
// Its texts are views of the doubled lines, so that a unit costs no more than this.
using vrnl::UnitKind;
using OldUnit = TextUnit;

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
