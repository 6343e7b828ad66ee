/*
 * Hands the lines to ReadDoubledText, which gets `out` to fill, and turns a fault it returns into
 * a refusal with that line.
 */
#include "core/refresh/ReadUnits.h"

namespace vrnl::refresh {

template <class U>
RefreshRefusal ReadUnits(const std::vector<View<U>>& doubled, const Rules<U>& rules, std::vector<OldUnit>& out) {
    const ReadingFault fault = ReadDoubledText(doubled, rules.Doubled(), out);
    // Zero means no fault, so a faulty line's number must count from 1.
    if (fault.line) return {RefreshProblem::NotDoubled, fault.line, false};
    return {};
}

// The template's body is only in this source file: a unit type without an instantiation here fails
// to link.
template RefreshRefusal ReadUnits<char>(const std::vector<View<char>>&, const Rules<char>&, std::vector<OldUnit>&);
template RefreshRefusal ReadUnits<char16_t>(const std::vector<View<char16_t>>&, const Rules<char16_t>&,
                                            std::vector<OldUnit>&);
template RefreshRefusal ReadUnits<char32_t>(const std::vector<View<char32_t>>&, const Rules<char32_t>&,
                                            std::vector<OldUnit>&);

}  // namespace vrnl::refresh
