#pragma once
// The edit distance of two lines in units, bounded: Myers' bit-parallel algorithm in a
// band that gives up past the limit.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace vrnl::refresh {

// The pattern's match bits take ceil(m/64) words for each unit it has: a pattern longer
// than this is not compared, which bounds the tables (32 KiB for bytes, 128 KiB wider).
inline constexpr std::size_t kMaxPattern = 1024;
inline constexpr std::size_t kMaxBlocks = kMaxPattern / 64;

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

    std::size_t operator()(std::basic_string_view<U> a, std::basic_string_view<U> b, std::size_t limit) {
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
    std::size_t Banded(std::basic_string_view<U> text, std::size_t m, std::size_t blocks, std::size_t limit,
                       std::uint64_t last) {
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

    void Build(std::basic_string_view<U> pattern) {
        for (std::size_t k = 0; k < pattern.size(); ++k) RowToSet(pattern[k])[k / 64] |= std::uint64_t{1} << (k % 64);
    }

    // Leaves the tables as clear as they were, touching only what the pattern set.
    void Clear(std::basic_string_view<U> pattern, std::size_t blocks) {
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

}  // namespace vrnl::refresh
