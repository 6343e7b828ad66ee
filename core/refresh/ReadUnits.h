#pragma once
// The reading of a doubled file into its units: pairs, marked pairs and lone lines.

#include <vector>

#include "core/Refresh.h"
#include "core/refresh/Rules.h"

namespace vrnl::refresh {

// By the one rule for a doubled text (DoubledText.h, ReadDoubledText): where no reading
// accounts for every line, the file is refused at the first line none goes past, and
// `out` is empty.
template <class U>
RefreshRefusal ReadUnits(const std::vector<View<U>>& doubled, const Rules<U>& rules, std::vector<OldUnit>& out);

}  // namespace vrnl::refresh
