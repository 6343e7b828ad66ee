#pragma once
// Old units' texts with renamed parts put in, looked up by the new lines that are still
// without a match.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/refresh/LineIds.h"
#include "core/refresh/Matching.h"

namespace vrnl::refresh {

template <class U>
class RenamedTexts {
public:
    void Add(std::basic_string<U> text, std::size_t unit) {
        texts_.push_back(std::move(text));
        units_.push_back(static_cast<std::uint32_t>(unit));
    }

    // Each new line that is still seeking takes the open unit whose renamed text is what
    // nameOf(j) gives (an empty view: nothing), where exactly one is.
    template <class NameOf>
    void TakeEqual(Matching<U>& m, NameOf&& nameOf, std::vector<std::uint64_t>& scratch) const {
        if (texts_.empty()) return;
        scratch.clear();
        for (std::size_t k = 0; k < texts_.size(); ++k) scratch.push_back(Digest(View<U>(texts_[k])) | k);
        std::sort(scratch.begin(), scratch.end());
        for (std::size_t j = 0; j < m.original.size(); ++j) {
            if (!m.Seeking(j)) continue;
            const View<U> name = nameOf(j);
            if (name.empty()) continue;
            const auto run = std::equal_range(scratch.begin(), scratch.end(), Digest(name),
                                              [](std::uint64_t x, std::uint64_t y) { return x >> 32 < y >> 32; });
            std::size_t found = 0, unit = 0;
            for (auto k = run.first; k != run.second; ++k) {
                const auto at = static_cast<std::uint32_t>(*k);
                if (View<U>(texts_[at]) == name && m.Open(units_[at])) {
                    ++found;
                    unit = units_[at];
                }
            }
            if (found == 1) m.Take(j, unit);
        }
    }

private:
    static std::uint64_t Digest(View<U> text) { return HashOf(text) >> 32 << 32; }

    std::vector<std::basic_string<U>> texts_;
    std::vector<std::uint32_t> units_;
};

}  // namespace vrnl::refresh
