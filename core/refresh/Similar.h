#pragma once
// When two lines are similar, and how far apart they are: the edit distance of the lines
// folded (each markup token, placeholder, escape and key one unit), within a limit that
// grows with the longer line.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/refresh/Distance.h"
#include "core/refresh/Markup.h"
#include "core/refresh/UnitCounts.h"

namespace vrnl::refresh {

// Under 4 units, a third of the length leaves at most one edit: any two short words
// would count as alike.
inline constexpr std::size_t kMinSimilar = 4;

// The edits two lines may be apart and still be similar, by the longer one's folded
// length: a third of it for short lines, rising to a half at 96 units and more. A long
// line rewritten in part still carries much of its translation's sense; two unrelated
// sentences are some 0.6 of their length apart or more.
constexpr std::size_t LimitFor(std::size_t longer) {
    return longer / 3 + longer * std::min<std::size_t>(longer, 96) / 576;
}

// A line as it is compared: its folded length and the counts of its folded units.
struct Measure {
    std::size_t length = 0;
    UnitCounts counts;
};

template <class U>
class Comparer {
public:
    explicit Comparer(const Ascii<U>& ascii) : ascii_(ascii) {}

    // The line with `key` units of key prefix.
    Measure Of(std::basic_string_view<U> line, std::size_t key) const {
        Measure m;
        m.counts.Clear();
        if (key == 0 && !MayHaveMarkup(line, ascii_)) {
            for (const U u : line) m.counts.Add(static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<U>>(u)));
            m.length = line.size();
            return m;
        }
        m.length = Fold(line, key, ascii_, [&](std::uint32_t v) { m.counts.Add(v); });
        return m;
    }

    // The distance of a (with keyA units of key) and b (keyB) folded, when it is at
    // most the limit of their lengths; otherwise kBeyond.
    static constexpr std::size_t kBeyond = ~std::size_t{0};
    std::size_t operator()(std::basic_string_view<U> a, std::size_t keyA, std::basic_string_view<U> b,
                           std::size_t keyB) {
        if (keyA == 0 && keyB == 0 && !MayHaveMarkup(a, ascii_) && !MayHaveMarkup(b, ascii_)) {
            const std::size_t limit = LimitFor(std::max(a.size(), b.size()));
            const std::size_t d = raw_(a, b, limit);
            return d <= limit ? d : kBeyond;
        }
        foldedA_.clear();
        foldedB_.clear();
        Fold(a, keyA, ascii_, [&](std::uint32_t v) { foldedA_.push_back(static_cast<char32_t>(v)); });
        Fold(b, keyB, ascii_, [&](std::uint32_t v) { foldedB_.push_back(static_cast<char32_t>(v)); });
        const std::size_t limit = LimitFor(std::max(foldedA_.size(), foldedB_.size()));
        if (!folded_) folded_ = std::make_unique<Distance<char32_t>>();  // its tables only where lines have markup
        const std::size_t d = (*folded_)(foldedA_, foldedB_, limit);
        return d <= limit ? d : kBeyond;
    }

private:
    Ascii<U> ascii_;
    Distance<U> raw_;
    std::unique_ptr<Distance<char32_t>> folded_;
    std::u32string foldedA_, foldedB_;
};

}  // namespace vrnl::refresh
