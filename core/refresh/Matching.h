#pragma once
// What the matchers of a refresh share: both texts, the old units, and for each new line
// the old unit whose translation it keeps and how it came by it.

#include <cstdint>
#include <vector>

#include "core/refresh/Aligner.h"
#include "core/refresh/Markup.h"
#include "core/refresh/Rules.h"

namespace vrnl::refresh {

template <class U>
struct Matching {
    const std::vector<View<U>>& doubled;
    const std::vector<View<U>>& original;  // the new one
    const std::vector<OldUnit>& old;
    const Rules<U>& rules;
    Ascii<U> ascii;
    std::vector<std::uint32_t>& from;     // by new line: the old unit whose translation it keeps
    std::vector<Match>& how;              // by new line
    std::vector<unsigned char>& taken;    // by old unit
    std::vector<std::uint32_t>& oldKeys;  // by old unit: its key prefix's length, 0 for none

    View<U> Was(std::size_t i) const { return OriginalOf(doubled, old[i]); }
    // An old unit a new line may still be like: a pair not yet taken, long enough.
    bool Open(std::size_t i) const { return !taken[i] && old[i].kind != UnitKind::Lone; }
    // A new line that may still be like an old one.
    bool Seeking(std::size_t j) const { return how[j] == Match::None && rules.WantsCopy(original[j]); }
    // The new line's key prefix, as compared with old unit i: only a key unit's
    // counterpart folds its key.
    std::size_t NewKey(std::size_t j, std::size_t i) const { return oldKeys[i] ? KeyLength(original[j], ascii) : 0; }
    void Take(std::size_t j, std::size_t i) {
        from[j] = static_cast<std::uint32_t>(i);
        how[j] = Match::Like;
        taken[i] = 1;
    }
};

// The old units' keys, into m.oldKeys: a unit's prefix "KEY = " counts as a key when its
// translation begins with the same prefix (a key is never translated), and only in a
// file most of whose pairs have one, and most of its first 256 (a message file of keys,
// not prose that begins so).
template <class U>
void FindKeys(Matching<U>& m);

// New lines without a match take the open old unit of the same key: a key names one
// message, whatever its text became. Only keys that stand once on each side.
template <class U>
void MatchKeys(Matching<U>& m, std::vector<std::uint64_t>& scratch);

// Keys renamed in part: where a changed match's keys differ in one of their parts (split
// at ".", "_", "$", "-", "/" and ":"), that part is renamed in every key, and a new line
// without a match takes the open old unit whose key, so renamed, is its own.
template <class U>
void MatchRenamedKeys(Matching<U>& m, std::vector<std::uint64_t>& scratch);

// Words renamed: where a changed match puts one word in another's place (between words
// both keep; lines of up to 48 words), that word counts as renamed everywhere, and a new
// line still without a match keeps the translation of the old line that, with its
// renamed words put in, is that very line. Only where such lines are left.
template <class U>
void MatchRenamedWords(Matching<U>& m, std::vector<std::uint64_t>& scratch);

}  // namespace vrnl::refresh
