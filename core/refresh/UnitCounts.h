#pragma once
// A cheap lower bound of the edit distance: how many units of each kind two lines have.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vrnl::refresh {

// How many units of each kind a line has, the kinds folded into 64 and the counts held
// at 255: lines whose counts differ by d in all are at least (d + the difference of
// their lengths) / 2 edits apart (each edit changes one count by one, or moves a unit
// from one kind to another; folding and holding only make d smaller). A bound in 64
// byte steps, where the distance takes a word a unit.
struct UnitCounts {
    std::uint8_t count[64];

    void Clear() { std::fill_n(count, 64, 0); }
    void Add(std::uint32_t v) {
        std::uint8_t& n = count[(v ^ v >> 6 ^ v >> 12 ^ v >> 24) & 63];
        n += n != 255;
    }
    std::size_t BoundTo(const UnitCounts& o, std::size_t lengthDifference) const {
        unsigned d = 0;
        for (int k = 0; k < 64; ++k) d += count[k] > o.count[k] ? count[k] - o.count[k] : o.count[k] - count[k];
        return (d + lengthDifference) / 2;
    }
};

}  // namespace vrnl::refresh
