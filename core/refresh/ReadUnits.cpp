#include "core/refresh/ReadUnits.h"

namespace vrnl {

namespace refresh {

template <class U>
RefreshRefusal ReadUnits(const std::vector<View<U>>& doubled, const Rules<U>& rules, std::vector<OldUnit>& out) {
    out.clear();
    const std::size_t n = doubled.size();
    // With skipHashed a "#X" is a pair only under a line that gets a copy: doubling
    // never puts a lone line (empty or "#"-led) or the end under a copy, and a lone "#"
    // line is followed by just such a line, a copy or a mark, or the end.
    const auto pairAt = [&](std::size_t i) {
        const View<U> line = doubled[i];
        if (line.empty() || line[0] != rules.units.hash || rules.IsMark(line)) return false;
        if (!rules.WantsCopy(line.substr(1)) || i + 1 >= n) return false;
        return !rules.skipHashed || rules.WantsCopy(doubled[i + 1]);
    };
    for (std::size_t i = 0; i < n;) {
        const View<U> line = doubled[i];
        const auto at = static_cast<std::uint32_t>(i);
        if (rules.IsMark(line)) {
            if (i + 1 >= n || !pairAt(i + 1)) return {RefreshProblem::MarkNotFollowedByPair, i + 1, false};
            out.push_back({at + 1, UnitKind::MarkedPair});
            i += 3;
        } else if (pairAt(i)) {
            out.push_back({at, UnitKind::Pair});
            i += 2;
        } else if (!rules.WantsCopy(line)) {
            out.push_back({at, UnitKind::Lone});
            i += 1;
        } else {
            return {RefreshProblem::NotDoubled, i + 1, false};
        }
    }
    return {};
}

template RefreshRefusal ReadUnits<char>(const std::vector<View<char>>&, const Rules<char>&, std::vector<OldUnit>&);
template RefreshRefusal ReadUnits<char16_t>(const std::vector<View<char16_t>>&, const Rules<char16_t>&,
                                            std::vector<OldUnit>&);
template RefreshRefusal ReadUnits<char32_t>(const std::vector<View<char32_t>>&, const Rules<char32_t>&,
                                            std::vector<OldUnit>&);

}  // namespace refresh

template <class U>
RefreshRefusal ReadDoubled(const std::vector<std::basic_string_view<U>>& doubled, bool skipEmpty, bool skipHashed,
                           const RefreshUnits<U>& units, std::vector<DoubledUnit<U>>& out) {
    using namespace refresh;
    out.clear();
    std::vector<OldUnit> read;
    const RefreshRefusal refusal = ReadUnits(doubled, Rules<U>{skipEmpty, skipHashed, units}, read);
    if (refusal.problem != RefreshProblem::None) return refusal;
    out.reserve(read.size());
    for (const OldUnit u : read) {
        DoubledUnit<U> unit;
        unit.original = OriginalOf(doubled, u);
        unit.pair = u.kind != UnitKind::Lone;
        unit.marked = u.kind == UnitKind::MarkedPair;
        if (unit.pair) unit.translation = TranslationOf(doubled, u);
        if (unit.marked) unit.mark = MarkOf(doubled, u);
        out.push_back(unit);
    }
    return refusal;
}

template RefreshRefusal ReadDoubled<char>(const std::vector<std::string_view>&, bool, bool, const RefreshUnits<char>&,
                                          std::vector<DoubledUnit<char>>&);
template RefreshRefusal ReadDoubled<char16_t>(const std::vector<std::u16string_view>&, bool, bool,
                                              const RefreshUnits<char16_t>&, std::vector<DoubledUnit<char16_t>>&);
template RefreshRefusal ReadDoubled<char32_t>(const std::vector<std::u32string_view>&, bool, bool,
                                              const RefreshUnits<char32_t>&, std::vector<DoubledUnit<char32_t>>&);

}  // namespace vrnl
