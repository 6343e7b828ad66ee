#include "core/Refresh.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

#include <dtl/dtl.hpp>

namespace vrnl {

namespace {

template <class U>
using View = std::basic_string_view<U>;

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The alignment's cost limit. A region is given to dtl (O((M+N)·D), D <= min(M,N)
// edits) only when (M+N)·min(M,N) <= kDiffBudget: min(M,N) is then at most
// sqrt(kDiffBudget/2) = 181, so all the regions together, being disjoint, cost at most
// 181·(M+N) steps, and one region's path at most kDiffBudget points (1.5 MiB). Larger
// regions are split at anchors, each level of splitting touching each line once (plus
// an O(k log k) chain of its k anchors), at most kMaxDepth levels deep; a larger region
// without anchors, or at that depth, is one changed block.
constexpr std::uint64_t kDiffBudget = std::uint64_t{1} << 16;
constexpr int kMaxDepth = 32;

// A changed block's new line is compared with the old lines within kWindow of its
// proportional place in the block, never with the whole block.
constexpr std::size_t kWindow = 8;
// Similar lines: both at least kMinSimilar units long, and at most a third of the
// longer one's length apart, and never more than kMaxEdits. Under 4 units, a third of
// the length leaves at most one edit: any two short words would count as alike. Past
// 64 edits a long line has been written again rather than changed, and the cap keeps a
// comparison to at most 4 words a unit (the band below) and lets the unit counts rule
// out most long lines unlike each other without one.
constexpr std::size_t kMinSimilar = 4;
constexpr std::size_t kMaxEdits = 64;
constexpr std::size_t LimitFor(std::size_t oldSize, std::size_t newSize) {
    return std::min(std::max(oldSize, newSize) / 3, kMaxEdits);
}
// The pattern's match bits take ceil(m/64) words for each unit it has: a pattern longer
// than this is not compared, which bounds the tables (32 KiB for bytes, 128 KiB wider).
constexpr std::size_t kMaxPattern = 1024;
constexpr std::size_t kMaxBlocks = kMaxPattern / 64;

// DoubleFile's copy rule, on the units given, and the shapes of a doubled file.
template <class U>
struct Rules {
    bool skipEmpty;
    bool skipHashed;
    RefreshUnits<U> units;

    // A line's emptiness counts up to its first NUL: a NUL-led line is empty and never
    // "begins with #".
    bool WantsCopy(View<U> line) const {
        const bool empty = line.empty() || line[0] == U(0);
        if (empty) return !skipEmpty;
        return !(skipHashed && line[0] == units.hash);
    }
    bool IsMark(View<U> line) const {
        return line.size() >= 3 && line[0] == units.hash && line[1] == units.bar && line[2] == units.space;
    }
    // Its copy would begin "#| " and read as a mark.
    bool CopyWouldMark(View<U> line) const {
        return line.size() >= 2 && line[0] == units.bar && line[1] == units.space;
    }
};

// A unit of the old file by where it is: the line of its copy, or the lone line itself.
// Its texts are views of the doubled lines, so that a unit costs no more than this.
enum class UnitKind : unsigned char { Lone, Pair, MarkedPair };
struct OldUnit {
    std::uint32_t line;
    UnitKind kind;
};

template <class U>
View<U> OriginalOf(const std::vector<View<U>>& doubled, OldUnit u) {
    return u.kind == UnitKind::Lone ? doubled[u.line] : doubled[u.line].substr(1);
}
template <class U>
View<U> TranslationOf(const std::vector<View<U>>& doubled, OldUnit u) {
    return doubled[u.line + 1];
}
template <class U>
View<U> MarkOf(const std::vector<View<U>>& doubled, OldUnit u) {
    return doubled[u.line - 1].substr(3);
}

template <class U>
RefreshRefusal ReadUnits(const std::vector<View<U>>& doubled, const Rules<U>& rules, std::vector<OldUnit>& out) {
    out.clear();
    const std::size_t n = doubled.size();
    // With skipHashed a "#X" is a pair only under a line that gets a copy: doubling
    // never puts a lone line (empty or "#"-led) or the end under a copy, and a lone "#"
    // line is followed by just such a line, a copy or a mark, or the end.
    const auto pairAt = [&](std::size_t i) {
        const View<U> line = doubled[i];
        if (line.empty() || line[0] != rules.units.hash || rules.IsMark(line)) return false;
        if (!rules.WantsCopy(line.substr(1)) || i + 1 >= n) return false;
        return !rules.skipHashed || rules.WantsCopy(doubled[i + 1]);
    };
    for (std::size_t i = 0; i < n;) {
        const View<U> line = doubled[i];
        const auto at = static_cast<std::uint32_t>(i);
        if (rules.IsMark(line)) {
            if (i + 1 >= n || !pairAt(i + 1)) return {RefreshProblem::MarkNotFollowedByPair, i + 1, false};
            out.push_back({at + 1, UnitKind::MarkedPair});
            i += 3;
        } else if (pairAt(i)) {
            out.push_back({at, UnitKind::Pair});
            i += 2;
        } else if (!rules.WantsCopy(line)) {
            out.push_back({at, UnitKind::Lone});
            i += 1;
        } else {
            return {RefreshProblem::NotDoubled, i + 1, false};
        }
    }
    return {};
}

// ---- Line ids: equal lines get equal ids, so the alignment compares integers ----------

// Two lanes of multiply-xor, so that the multiplications do not wait on each other,
// and a final mix that brings every bit into the upper half, the part the table uses.
template <class U>
std::uint64_t HashOf(View<U> s) {
    constexpr std::uint64_t k1 = 0xFF51AFD7ED558CCDull, k2 = 0xC4CEB9FE1A85EC53ull;
    const auto load8 = [](const unsigned char* at) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    const auto load4 = [](const unsigned char* at) {
        std::uint32_t w;
        std::memcpy(&w, at, 4);
        return std::uint64_t{w};
    };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t size = s.size() * sizeof(U);
    const unsigned char* const end = p + size;
    std::uint64_t h1 = 0x9E3779B97F4A7C15ull ^ size, h2 = 0x632BE59BD9B4E019ull;
    if (size >= 8) {
        for (; end - p >= 16; p += 16) {
            h1 = (h1 ^ load8(p)) * k1;
            h2 = (h2 ^ load8(p + 8)) * k2;
        }
        if (end - p > 8) h1 = (h1 ^ load8(p)) * k1;
        // The last 8 bytes, over some already taken: no loop for the rest.
        if (end != p) h2 = (h2 ^ load8(end - 8)) * k2;
    } else if (size >= 4) {
        h2 = (h2 ^ (load4(p) | load4(end - 4) << 32)) * k2;
    } else if (size > 0) {
        h2 = (h2 ^ (std::uint64_t{p[0]} | std::uint64_t{p[size / 2]} << 8 | std::uint64_t{end[-1]} << 16)) * k2;
    }
    std::uint64_t h = h1 ^ (h2 >> 31 | h2 << 33);
    h ^= h >> 33;
    h *= k1;
    h ^= h >> 29;
    h *= k2;
    return h ^ (h >> 32);
}

// Open addressing: a slot is two words, the upper half of the line's hash, which also
// places it, and id + 1; each id knows where its first line is (`where`, which TextOf
// reads). The table doubles when half full, so two sizes of the larger text are enough
// where the two texts mostly share their lines. Its vectors are the workspace's: at most
// half full, the table has room for four words an id, which the alignment takes over.
template <class U, class TextOf>
class LineIds {
public:
    // For texts of `lines` lines at most, with `ids` ids at most.
    LineIds(std::size_t lines, std::size_t ids, TextOf textOf, std::vector<std::uint32_t>& slots,
            std::vector<std::uint32_t>& where)
        : textOf_(textOf), slots_(slots), where_(where) {
        std::size_t size = 16;
        while (size < 2 * lines) size *= 2;
        slots_.assign(2 * size, 0);
        mask_ = size - 1;
        where_.clear();
        where_.reserve(ids);
    }
    static std::uint32_t TagOf(View<U> text) { return static_cast<std::uint32_t>(HashOf(text) >> 32); }

    // Lines come in file order but their slots are anywhere: a slot asked for a few
    // lines ahead is in the cache when its line comes.
    void Prefetch(std::uint32_t tag) const { __builtin_prefetch(&slots_[2 * (tag & mask_)]); }

    std::uint32_t Intern(View<U> text, std::uint32_t tag, std::uint32_t where) {
        if (2 * (where_.size() + 1) > mask_ + 1) Grow();
        for (std::size_t k = tag & mask_;; k = (k + 1) & mask_) {
            std::uint32_t* slot = &slots_[2 * k];
            if (slot[1] == 0) {
                const auto id = static_cast<std::uint32_t>(where_.size());
                where_.push_back(where);
                slot[0] = tag;
                slot[1] = id + 1;
                return id;
            }
            const std::uint32_t id = slot[1] - 1;
            if (slot[0] == tag && textOf_(where_[id]) == text) return id;
        }
    }
    std::size_t Count() const { return where_.size(); }

private:
    // The ids' tags come again from their texts: no second table is held for them, and a
    // workspace used again has room for the larger one already.
    void Grow() {
        const std::size_t size = 2 * (mask_ + 1);
        slots_.assign(2 * size, 0);
        mask_ = size - 1;
        for (std::size_t id = 0; id < where_.size(); ++id) {
            const std::uint32_t tag = TagOf(textOf_(where_[id]));
            std::size_t k = tag & mask_;
            while (slots_[2 * k + 1] != 0) k = (k + 1) & mask_;
            slots_[2 * k] = tag;
            slots_[2 * k + 1] = static_cast<std::uint32_t>(id + 1);
        }
    }

    TextOf textOf_;
    std::vector<std::uint32_t>& slots_;
    std::vector<std::uint32_t>& where_;
    std::size_t mask_ = 0;
};

// ---- The alignment --------------------------------------------------------------------

using IndexPair = std::pair<std::uint32_t, std::uint32_t>;  // old, new

// How a new line got its translation: kept in place by the diff, moved, or like an old
// line in its changed block.
enum class Match : unsigned char { None, Kept, Moved, Like };

// The alignment's scratch, the workspace's.
struct AlignScratch {
    std::vector<std::uint32_t> ends, before;  // of IncreasingChain
    // The anchors of the regions being split, outermost first: a region's go after those
    // of the regions around it and are gone once it is done.
    std::vector<IndexPair> anchors;
    std::vector<std::uint32_t>* byId = nullptr;  // four words an id, where the id table was
    std::vector<std::uint32_t>* next = nullptr;  // by old line, where the ids' first lines were
    std::vector<std::uint32_t>* kept = nullptr;  // by new line
};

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

// A shortest edit script where it is cheap, anchors where it is not: the old and new
// id sequences give, for each new line, the old line it stays equal to.
class Aligner {
public:
    Aligner(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, std::size_t ids,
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

    // For each new line the old line it keeps (kNone: none), increasing where set: in
    // the scratch's `kept`.
    void Align() { Region(0, a_.size(), 0, b_.size(), 0); }

    // What the diff inserted takes an equal line it deleted, anywhere, first come first
    // served in file order.
    void MatchMoved(std::vector<std::uint32_t>& from, std::vector<Match>& how, std::vector<unsigned char>& taken) {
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

private:
    // An id's four words together: the lines that ask for one ask for the others.
    enum : std::size_t { kCountA, kCountB, kHead, kTail };
    std::uint32_t& CountA(std::uint32_t id) { return byId_[4 * std::size_t{id} + kCountA]; }
    std::uint32_t& CountB(std::uint32_t id) { return byId_[4 * std::size_t{id} + kCountB]; }
    std::uint32_t& Head(std::uint32_t id) { return byId_[4 * std::size_t{id} + kHead]; }
    std::uint32_t& Tail(std::uint32_t id) { return byId_[4 * std::size_t{id} + kTail]; }

    // Lists of old lines by id, in file order, through Head, Tail and next_.
    void Append(std::uint32_t id, std::size_t i) {
        next_[i] = kNone;
        if (Head(id) == kNone)
            Head(id) = static_cast<std::uint32_t>(i);
        else
            next_[Tail(id)] = static_cast<std::uint32_t>(i);
        Tail(id) = static_cast<std::uint32_t>(i);
    }

    // Cheaper than a diff that would find nothing: most changed regions share no line.
    bool ShareALine(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
        for (std::size_t j = b0; j < b1; ++j) CountB(b_[j]) = 1;
        bool shared = false;
        for (std::size_t i = a0; i < a1 && !shared; ++i) shared = CountB(a_[i]) != 0;
        for (std::size_t j = b0; j < b1; ++j) CountB(b_[j]) = 0;
        return shared;
    }

    void Keep(std::size_t i, std::size_t j) { kept_[j] = static_cast<std::uint32_t>(i); }

    void Region(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1, int depth) {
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

    void Diff(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
        const std::vector<std::uint32_t> a(a_.begin() + a0, a_.begin() + a1), b(b_.begin() + b0, b_.begin() + b1);
        dtl::Diff<std::uint32_t> diff(a, b);
        diff.compose();
        for (const auto& [id, info] : diff.getSes().getSequence())
            if (info.type == dtl::SES_COMMON)
                Keep(a0 + static_cast<std::size_t>(info.beforeIdx) - 1,
                     b0 + static_cast<std::size_t>(info.afterIdx) - 1);
    }

    // As a histogram diff chooses them: the region's rarest lines among those on both
    // sides (lines once on each side where there are any), the k-th on one side with the
    // k-th on the other, then the longest chain of those that keeps both orders.
    // Appended to the scratch's anchors.
    void Anchors(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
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

    const std::vector<std::uint32_t>& a_;
    const std::vector<std::uint32_t>& b_;
    AlignScratch& scratch_;
    // Scratch by id and by old line, left as found after each use.
    std::vector<std::uint32_t>& byId_;
    std::vector<std::uint32_t>& next_;
    std::vector<std::uint32_t>& kept_;
};

// ---- The distance ---------------------------------------------------------------------

// Myers' bit-parallel edit distance (Hyyrö's form for whole strings), in blocks of 64
// pattern units: one column of the table per text unit, one word operation per block.
template <class U>
class Distance {
public:
    Distance() {
        if constexpr (sizeof(U) == 1)
            rows_.assign(256 * kMaxBlocks, 0);
        else {
            rows_.assign((kMaxPattern + 1) * kMaxBlocks, 0);
            slotKey_.assign(kSlots, U(0));
            slotRow_.assign(kSlots, 0);
        }
    }

    std::size_t operator()(View<U> a, View<U> b, std::size_t limit) {
        if (a.size() > b.size()) std::swap(a, b);
        if (b.size() - a.size() > limit) return limit + 1;
        // A common start and end change no edit distance, and a slight change leaves
        // little between them.
        std::size_t start = 0;
        while (start < a.size() && a[start] == b[start]) ++start;
        a.remove_prefix(start);
        b.remove_prefix(start);
        std::size_t end = 0;
        while (end < a.size() && a[a.size() - 1 - end] == b[b.size() - 1 - end]) ++end;
        a.remove_suffix(end);
        b.remove_suffix(end);
        const std::size_t m = a.size(), n = b.size();
        if (m == 0) return n;  // within the limit: the lengths differ by n
        if (m > kMaxPattern) return limit + 1;

        Build(a);
        const std::size_t blocks = (m + 63) / 64;
        const std::uint64_t last = std::uint64_t{1} << ((m - 1) % 64);
        std::size_t score = m;
        bool beyond = false;
        if (blocks == 1) {
            std::uint64_t pv = ~std::uint64_t{0}, mv = 0;
            for (std::size_t k = 0; k < n && !beyond; ++k) {
                Step(score, Advance(pv, mv, Row(b[k])[0], 1, last));
                beyond = score > limit + (n - 1 - k);
            }
        } else if (blocks == 2) {
            std::uint64_t pv0 = ~std::uint64_t{0}, mv0 = 0, pv1 = ~std::uint64_t{0}, mv1 = 0;
            for (std::size_t k = 0; k < n && !beyond; ++k) {
                const std::uint64_t* row = Row(b[k]);
                Step(score, Advance(pv1, mv1, row[1], Advance(pv0, mv0, row[0], 1, kTop), last));
                beyond = score > limit + (n - 1 - k);
            }
        } else {
            score = Banded(b, m, blocks, limit, last);
            beyond = score > limit;
        }
        Clear(a, blocks);
        return beyond || score > limit ? limit + 1 : score;
    }

private:
    static constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    static constexpr std::size_t kSlots = 2 * kMaxPattern;

    // Three blocks or more: only those that meet the band of rows within `limit` of the
    // column are computed (Ukkonen's band, in Myers' blocks), so a column costs at most
    // limit / 32 + 2 words, whatever the pattern's length. Cells outside the band are
    // more than `limit` anyway: a block that enters the band starts from the block
    // above it plus one a row, and the block below a dropped one from one more a column,
    // values at least the true ones, which leave every cell of `limit` or less exact.
    std::size_t Banded(View<U> text, std::size_t m, std::size_t blocks, std::size_t limit, std::uint64_t last) {
        const std::size_t n = text.size();
        limit = std::min(limit, m + n);  // no distance is more: a wider band changes nothing
        for (std::size_t w = 0; w < blocks; ++w) {
            pv_[w] = ~std::uint64_t{0};
            mv_[w] = 0;
            score_[w] = std::min(64 * (w + 1), m);  // the block's bottom row, in column 0
        }
        std::size_t top = 0, bottom = std::min(blocks - 1, limit / 64);
        for (std::size_t j = 1; j <= n; ++j) {
            for (const std::size_t want = std::min(blocks - 1, (j + limit - 1) / 64); bottom < want;) {
                ++bottom;
                pv_[bottom] = ~std::uint64_t{0};
                mv_[bottom] = 0;
                score_[bottom] = score_[bottom - 1] + std::min(std::size_t{64}, m - 64 * bottom);
            }
            if (j > limit) top = (j - limit - 1) / 64;
            const std::uint64_t* row = Row(text[j - 1]);
            int h = 1;
            // Once every cell of a column is beyond the limit, every later one is: they
            // come from these, from the row above the band (beyond it, being outside), or
            // from row 0, which is j, no less than row 1 under it.
            std::size_t least = ~std::size_t{0};
            for (std::size_t w = top; w <= bottom; ++w) {
                h = Advance(pv_[w], mv_[w], row[w], h, w + 1 == blocks ? last : kTop);
                Step(score_[w], h);
                // No cell of the block is less than its bottom one less its rises.
                const auto rises = static_cast<std::size_t>(std::popcount(pv_[w]));
                least = std::min(least, score_[w] > rises ? score_[w] - rises : 0);
            }
            if (least > limit) return limit + 1;
        }
        return score_[blocks - 1];
    }

    // One column step of a block, given the horizontal difference at its top (-1, 0, +1);
    // returns the one at its bottom row `high`. Without branches: the differences go up
    // and down at random, which no branch predictor follows.
    static int Advance(std::uint64_t& pv, std::uint64_t& mv, std::uint64_t eq, int hin, std::uint64_t high) {
        const std::uint64_t down = hin<0, up = hin> 0;
        const std::uint64_t xv = eq | mv;
        eq |= down;
        const std::uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
        std::uint64_t ph = mv | ~(xh | pv);
        std::uint64_t mh = pv & xh;
        const int hout = static_cast<int>((ph & high) != 0) - static_cast<int>((mh & high) != 0);
        ph = ph << 1 | up;
        mh = mh << 1 | down;
        pv = mh | ~(xv | ph);
        mv = ph & xv;
        return hout;
    }

    // -1 wraps round to one less.
    static void Step(std::size_t& score, int delta) {
        score += static_cast<std::size_t>(static_cast<std::ptrdiff_t>(delta));
    }

    static std::size_t SlotOf(U c) { return (static_cast<std::uint32_t>(c) * 0x9E3779B1u) >> 21 & (kSlots - 1); }

    // The pattern's match bits for unit c, a block a word.
    const std::uint64_t* Row(U c) const {
        if constexpr (sizeof(U) == 1) {
            return &rows_[static_cast<unsigned char>(c) * kMaxBlocks];
        } else {
            for (std::size_t s = SlotOf(c);; s = (s + 1) & (kSlots - 1)) {
                if (slotRow_[s] == 0) return rows_.data();  // row 0 stays all clear
                if (slotKey_[s] == c) return &rows_[slotRow_[s] * kMaxBlocks];
            }
        }
    }

    std::uint64_t* RowToSet(U c) {
        if constexpr (sizeof(U) == 1) {
            return &rows_[static_cast<unsigned char>(c) * kMaxBlocks];
        } else {
            std::size_t s = SlotOf(c);
            for (; slotRow_[s] != 0; s = (s + 1) & (kSlots - 1))
                if (slotKey_[s] == c) return &rows_[slotRow_[s] * kMaxBlocks];
            slotKey_[s] = c;
            slotRow_[s] = static_cast<std::uint16_t>(++rowsUsed_);
            return &rows_[rowsUsed_ * kMaxBlocks];
        }
    }

    void Build(View<U> pattern) {
        for (std::size_t k = 0; k < pattern.size(); ++k) RowToSet(pattern[k])[k / 64] |= std::uint64_t{1} << (k % 64);
    }

    // Leaves the tables as clear as they were, touching only what the pattern set.
    void Clear(View<U> pattern, std::size_t blocks) {
        if constexpr (sizeof(U) == 1) {
            // One word for most lines, where a fill would cost more to start than to do.
            for (const U c : pattern) {
                std::uint64_t* row = &rows_[static_cast<unsigned char>(c) * kMaxBlocks];
                if (blocks == 1)
                    row[0] = 0;
                else
                    std::memset(row, 0, blocks * sizeof *row);
            }
        } else {
            std::fill_n(&rows_[kMaxBlocks], rowsUsed_ * kMaxBlocks, 0);
            for (const U c : pattern) {
                std::size_t s = SlotOf(c);
                while (slotRow_[s] != 0 && slotKey_[s] != c) s = (s + 1) & (kSlots - 1);
                slotRow_[s] = 0;
            }
            rowsUsed_ = 0;
        }
    }

    std::vector<std::uint64_t> rows_;
    std::vector<U> slotKey_;              // wide units: the units of the pattern...
    std::vector<std::uint16_t> slotRow_;  // ...and their rows (0: free)
    std::size_t rowsUsed_ = 0;
    std::uint64_t pv_[kMaxBlocks] = {}, mv_[kMaxBlocks] = {};
    std::size_t score_[kMaxBlocks] = {};
};

// How many units of each kind a line has, the kinds folded into 64 and the counts held
// at 255: lines whose counts differ by d in all are at least (d + the difference of
// their lengths) / 2 edits apart (each edit changes one count by one, or moves a unit
// from one kind to another; folding and holding only make d smaller). A bound in 64
// byte steps, where the distance takes a word a unit.
struct UnitCounts {
    std::uint8_t count[64];

    template <class U>
    void Of(View<U> line) {
        std::fill_n(count, 64, 0);
        for (const U c : line) {
            const auto v = static_cast<std::uint32_t>(c);
            std::uint8_t& n = count[(v ^ v >> 6 ^ v >> 12) & 63];
            n += n != 255;
        }
    }
    std::size_t BoundTo(const UnitCounts& o, std::size_t lengthDifference) const {
        unsigned d = 0;
        for (int k = 0; k < 64; ++k) d += count[k] > o.count[k] ? count[k] - o.count[k] : o.count[k] - count[k];
        return (d + lengthDifference) / 2;
    }
};

// A possible match in a changed block, in the order the matches are made: distance,
// nearness to the new line's place, then the lines. Until exact, the distance is only
// its lower bound, that of the unit counts; such a bound comes up before an exact
// distance of the same value and nearness, so every pair that could come first has
// been computed before an exact one is taken.
struct Candidate {
    std::uint64_t key;  // distance << 5 | offset << 1 | exact
    std::uint32_t newLine, oldLine;

    static constexpr std::uint64_t Key(std::size_t distance, std::size_t offset, bool exact) {
        return std::uint64_t{distance} << 5 | offset << 1 | (exact ? 1 : 0);
    }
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

// The pairs by key, smallest first: keys are few (the distance is at most kMaxEdits),
// and a bucket per key keeps a block's pairs in file order, near each other, where a
// heap of a large block would visit them all over the file. A bound's bucket may gain
// pairs while it is being taken, in no order that matters, as a bound decides nothing;
// an exact one's gains none then, and is taken in the order of its lines.
class PairQueue {
public:
    PairQueue() : buckets_(Candidate::Key(kMaxEdits, kWindow, true) + 1) {}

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

// What a new line gives, as RefreshedLines reads it.
enum class Shape : unsigned char {
    Lone,            // no copy: the line as it stands
    Fresh,           // a copy, and the line as its translation
    Kept,            // a copy and an old translation
    MarkedAsMarked,  // the old pair's mark, a copy and its translation
    MarkedAsWas,     // a mark of the old pair's original, a copy and its translation
};

}  // namespace

template <class U>
RefreshRefusal ReadDoubled(const std::vector<View<U>>& doubled, bool skipEmpty, bool skipHashed,
                           const RefreshUnits<U>& units, std::vector<DoubledUnit<U>>& out) {
    out.clear();
    std::vector<OldUnit> read;
    const RefreshRefusal refusal = ReadUnits(doubled, Rules<U>{skipEmpty, skipHashed, units}, read);
    if (refusal.problem != RefreshProblem::None) return refusal;
    out.reserve(read.size());
    for (const OldUnit u : read) {
        DoubledUnit<U> unit;
        unit.original = OriginalOf(doubled, u);
        unit.pair = u.kind != UnitKind::Lone;
        unit.marked = u.kind == UnitKind::MarkedPair;
        if (unit.pair) unit.translation = TranslationOf(doubled, u);
        if (unit.marked) unit.mark = MarkOf(doubled, u);
        out.push_back(unit);
    }
    return refusal;
}

template <class U>
std::size_t BoundedEditDistance(View<U> a, View<U> b, std::size_t limit) {
    Distance<U> distance;
    return distance(a, b, limit);
}

struct RefreshWorkspace::State {
    std::vector<OldUnit> old;
    std::vector<std::uint32_t> a, b;   // the lines' ids, old units and new lines
    std::vector<std::uint32_t> slots;  // the id table, then four words an id
    std::vector<std::uint32_t> where;  // an id's first line, then next by old line
    std::vector<std::uint32_t> from;   // by new line: the old unit whose translation it keeps
    std::vector<Match> how;            // by new line
    std::vector<unsigned char> taken;  // by old unit
    std::vector<Shape> shape;          // by new line: the result
    AlignScratch align;
    // A changed block's.
    std::vector<std::size_t> oldSizes;    // of the block's old lines, 0 for those that cannot match
    std::vector<Candidate> pairs;         // each new line's pairs together, in order
    std::vector<std::uint32_t> pairsEnd;  // where a new line's pairs end, by its place in the block
    PairQueue queue;

    std::size_t Capacity() const {
        const auto bytes = [](const auto& v) { return v.capacity() * sizeof v[0]; };
        std::size_t n = bytes(old) + bytes(a) + bytes(b) + bytes(slots) + bytes(where) + bytes(from) + bytes(how) +
                        bytes(taken) + bytes(shape) + bytes(align.ends) + bytes(align.before) + bytes(align.anchors) +
                        bytes(oldSizes) + bytes(pairs) + bytes(pairsEnd) + queue.Capacity();
        return n;
    }
};

RefreshWorkspace::RefreshWorkspace() : state_(std::make_unique<State>()) {}
RefreshWorkspace::~RefreshWorkspace() = default;
std::size_t RefreshWorkspace::Capacity() const { return state_->Capacity(); }

template <class U>
RefreshRefusal Refresh(const std::vector<View<U>>& doubled, const std::vector<View<U>>& original, bool skipEmpty,
                       bool skipHashed, const RefreshUnits<U>& units, RefreshWorkspace& workspace,
                       RefreshCounts& counts) {
    RefreshWorkspace::State& ws = workspace.Get();
    counts = {};
    ws.shape.clear();
    const Rules<U> rules{skipEmpty, skipHashed, units};
    std::vector<OldUnit>& old = ws.old;
    old.reserve(doubled.size());
    if (const RefreshRefusal refusal = ReadUnits(doubled, rules, old); refusal.problem != RefreshProblem::None)
        return refusal;
    for (std::size_t j = 0; j < original.size(); ++j)
        if (rules.IsMark(original[j]) || (rules.WantsCopy(original[j]) && rules.CopyWouldMark(original[j])))
            return {RefreshProblem::MarkInOriginal, j + 1, true};

    const std::size_t oldCount = old.size(), newCount = original.size();
    const auto was = [&](std::size_t i) { return OriginalOf(doubled, old[i]); };
    std::vector<std::uint32_t>& a = ws.a;
    std::vector<std::uint32_t>& b = ws.b;
    a.resize(oldCount);
    b.resize(newCount);
    std::size_t idCount = 0;
    {
        // An id's first line: an old unit, or oldCount + a new line.
        const auto textOf = [&](std::uint32_t where) {
            return where < oldCount ? was(where) : original[where - oldCount];
        };
        using Ids = LineIds<U, decltype(textOf)>;
        Ids ids(std::max(oldCount, newCount), oldCount + newCount, textOf, ws.slots, ws.where);
        // The tags first, in place of the ids, so that the slots can be asked for ahead.
        for (std::size_t i = 0; i < oldCount; ++i) a[i] = Ids::TagOf(was(i));
        for (std::size_t j = 0; j < newCount; ++j) b[j] = Ids::TagOf(original[j]);
        constexpr std::size_t kAhead = 16;
        for (std::size_t k = 0; k < oldCount + newCount; ++k) {
            if (k + kAhead < oldCount + newCount)
                ids.Prefetch(k + kAhead < oldCount ? a[k + kAhead] : b[k + kAhead - oldCount]);
            const auto where = static_cast<std::uint32_t>(k);
            std::uint32_t& tagThenId = k < oldCount ? a[k] : b[k - oldCount];
            tagThenId = ids.Intern(textOf(where), tagThenId, where);
        }
        idCount = ids.Count();
    }
    ws.align.byId = &ws.slots;
    ws.align.next = &ws.where;
    ws.align.kept = &ws.from;
    Aligner aligner(a, b, idCount, ws.align);
    aligner.Align();
    std::vector<std::uint32_t>& from = ws.from;  // the old unit whose translation a new line keeps
    std::vector<Match>& how = ws.how;
    std::vector<unsigned char>& taken = ws.taken;
    how.assign(newCount, Match::None);
    taken.assign(oldCount, 0);
    for (std::size_t j = 0; j < newCount; ++j)
        if (from[j] != kNone) {
            how[j] = Match::Kept;
            taken[from[j]] = 1;
        }
    aligner.MatchMoved(from, how, taken);

    // Changed blocks: between two lines the diff kept, what it deleted and inserted. The
    // pairs come up smallest distance first, then nearest place; a pair's distance is
    // computed only when its lower bound comes up, and most never do: a line once
    // matched, or an old line once taken, leaves its other pairs behind.
    Distance<U> distance;
    std::vector<std::size_t>& oldSizes = ws.oldSizes;
    std::vector<Candidate>& pairs = ws.pairs;
    std::vector<std::uint32_t>& pairsEnd = ws.pairsEnd;
    PairQueue& queue = ws.queue;
    queue.Reset();
    constexpr std::size_t kNoLine = ~std::size_t{0};
    UnitCounts newCounts;
    std::vector<UnitCounts> oldCounts(2 * kWindow + 1);
    std::vector<std::size_t> cachedFor(oldCounts.size());  // the old line whose counts are there
    // The pair with its distance, or, beyond the limit, as it was.
    const auto Computed = [&](const Candidate& c) {
        const View<U> text = was(c.oldLine), line = original[c.newLine];
        const std::size_t limit = LimitFor(text.size(), line.size());
        const std::size_t d = distance(text, line, limit);
        return d <= limit ? Candidate{Candidate::Key(d, c.key >> 1 & 15, true), c.newLine, c.oldLine} : c;
    };
    const auto matchBlock = [&](std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
        oldSizes.assign(a1 - a0, 0);
        for (std::size_t i = a0; i < a1; ++i)
            if (!taken[i] && old[i].kind != UnitKind::Lone && was(i).size() >= kMinSimilar)
                oldSizes[i - a0] = was(i).size();
        pairs.clear();
        pairsEnd.assign(b1 - b0, 0);
        const std::uint64_t oldSpan = a1 - a0, newSpan = b1 - b0;
        std::fill(cachedFor.begin(), cachedFor.end(), kNoLine);
        for (std::size_t j = b0; j < b1; ++j) {
            const View<U> line = original[j];
            const std::size_t first = pairs.size();
            if (how[j] == Match::None && line.size() >= kMinSimilar && rules.WantsCopy(line)) {
                const std::size_t at = a0 + static_cast<std::size_t>((2 * (j - b0) + 1) * oldSpan / (2 * newSpan));
                const std::size_t lo = at > a0 + kWindow ? at - kWindow : a0;
                const std::size_t hi = std::min(a1, at + kWindow + 1);
                bool counted = false;
                for (std::size_t i = lo; i < hi; ++i) {
                    const std::size_t size = oldSizes[i - a0];
                    if (size == 0) continue;
                    const std::size_t limit = LimitFor(size, line.size());
                    const std::size_t lengthDifference = std::max(size, line.size()) - std::min(size, line.size());
                    if (lengthDifference > limit) continue;
                    if (!counted) {
                        newCounts.Of(line);
                        counted = true;
                    }
                    // The window only moves on: the old lines' counts are kept for as long
                    // as it can hold them.
                    UnitCounts& oldOne = oldCounts[i % oldCounts.size()];
                    if (cachedFor[i % oldCounts.size()] != i) {
                        oldOne.Of(was(i));
                        cachedFor[i % oldCounts.size()] = i;
                    }
                    const std::size_t bound = newCounts.BoundTo(oldOne, lengthDifference);
                    if (bound > limit) continue;
                    const Candidate c{Candidate::Key(bound, i > at ? i - at : at - i, false),
                                      static_cast<std::uint32_t>(j), static_cast<std::uint32_t>(i)};
                    // At most 2 * kWindow + 1 of them: an insertion keeps them in order.
                    std::size_t k = pairs.size();
                    pairs.push_back(c);
                    for (; k > first && pairs[k - 1] > c; --k) pairs[k] = pairs[k - 1];
                    pairs[k] = c;
                }
            }
            pairsEnd[j - b0] = static_cast<std::uint32_t>(pairs.size());
            // The pairs that come before the line's best so far are computed now, while
            // their lines are at hand; the first of the rest waits in the queue for them.
            std::uint64_t best = ~std::uint64_t{0};
            std::size_t k = first;
            for (; k < pairs.size() && pairs[k].key < best; ++k) {
                const Candidate exact = Computed(pairs[k]);
                if (exact.key & 1) {
                    queue.Push({exact, kNone});
                    best = std::min(best, exact.key);
                }
            }
            if (k < pairs.size()) queue.Push({pairs[k], static_cast<std::uint32_t>(k)});
        }
        queue.Drain([&](const Pending& p) {
            const Candidate c = p.pair;
            if (how[c.newLine] != Match::None) return;  // its other pairs never come up
            if (p.next != kNone) {
                if (p.next + 1 < pairsEnd[c.newLine - b0]) queue.Push({pairs[p.next + 1], p.next + 1});
                if (taken[c.oldLine]) return;
                const Candidate exact = Computed(c);
                if (exact.key & 1) queue.Push({exact, kNone});
                return;
            }
            if (taken[c.oldLine]) return;
            from[c.newLine] = c.oldLine;
            how[c.newLine] = Match::Like;
            taken[c.oldLine] = 1;
        });
    };
    for (std::size_t i = 0, j = 0;;) {
        std::size_t jEnd = j;
        while (jEnd < newCount && how[jEnd] != Match::Kept) ++jEnd;
        const std::size_t iEnd = jEnd < newCount ? from[jEnd] : oldCount;
        if (jEnd > j && iEnd > i) matchBlock(i, iEnd, j, jEnd);
        if (jEnd == newCount) break;
        i = iEnd + 1;
        j = jEnd + 1;
    }

    // The mark a kept translation goes with, if any: its text differs from the line.
    const auto markOf = [&](std::size_t j) {
        const OldUnit unit = old[from[j]];
        if (unit.kind == UnitKind::MarkedPair)
            return MarkOf(doubled, unit) != original[j] ? Shape::MarkedAsMarked : Shape::Kept;
        if (how[j] == Match::Like) return OriginalOf(doubled, unit) != original[j] ? Shape::MarkedAsWas : Shape::Kept;
        return Shape::Kept;
    };
    ws.shape.resize(newCount);
    for (std::size_t j = 0; j < newCount; ++j) {
        if (how[j] == Match::None)
            ++counts.added;
        else if (how[j] == Match::Like)
            ++counts.changed;
        else
            ++counts.unchanged;
        ws.shape[j] = !rules.WantsCopy(original[j]) ? Shape::Lone : how[j] == Match::None ? Shape::Fresh : markOf(j);
    }
    counts.removed = oldCount - counts.unchanged - counts.changed;
    return {};
}

template <class U>
std::size_t RefreshedLines(const RefreshWorkspace& workspace, const std::vector<View<U>>& doubled,
                           const std::vector<View<U>>& original, std::size_t j, RefreshLine<U> (&lines)[3]) {
    using Prefix = typename RefreshLine<U>::Prefix;
    const RefreshWorkspace::State& ws = workspace.Get();
    const View<U> line = original[j];
    const Shape shape = ws.shape[j];
    if (shape == Shape::Lone) {
        lines[0] = {Prefix::None, line};
        return 1;
    }
    if (shape == Shape::Fresh) {
        lines[0] = {Prefix::Hash, line};
        lines[1] = {Prefix::None, line};
        return 2;
    }
    const OldUnit unit = ws.old[ws.from[j]];
    std::size_t n = 0;
    if (shape == Shape::MarkedAsMarked) lines[n++] = {Prefix::Mark, MarkOf(doubled, unit)};
    if (shape == Shape::MarkedAsWas) lines[n++] = {Prefix::Mark, OriginalOf(doubled, unit)};
    lines[n++] = {Prefix::Hash, line};
    lines[n++] = {Prefix::None, TranslationOf(doubled, unit)};
    return n;
}

template <class U>
RefreshRefusal Refresh(const std::vector<View<U>>& doubled, const std::vector<View<U>>& original, bool skipEmpty,
                       bool skipHashed, const RefreshUnits<U>& units, std::vector<RefreshLine<U>>& out,
                       RefreshCounts& counts) {
    out.clear();
    RefreshWorkspace workspace;
    const RefreshRefusal refusal = Refresh(doubled, original, skipEmpty, skipHashed, units, workspace, counts);
    if (refusal.problem != RefreshProblem::None) return refusal;
    std::size_t size = 0;
    for (const Shape shape : workspace.Get().shape)
        size += shape == Shape::Lone ? 1 : shape == Shape::Fresh || shape == Shape::Kept ? 2 : 3;
    out.reserve(size);
    RefreshLine<U> lines[3];
    for (std::size_t j = 0; j < original.size(); ++j) {
        const std::size_t n = RefreshedLines(workspace, doubled, original, j, lines);
        out.insert(out.end(), lines, lines + n);
    }
    return refusal;
}

template RefreshRefusal ReadDoubled<char>(const std::vector<View<char>>&, bool, bool, const RefreshUnits<char>&,
                                          std::vector<DoubledUnit<char>>&);
template RefreshRefusal ReadDoubled<char16_t>(const std::vector<View<char16_t>>&, bool, bool,
                                              const RefreshUnits<char16_t>&, std::vector<DoubledUnit<char16_t>>&);
template RefreshRefusal ReadDoubled<char32_t>(const std::vector<View<char32_t>>&, bool, bool,
                                              const RefreshUnits<char32_t>&, std::vector<DoubledUnit<char32_t>>&);

template RefreshRefusal Refresh<char>(const std::vector<View<char>>&, const std::vector<View<char>>&, bool, bool,
                                      const RefreshUnits<char>&, std::vector<RefreshLine<char>>&, RefreshCounts&);
template RefreshRefusal Refresh<char16_t>(const std::vector<View<char16_t>>&, const std::vector<View<char16_t>>&, bool,
                                          bool, const RefreshUnits<char16_t>&, std::vector<RefreshLine<char16_t>>&,
                                          RefreshCounts&);
template RefreshRefusal Refresh<char32_t>(const std::vector<View<char32_t>>&, const std::vector<View<char32_t>>&, bool,
                                          bool, const RefreshUnits<char32_t>&, std::vector<RefreshLine<char32_t>>&,
                                          RefreshCounts&);

template RefreshRefusal Refresh<char>(const std::vector<View<char>>&, const std::vector<View<char>>&, bool, bool,
                                      const RefreshUnits<char>&, RefreshWorkspace&, RefreshCounts&);
template std::size_t RefreshedLines<char>(const RefreshWorkspace&, const std::vector<View<char>>&,
                                          const std::vector<View<char>>&, std::size_t, RefreshLine<char> (&)[3]);
template RefreshRefusal Refresh<char16_t>(const std::vector<View<char16_t>>&, const std::vector<View<char16_t>>&, bool,
                                          bool, const RefreshUnits<char16_t>&, RefreshWorkspace&, RefreshCounts&);
template std::size_t RefreshedLines<char16_t>(const RefreshWorkspace&, const std::vector<View<char16_t>>&,
                                              const std::vector<View<char16_t>>&, std::size_t,
                                              RefreshLine<char16_t> (&)[3]);
template RefreshRefusal Refresh<char32_t>(const std::vector<View<char32_t>>&, const std::vector<View<char32_t>>&, bool,
                                          bool, const RefreshUnits<char32_t>&, RefreshWorkspace&, RefreshCounts&);
template std::size_t RefreshedLines<char32_t>(const RefreshWorkspace&, const std::vector<View<char32_t>>&,
                                              const std::vector<View<char32_t>>&, std::size_t,
                                              RefreshLine<char32_t> (&)[3]);

template std::size_t BoundedEditDistance<char>(View<char>, View<char>, std::size_t);
template std::size_t BoundedEditDistance<char16_t>(View<char16_t>, View<char16_t>, std::size_t);
template std::size_t BoundedEditDistance<char32_t>(View<char32_t>, View<char32_t>, std::size_t);

}  // namespace vrnl
