#pragma once
// The reading of a doubled file into its units: pairs, marked pairs and lone lines.

#include <vector>

#include "core/Refresh.h"
#include "core/refresh/Rules.h"

namespace vrnl::refresh {

// At the start of a unit, a line beginning "#| " is a mark, which a pair must follow. A
// line "#X", where X is a line the rules give a copy, is a pair with the line under it,
// except with skipHashed, where it is a pair only when that next line exists and is
// itself a line that gets a copy (otherwise it is a lone "#"-line). A line that is none
// of these refuses the file at that line; `out` is cleared first.
template <class U>
RefreshRefusal ReadUnits(const std::vector<View<U>>& doubled, const Rules<U>& rules, std::vector<OldUnit>& out);

}  // namespace vrnl::refresh
