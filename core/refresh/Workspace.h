#pragma once
// The refresh's workspace: the memory one refresh works in and the next uses again, and
// the result of the last refresh made in it.

#include <cstdint>
#include <tuple>
#include <vector>

#include "core/Refresh.h"
#include "core/refresh/Aligner.h"
#include "core/refresh/ChangedBlock.h"
#include "core/refresh/Rules.h"

namespace vrnl {

namespace refresh {

// What a new line gives, as RefreshedLines reads it.
enum class Shape : unsigned char {
    Lone,            // no copy: the line as it stands
    Fresh,           // a copy, and the line as its translation
    Kept,            // a copy and an old translation
    MarkedAsMarked,  // the old pair's mark, a copy and its translation
    MarkedAsWas,     // a mark of the old pair's original, a copy and its translation
};

// A kept translation that took the new original's changes, in the workspace's units.
struct CarriedSpan {
    std::uint32_t newLine, at, size;
};

}  // namespace refresh

struct RefreshWorkspace::State {
    std::vector<refresh::OldUnit> old;
    std::vector<std::uint32_t> a, b;   // the lines' ids, old units and new lines
    std::vector<std::uint32_t> slots;  // the id table, then four words an id
    std::vector<std::uint32_t> where;  // an id's first line, then next by old line
    std::vector<std::uint32_t> from;   // by new line: the old unit whose translation it keeps
    std::vector<refresh::Match> how;   // by new line
    std::vector<unsigned char> taken;  // by old unit
    std::vector<std::uint32_t> keys;   // by old unit: its key's length
    std::vector<std::uint64_t> keyScratch;
    std::vector<refresh::Shape> shape;  // by new line: the result
    std::vector<refresh::CarriedSpan> carried;
    std::tuple<std::vector<char>, std::vector<char16_t>, std::vector<char32_t>> carriedUnits;
    refresh::AlignScratch align;
    refresh::BlockScratch block;

    template <class U>
    std::vector<U>& CarriedUnits() {
        return std::get<std::vector<U>>(carriedUnits);
    }
    template <class U>
    const std::vector<U>& CarriedUnits() const {
        return std::get<std::vector<U>>(carriedUnits);
    }

    std::size_t Capacity() const {
        const auto bytes = [](const auto& v) { return v.capacity() * sizeof v[0]; };
        return bytes(old) + bytes(a) + bytes(b) + bytes(slots) + bytes(where) + bytes(from) + bytes(how) +
               bytes(taken) + bytes(keys) + bytes(keyScratch) + bytes(shape) + bytes(carried) +
               bytes(std::get<0>(carriedUnits)) + bytes(std::get<1>(carriedUnits)) + bytes(std::get<2>(carriedUnits)) +
               bytes(align.ends) + bytes(align.before) + bytes(align.anchors) + bytes(align.table) +
               bytes(block.pairs) + bytes(block.pairsEnd) + bytes(block.words) + bytes(block.shared) +
               bytes(block.ranked) + block.queue.Capacity();
    }
};

}  // namespace vrnl
