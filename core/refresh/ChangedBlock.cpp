/*
 * Pairs the new lines of a changed block with its old lines, cheapest pair first. Near and Sharing
 * each collect a few sorted candidates for a new line, scored by the lower bound from Bound. Queue
 * computes the promising ones at once, and Drain settles the rest in order and records matches
 * through Take. The bottom bit of a candidate's key tells a computed distance from a mere bound.
 * Both rounds use the same scratch, so the queue of the first must be drained before the second
 * refills the pairs.
 */
#include "core/refresh/ChangedBlock.h"

#include <algorithm>

#include "core/refresh/LineIds.h"

namespace vrnl::refresh {

namespace {

// Words are runs of 4 letters or more (the case of ASCII letters aside); a rare one
// stands in at most kRare of the block's open old lines, and a new line is compared
// with at most kSharing of those that share the most of them.
constexpr std::size_t kMinWord = 4;
constexpr std::size_t kRare = 4;
constexpr std::size_t kSharing = 8;

// Calls `take` with a 32-bit digest of each word, letters folded by setting bit 0x20, so "Open"
// and "open" give one digest. Two different words may share a digest: that can only change which
// lines are proposed, since Bound and Computed still judge the pair.
template <class U, class Take>
void ForEachWord(View<U> line, const Ascii<U>& a, Take&& take) {
    for (std::size_t k = 0; k < line.size();) {
        if (!a.IsWordUnit(line[k])) {
            ++k;
            continue;
        }
        std::size_t end = k;
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (; end < line.size() && a.IsWordUnit(line[end]); ++end) {
            const std::uint32_t v = a.Value(line[end]);
            h = (h ^ (a.IsLetter(line[end]) ? v | 0x20 : v)) * 0xFF51AFD7ED558CCDull;
        }
        if (end - k >= kMinWord) take(static_cast<std::uint32_t>((h ^ h >> 29) >> 32));
        k = end;
    }
}

}  // namespace

template <class U>
BlockMatcher<U>::BlockMatcher(Matching<U>& m, BlockScratch& scratch) : m_(m), s_(scratch), compare_(m.ascii) {
    // The scratch outlives the matcher, so the queue is emptied before the first push.
    s_.queue.Reset();
}

template <class U>
const Measure& BlockMatcher<U>::NewMeasure(std::size_t j, bool keyed) {
    // Whether the key is folded depends on the old line too, so one new line may need both
    // measures in turn; a slot for each saves measuring it again.
    if (measuredFor_[keyed] != j) {
        newMeasure_[keyed] = compare_.Of(m_.original[j], keyed ? KeyLength(m_.original[j], m_.ascii) : 0);
        measuredFor_[keyed] = j;
    }
    return newMeasure_[keyed];
}

template <class U>
const Measure& BlockMatcher<U>::OldMeasure(std::size_t i) {
    // The window only moves on: an old line's measure stays for as long as it can hold it.
    if (cachedFor_[i % kRing] != i) {
        // Sharing visits old lines out of order, and two of them may fall on one slot; the line
        // number in cachedFor_ then forces a new measure.
        oldMeasure_[i % kRing] = compare_.Of(m_.Was(i), m_.oldKeys[i]);
        cachedFor_[i % kRing] = i;
    }
    return oldMeasure_[i % kRing];
}

template <class U>
bool BlockMatcher<U>::Bound(std::size_t j, std::size_t i, std::size_t offset, Candidate& out) {
    const Measure& n = NewMeasure(j, m_.NewKey(j, i) > 0);
    const Measure& o = OldMeasure(i);
    if (n.length < kMinSimilar || o.length < kMinSimilar) return false;
    const std::size_t limit = LimitFor(std::max(n.length, o.length));
    // The difference in length is itself a lower bound of the distance, so it can rule a pair out
    // before the counts are looked at.
    const std::size_t lengthDifference = std::max(n.length, o.length) - std::min(n.length, o.length);
    if (lengthDifference > limit || lengthDifference > kMaxPattern) return false;
    const std::size_t bound = n.counts.BoundTo(o.counts, lengthDifference);
    if (bound > limit) return false;
    out = {Candidate::Key(bound, offset, false), static_cast<std::uint32_t>(j), static_cast<std::uint32_t>(i)};
    return true;
}

template <class U>
Candidate BlockMatcher<U>::Computed(const Candidate& c) {
    const std::size_t d =
        compare_(m_.Was(c.oldLine), m_.oldKeys[c.oldLine], m_.original[c.newLine], m_.NewKey(c.newLine, c.oldLine));
    // Handed back with the bottom bit still clear, which Queue and Drain both read as a sign to
    // drop the pair.
    if (d == Comparer<U>::kBeyond || d > kMaxPattern) return c;
    return {Candidate::Key(d, c.Offset(), true), c.newLine, c.oldLine};
}

template <class U>
void BlockMatcher<U>::Insert(const Candidate& c, std::size_t first) {
    // A few a line at most: an insertion keeps them in order.
    std::vector<Candidate>& pairs = s_.pairs;
    std::size_t k = pairs.size();
    pairs.push_back(c);
    // Stopping at `first` keeps the shift within this line's pairs: those before it belong to
    // earlier lines, whose ends are already recorded.
    for (; k > first && pairs[k - 1] > c; --k) pairs[k] = pairs[k - 1];
    pairs[k] = c;
}

template <class U>
void BlockMatcher<U>::Queue(std::size_t j, std::size_t b0, std::size_t first) {
    // The pairs that come before the line's best so far are computed now, while their
    // lines are at hand; the first of the rest waits in the queue for them.
    const std::size_t end = s_.pairsEnd[j - b0];
    std::uint64_t best = ~std::uint64_t{0};
    std::size_t k = first;
    // Offsets aside, take bounds 2, 3 and 6, the first two with distances 5 and 4: the best falls
    // to 5, then to 4, and the pair of bound 6 waits uncomputed.
    for (; k < end && s_.pairs[k].key < best; ++k) {
        const Candidate exact = Computed(s_.pairs[k]);
        if (exact.key & 1) {
            s_.queue.Push({exact, kNone});
            best = std::min(best, exact.key);
        }
    }
    if (k < end) s_.queue.Push({s_.pairs[k], static_cast<std::uint32_t>(k)});
}

template <class U>
void BlockMatcher<U>::Drain(std::size_t b0) {
    s_.queue.Drain([&](const Pending& p) {
        const Candidate c = p.pair;
        if (m_.how[c.newLine] != Match::None) return;  // its other pairs never come up
        if (p.next != kNone) {
            // The line's next bound goes in before the test of the old line, or a taken old line
            // would end the chain and lose the pairs after it.
            if (p.next + 1 < s_.pairsEnd[c.newLine - b0]) s_.queue.Push({s_.pairs[p.next + 1], p.next + 1});
            if (m_.taken[c.oldLine]) return;
            const Candidate exact = Computed(c);
            if (exact.key & 1) s_.queue.Push({exact, kNone});
            return;
        }
        // The old line may have gone to another new line since this distance was queued.
        if (!m_.taken[c.oldLine]) m_.Take(c.newLine, c.oldLine);
    });
}

template <class U>
void BlockMatcher<U>::Near(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    s_.pairs.clear();
    s_.pairsEnd.assign(b1 - b0, 0);
    // The ring has no initial values: it must be filled with a number no line has before Bound
    // first reads it.
    std::fill(std::begin(cachedFor_), std::end(cachedFor_), ~std::size_t{0});
    const std::uint64_t oldSpan = a1 - a0, newSpan = b1 - b0;
    for (std::size_t j = b0; j < b1; ++j) {
        const std::size_t first = s_.pairs.size();
        if (m_.Seeking(j)) {
            // The middle of the new line's place, scaled to the old lines: with 10 old and 5 new
            // lines, the third new line gives 5 * 10 / 10, old line a0 + 5. It never moves back as
            // j grows, which the ring of measures counts on.
            const std::size_t at = a0 + static_cast<std::size_t>((2 * (j - b0) + 1) * oldSpan / (2 * newSpan));
            const std::size_t lo = at > a0 + kWindow ? at - kWindow : a0;
            const std::size_t hi = std::min(a1, at + kWindow + 1);
            Candidate c;
            for (std::size_t i = lo; i < hi; ++i)
                if (m_.Open(i) && Bound(j, i, i > at ? i - at : at - i, c)) Insert(c, first);
        }
        // Set even for a line with no pairs, and before Queue, which reads it to know where to
        // stop.
        s_.pairsEnd[j - b0] = static_cast<std::uint32_t>(s_.pairs.size());
        Queue(j, b0, first);
    }
    Drain(b0);
}

template <class U>
void BlockMatcher<U>::Sharing(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    std::vector<std::uint64_t>& words = s_.words;
    words.clear();
    for (std::size_t i = a0; i < a1; ++i)
        if (m_.Open(i))
            ForEachWord(m_.Was(i), m_.ascii, [&](std::uint32_t h) { words.push_back(std::uint64_t{h} << 32 | i); });
    if (words.empty()) return;
    std::sort(words.begin(), words.end());
    // A word repeated within a line leaves equal entries; without them, the length of a digest's
    // run is the number of open old lines holding it, as kRare requires.
    words.erase(std::unique(words.begin(), words.end()), words.end());
    s_.pairs.clear();
    s_.pairsEnd.assign(b1 - b0, 0);
    std::fill(std::begin(cachedFor_), std::end(cachedFor_), ~std::size_t{0});
    const std::uint64_t oldSpan = a1 - a0, newSpan = b1 - b0;
    std::vector<std::uint32_t>& shared = s_.shared;
    for (std::size_t j = b0; j < b1; ++j) {
        const std::size_t first = s_.pairs.size();
        if (m_.Seeking(j)) {
            shared.clear();
            ForEachWord(m_.original[j], m_.ascii, [&](std::uint32_t h) {
                const auto run = std::equal_range(words.begin(), words.end(), std::uint64_t{h} << 32,
                                                  [](std::uint64_t x, std::uint64_t y) { return x >> 32 < y >> 32; });
                if (run.second - run.first <= static_cast<std::ptrdiff_t>(kRare))
                    for (auto w = run.first; w != run.second; ++w) shared.push_back(static_cast<std::uint32_t>(*w));
            });
            // The old lines by how many rare words they share, most first, then by line.
            std::sort(shared.begin(), shared.end());
            std::vector<std::uint64_t>& ranked = s_.ranked;
            ranked.clear();
            for (std::size_t k = 0; k < shared.size();) {
                std::size_t end = k + 1;
                while (end < shared.size() && shared[end] == shared[k]) ++end;
                ranked.push_back(std::uint64_t{0xFFFFFFFFu - static_cast<std::uint32_t>(end - k)} << 32 | shared[k]);
                k = end;
            }
            std::sort(ranked.begin(), ranked.end());
            const std::size_t at = a0 + static_cast<std::size_t>((2 * (j - b0) + 1) * oldSpan / (2 * newSpan));
            Candidate c;
            for (std::size_t k = 0; k < ranked.size() && k < kSharing; ++k) {
                const auto i = static_cast<std::uint32_t>(ranked[k]);
                if (m_.Open(i) && Bound(j, i, i > at ? i - at : at - i, c)) Insert(c, first);
            }
        }
        s_.pairsEnd[j - b0] = static_cast<std::uint32_t>(s_.pairs.size());
        Queue(j, b0, first);
    }
    Drain(b0);
}

template <class U>
void BlockMatcher<U>::Match(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    Near(a0, a1, b0, b1);
    bool seeking = false, open = false;
    // The second round is worth its sorting only if both a new line and an old one are left.
    for (std::size_t j = b0; j < b1 && !seeking; ++j) seeking = m_.Seeking(j);
    for (std::size_t i = a0; i < a1 && !open; ++i) open = m_.Open(i);
    if (seeking && open) Sharing(a0, a1, b0, b1);
}

// The member bodies are in this .cpp alone, so a further unit type needs its own line here to
// link.
template class BlockMatcher<char>;
template class BlockMatcher<char16_t>;
template class BlockMatcher<char32_t>;

}  // namespace vrnl::refresh
