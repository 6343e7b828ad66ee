#pragma once
// The possible matches of a changed block, taken in order: smallest distance first.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/refresh/Distance.h"
#include "core/refresh/Rules.h"

namespace vrnl::refresh {

// A changed block's new line is compared with the old lines within kWindow of its
// proportional place in the block, and with the few that share its rarest words.
inline constexpr std::size_t kWindow = 8;

// A possible match in a changed block, in the order the matches are made: distance,
// nearness to the new line's place, then the lines. Until exact, the distance is only
// its lower bound, that of the unit counts; such a bound comes up before an exact
// distance of the same value and nearness, so every pair that could come first has
// been computed before an exact one is taken.
struct Candidate {
    std::uint64_t key;  // distance << 5 | offset << 1 | exact
    std::uint32_t newLine, oldLine;

    static constexpr std::uint64_t Key(std::size_t distance, std::size_t offset, bool exact) {
        return std::uint64_t{distance} << 5 | std::uint64_t{std::min<std::size_t>(offset, 15)} << 1 | (exact ? 1 : 0);
    }
    std::size_t Offset() const { return static_cast<std::size_t>(key >> 1 & 15); }
    bool operator>(const Candidate& o) const {
        if (key != o.key) return key > o.key;
        return newLine != o.newLine ? newLine > o.newLine : oldLine > o.oldLine;
    }
};
static_assert(kWindow < 16, "the offset has four bits of the key");

// Waiting for its turn: a computed pair, or the first of a new line's pairs not yet
// computed (at `next` in the block's list), which stands for the rest of them, as they
// are in order.
struct Pending {
    Candidate pair;
    std::uint32_t next;  // kNone for a computed pair
};

// The pairs by key, smallest first: keys are few (no distance is more than the longest
// pattern compared), and a bucket per key keeps a block's pairs in file order, near each
// other, where a heap of a large block would visit them all over the file. A bound's
// bucket may gain pairs while it is being taken, in no order that matters, as a bound
// decides nothing; an exact one's gains none then, and is taken in the order of its lines.
class PairQueue {
public:
    PairQueue() : buckets_(Candidate::Key(kMaxPattern, kWindow, true) + 1) {}

    void Push(const Pending& p) {
        const auto key = static_cast<std::size_t>(p.pair.key);
        buckets_[key].push_back(p);
        lowest_ = std::min(lowest_, key);
        highest_ = std::max(highest_, key);
    }

    // Calls take(pending) for each pair, in order; take may push pairs of the same key
    // or more.
    template <class Take>
    void Drain(Take&& take) {
        for (std::size_t key = lowest_; key <= highest_; ++key) {
            std::vector<Pending>& bucket = buckets_[key];
            if (key & 1) {
                std::sort(bucket.begin(), bucket.end(), [](const Pending& x, const Pending& y) {
                    return x.pair.newLine != y.pair.newLine ? x.pair.newLine < y.pair.newLine
                                                            : x.pair.oldLine < y.pair.oldLine;
                });
                for (const Pending& p : bucket) take(p);
                bucket.clear();
            } else {
                while (!bucket.empty()) {
                    const Pending p = bucket.back();
                    bucket.pop_back();
                    take(p);
                }
            }
        }
        lowest_ = kNoKey;
        highest_ = 0;
    }

    // Empty again, as after a drain, whatever was left by a refresh cut short.
    void Reset() {
        for (std::size_t key = lowest_; key <= highest_; ++key) buckets_[key].clear();
        lowest_ = kNoKey;
        highest_ = 0;
    }

    // The bytes its buckets hold.
    std::size_t Capacity() const {
        std::size_t n = buckets_.capacity() * sizeof buckets_[0];
        for (const auto& bucket : buckets_) n += bucket.capacity() * sizeof bucket[0];
        return n;
    }

private:
    static constexpr std::size_t kNoKey = ~std::size_t{0};  // as lowest: nothing pushed
    std::vector<std::vector<Pending>> buckets_;
    std::size_t lowest_ = kNoKey, highest_ = 0;
};

}  // namespace vrnl::refresh
