#pragma once
// The matching of a changed block, the lines the diff removed and inserted between two
// lines it kept: each new line takes the translation of the old line most like it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/refresh/Matching.h"
#include "core/refresh/PairQueue.h"
#include "core/refresh/Similar.h"

namespace vrnl::refresh {

// What a block's matching works in, kept from one block (and refresh) to the next.
struct BlockScratch {
    std::vector<Candidate> pairs;         // each new line's pairs together, in order
    std::vector<std::uint32_t> pairsEnd;  // where a new line's pairs end, by its place in the block
    std::vector<std::uint64_t> words;     // of the old lines still open: digest << 32 | line
    std::vector<std::uint32_t> shared;    // the old lines a new line shares rare words with, a word each
    std::vector<std::uint64_t> ranked;    // those lines, by how many words: ~count << 32 | line
    PairQueue queue;
};

// Pairs come up smallest distance first, then nearest place, then earlier lines; a
// pair's distance is computed only when its lower bound comes up, and most never are: a
// line once matched, or an old line once taken, leaves its other pairs behind. Two
// rounds: the old lines near each new line's place in proportion; then, for the new
// lines still without one, the open old lines anywhere in the block that share their
// rarest words (lines moved within the block, or after many lines put before them).
template <class U>
class BlockMatcher {
public:
    BlockMatcher(Matching<U>& m, BlockScratch& scratch);

    void Match(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1);

private:
    // The pair's lower bound as a pair, where the measures allow a match at all.
    bool Bound(std::size_t j, std::size_t i, std::size_t offset, Candidate& out);
    const Measure& NewMeasure(std::size_t j, bool keyed);
    const Measure& OldMeasure(std::size_t i);
    // The pair with its distance, or, beyond the limit, as it was.
    Candidate Computed(const Candidate& c);
    // The pairs of new line j, `first` on, sorted already: queued.
    void Queue(std::size_t j, std::size_t b0, std::size_t first);
    void Drain(std::size_t b0);
    void Near(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1);
    void Sharing(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1);
    void Insert(const Candidate& c, std::size_t first);

    Matching<U>& m_;
    BlockScratch& s_;
    Comparer<U> compare_;
    // The measures of the new line in hand, without and with its key folded.
    std::size_t measuredFor_[2] = {~std::size_t{0}, ~std::size_t{0}};
    Measure newMeasure_[2];
    // The old lines' measures, for as long as the window holds them.
    static constexpr std::size_t kRing = 2 * kWindow + 1;
    std::size_t cachedFor_[kRing];
    Measure oldMeasure_[kRing];
};

}  // namespace vrnl::refresh
