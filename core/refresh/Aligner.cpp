#include "core/refresh/Aligner.h"

#include <algorithm>

#include "core/refresh/Rules.h"

namespace vrnl::refresh {

namespace {

// The alignment's cost limit. A region is given to the shortest edit script (time and
// memory M·N) only when (M+N)·min(M,N) <= kDiffBudget: min(M,N) is then at most
// sqrt(kDiffBudget/2) = 181, so all the regions together, being disjoint, cost at most
// 181·(M+N) steps, and one region's table at most kDiffBudget cells (128 KiB). Larger
// regions are split at anchors, each level of splitting touching each line once (plus
// an O(k log k) chain of its k anchors), at most kMaxDepth levels deep; a larger region
// without anchors, or at that depth, is one changed block.
constexpr std::uint64_t kDiffBudget = std::uint64_t{1} << 16;
constexpr int kMaxDepth = 32;

}  // namespace

// The longest chain of the pairs from `base` on (in increasing new order) whose old
// indices increase too, in their place.
void IncreasingChain(std::vector<IndexPair>& pairs, std::size_t base, AlignScratch& scratch) {
    const IndexPair* const p = pairs.data() + base;
    const auto count = static_cast<std::uint32_t>(pairs.size() - base);
    std::vector<std::uint32_t>& ends = scratch.ends;  // ends[k]: the pair ending the best chain of k + 1
    std::vector<std::uint32_t>& before = scratch.before;
    ends.clear();
    ends.reserve(count);
    before.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        // Mostly the pairs come in order already: the chain grows by one.
        if (ends.empty() || p[ends.back()].first < p[k].first) {
            before[k] = ends.empty() ? kNone : ends.back();
            ends.push_back(k);
            continue;
        }
        const auto at = std::lower_bound(ends.begin(), ends.end(), p[k].first,
                                         [&](std::uint32_t e, std::uint32_t old) { return p[e].first < old; });
        before[k] = at == ends.begin() ? kNone : *(at - 1);
        if (at == ends.end())
            ends.push_back(k);
        else
            *at = k;
    }
    // The chain's pairs by place, over `ends`, whose last is the chain's; then moved down,
    // each from a place no earlier than its own.
    std::size_t c = ends.size();
    for (std::uint32_t k = ends.empty() ? kNone : ends.back(); k != kNone; k = before[k]) ends[--c] = k;
    for (c = 0; c < ends.size(); ++c) pairs[base + c] = pairs[base + ends[c]];
    pairs.resize(base + ends.size());
}

void CommonLines(const std::uint32_t* a, std::size_t m, const std::uint32_t* b, std::size_t n,
                 std::vector<std::uint16_t>& table, std::vector<IndexPair>& kept) {
    // at(i, j): the length of a longest common subsequence of a[i, m) and b[j, n), so
    // that the walk from the start takes each match as soon as one keeps the length.
    const std::size_t width = n + 1;
    table.assign((m + 1) * width, 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return table[i * width + j]; };
    for (std::size_t i = m; i-- > 0;)
        for (std::size_t j = n; j-- > 0;)
            at(i, j) =
                a[i] == b[j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));
    for (std::size_t i = 0, j = 0; i < m && j < n;) {
        if (a[i] == b[j] && at(i, j) == at(i + 1, j + 1) + 1) {
            kept.emplace_back(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
}

Aligner::Aligner(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, std::size_t ids,
                 AlignScratch& scratch)
    : a_(a), b_(b), scratch_(scratch), byId_(*scratch.byId), next_(*scratch.next), kept_(*scratch.kept) {
    byId_.resize(4 * ids);
    for (std::size_t id = 0; id < ids; ++id) {
        byId_[4 * id + kCountA] = 0;
        byId_[4 * id + kCountB] = 0;
        byId_[4 * id + kHead] = kNone;
        byId_[4 * id + kTail] = kNone;
    }
    next_.assign(a.size(), kNone);
    kept_.assign(b.size(), kNone);
    scratch_.anchors.clear();
}

void Aligner::MatchMoved(std::vector<std::uint32_t>& from, std::vector<Match>& how, std::vector<unsigned char>& taken) {
    for (std::size_t i = 0; i < a_.size(); ++i)
        if (!taken[i]) Append(a_[i], i);
    for (std::size_t j = 0; j < b_.size(); ++j) {
        const std::uint32_t id = b_[j];
        if (how[j] != Match::None || Head(id) == kNone) continue;
        from[j] = Head(id);
        how[j] = Match::Moved;
        taken[Head(id)] = 1;
        Head(id) = next_[Head(id)];
    }
    for (std::size_t i = 0; i < a_.size(); ++i) Head(a_[i]) = kNone;
}

// Lists of old lines by id, in file order, through Head, Tail and next_.
void Aligner::Append(std::uint32_t id, std::size_t i) {
    next_[i] = kNone;
    if (Head(id) == kNone)
        Head(id) = static_cast<std::uint32_t>(i);
    else
        next_[Tail(id)] = static_cast<std::uint32_t>(i);
    Tail(id) = static_cast<std::uint32_t>(i);
}

// Cheaper than a diff that would find nothing: most changed regions share no line.
bool Aligner::ShareALine(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    for (std::size_t j = b0; j < b1; ++j) CountB(b_[j]) = 1;
    bool shared = false;
    for (std::size_t i = a0; i < a1 && !shared; ++i) shared = CountB(a_[i]) != 0;
    for (std::size_t j = b0; j < b1; ++j) CountB(b_[j]) = 0;
    return shared;
}

void Aligner::Region(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1, int depth) {
    while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) Keep(a0++, b0++);
    while (a0 < a1 && b0 < b1 && a_[a1 - 1] == b_[b1 - 1]) Keep(--a1, --b1);
    const std::uint64_t m = a1 - a0, n = b1 - b0;
    if (m == 0 || n == 0) return;
    if ((m + n) * std::min(m, n) <= kDiffBudget) {
        if (ShareALine(a0, a1, b0, b1)) Diff(a0, a1, b0, b1);
        return;
    }
    if (depth == kMaxDepth) return;
    std::vector<IndexPair>& anchors = scratch_.anchors;
    const std::size_t first = anchors.size();
    Anchors(a0, a1, b0, b1);
    const std::size_t last = anchors.size();
    for (std::size_t k = first; k < last; ++k) {
        const auto [i, j] = anchors[k];  // a copy: the deeper regions' anchors may move them
        Region(a0, i, b0, j, depth + 1);
        Keep(i, j);
        a0 = i + 1;
        b0 = j + 1;
    }
    if (last > first) Region(a0, a1, b0, b1, depth + 1);
    anchors.resize(first);
}

void Aligner::Diff(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    std::vector<IndexPair>& kept = scratch_.anchors;  // lent for as long as this takes
    const std::size_t first = kept.size();
    CommonLines(a_.data() + a0, a1 - a0, b_.data() + b0, b1 - b0, scratch_.table, kept);
    for (std::size_t k = first; k < kept.size(); ++k) Keep(a0 + kept[k].first, b0 + kept[k].second);
    kept.resize(first);
}

// As a histogram diff chooses them: the region's rarest lines among those on both
// sides (lines once on each side where there are any), the k-th on one side with the
// k-th on the other, then the longest chain of those that keeps both orders.
// Appended to the scratch's anchors.
void Aligner::Anchors(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
    for (std::size_t i = a0; i < a1; ++i) ++CountA(a_[i]);
    for (std::size_t j = b0; j < b1; ++j) ++CountB(b_[j]);
    std::uint32_t rarest = kNone;
    for (std::size_t i = a0; i < a1; ++i)
        if (const std::uint32_t id = a_[i]; CountB(id)) rarest = std::min(rarest, std::max(CountA(id), CountB(id)));
    std::vector<IndexPair>& pairs = scratch_.anchors;
    const std::size_t base = pairs.size();
    if (rarest != kNone) {
        pairs.reserve(base + std::min(a1 - a0, b1 - b0));  // a pair a new line at most
        for (std::size_t i = a0; i < a1; ++i) {
            const std::uint32_t id = a_[i];
            if (CountB(id) && std::max(CountA(id), CountB(id)) == rarest) Append(id, i);
        }
        for (std::size_t j = b0; j < b1; ++j) {
            const std::uint32_t id = b_[j];
            if (Head(id) == kNone) continue;
            pairs.push_back({Head(id), static_cast<std::uint32_t>(j)});
            Head(id) = next_[Head(id)];
        }
        for (std::size_t i = a0; i < a1; ++i) Head(a_[i]) = kNone;
    }
    for (std::size_t i = a0; i < a1; ++i) CountA(a_[i]) = 0;
    for (std::size_t j = b0; j < b1; ++j) CountB(b_[j]) = 0;
    IncreasingChain(pairs, base, scratch_);
}

}  // namespace vrnl::refresh
