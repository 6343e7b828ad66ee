#pragma once
// What is left to translate in a doubled file: its pairs read by the one rule for a
// doubled text (DoubledText.h), each translated (its line differs from its original),
// untranslated (the line is its original still) or marked "#| " for review.

#include <cstddef>
#include <string>
#include <vector>

#include "core/Composed.h"
#include "core/Options.h"

namespace vrnl {

// A line a translator has still to see to: the line of an untranslated pair's
// translation, or of a review mark (1-based), and its text as a person reads it.
struct LineLeft {
    std::size_t line;
    std::wstring text;
    bool marked;
};

struct TranslationStats {
    std::size_t pairs = 0;
    std::size_t translated = 0;    // unmarked pairs whose translation differs from the original
    std::size_t untranslated = 0;  // unmarked pairs whose translation is the original still
    std::size_t marked = 0;        // pairs under a review mark
    std::size_t notDoubledAt = 0;  // the line at which the file does not read as doubled (0: it does)
    std::vector<LineLeft> left;    // when asked for, in the file's order

    bool Doubled() const { return notDoubledAt == 0; }
    // Nothing left to do: every pair translated, and no mark.
    bool Done() const { return Doubled() && untranslated == 0 && marked == 0; }
    // Translated pairs of all, in per cent rounded down (100 for a file without pairs).
    unsigned SharePercent() const;
    TranslationStats& operator+=(const TranslationStats& other);
};

// Reads `path` under `options` (which lines got copies), by the reading rules, in its
// own units; with `lines`, the lines left too. Raises EInOutError, or plat::Exception
// for a marked file that is not a whole number of its units; ERunCancelled once `stop`
// asks, which it heeds as the lines are read.
TranslationStats StatsOf(const std::wstring& path, const TOptions& options, bool lines, const StopSignal& stop = {});

// "пар 120, переведено 100, не переведено 15, помечено «#|» 5 (83 %)".
std::wstring StatsText(const TranslationStats& stats);

}  // namespace vrnl
