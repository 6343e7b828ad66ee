// The refresh put together (Refresh in core/Refresh.h): the doubled file read, both
// originals aligned, what is left matched, and the result read back a line at a time.

#include "core/Refresh.h"

#include <algorithm>

#include "core/refresh/Carry.h"
#include "core/refresh/ChangedBlock.h"
#include "core/refresh/LineIds.h"
#include "core/refresh/Matching.h"
#include "core/refresh/ReadUnits.h"
#include "core/refresh/Workspace.h"

namespace vrnl {

using namespace refresh;

namespace {

// The doubled file read into units, and the new original checked for lines that would
// read as marks once doubled.
template <class U>
RefreshRefusal Read(const std::vector<View<U>>& doubled, const std::vector<View<U>>& original, const Rules<U>& rules,
                    std::vector<OldUnit>& old) {
    old.reserve(doubled.size());
    if (const RefreshRefusal refusal = ReadUnits(doubled, rules, old); refusal.problem != RefreshProblem::None)
        return refusal;
    // A line is refused for its own text, or for its copy's where it would get one. Lines without
    // a copy are still tested as they stand, since they go into the result too. The reported
    // number is 1-based.
    for (std::size_t j = 0; j < original.size(); ++j)
        if (rules.IsMark(original[j]) || (rules.WantsCopy(original[j]) && rules.CopyWouldMark(original[j])))
            return {RefreshProblem::MarkInOriginal, j + 1, true};
    return {};
}

// Equal lines get equal ids: ws.a by old unit, ws.b by new line. Returns how many ids.
template <class U>
std::size_t Identify(RefreshWorkspace::State& ws, const std::vector<View<U>>& doubled,
                     const std::vector<View<U>>& original) {
    const std::size_t oldCount = ws.old.size(), newCount = original.size();
    const auto was = [&](std::size_t i) { return OriginalOf(doubled, ws.old[i]); };
    std::vector<std::uint32_t>& a = ws.a;
    std::vector<std::uint32_t>& b = ws.b;
    a.resize(oldCount);
    b.resize(newCount);
    // An id's first line: an old unit, or oldCount + a new line.
    const auto textOf = [&](std::uint32_t where) { return where < oldCount ? was(where) : original[where - oldCount]; };
    using Ids = LineIds<U, decltype(textOf)>;
    Ids ids(std::max(oldCount, newCount), oldCount + newCount, textOf, ws.slots, ws.where);
    // The tags first, in place of the ids, so that the slots can be asked for ahead.
    for (std::size_t i = 0; i < oldCount; ++i) a[i] = Ids::TagOf(was(i));
    for (std::size_t j = 0; j < newCount; ++j) b[j] = Ids::TagOf(original[j]);
    constexpr std::size_t kAhead = 16;
    // Old units and new lines go through one table in one walk, which is what makes ids comparable
    // between `a` and `b`. The entry 16 places ahead still holds its tag, as ids are written only
    // at `k`: with 10 old units and k = 3, place 19 is b[9].
    for (std::size_t k = 0; k < oldCount + newCount; ++k) {
        if (k + kAhead < oldCount + newCount)
            ids.Prefetch(k + kAhead < oldCount ? a[k + kAhead] : b[k + kAhead - oldCount]);
        const auto where = static_cast<std::uint32_t>(k);
        // One entry serves twice: its tag is passed to Intern, and the id returned then replaces
        // it.
        std::uint32_t& tagThenId = k < oldCount ? a[k] : b[k - oldCount];
        tagThenId = ids.Intern(textOf(where), tagThenId, where);
    }
    return ids.Count();
}

// The lines the diff keeps in place, then the equal ones that moved.
void AlignLines(RefreshWorkspace::State& ws, std::size_t idCount) {
    // The id table's memory is lent to the aligner, which overwrites it, so Identify must have
    // finished. With `kept` set to `ws.from`, Align writes its matches straight where the later
    // passes look for them.
    ws.align.byId = &ws.slots;
    ws.align.next = &ws.where;
    ws.align.kept = &ws.from;
    Aligner aligner(ws.a, ws.b, idCount, ws.align);
    aligner.Align();
    ws.how.assign(ws.b.size(), Match::None);
    ws.taken.assign(ws.a.size(), 0);
    // Kept lines must be flagged on both sides before MatchMoved, which pairs only new lines still
    // at None with old units not yet taken.
    for (std::size_t j = 0; j < ws.b.size(); ++j)
        if (ws.from[j] != kNone) {
            ws.how[j] = Match::Kept;
            ws.taken[ws.from[j]] = 1;
        }
    aligner.MatchMoved(ws.from, ws.how, ws.taken);
}

// Each changed block, between two lines the diff kept: what it removed and inserted.
template <class U>
void MatchChangedBlocks(Matching<U>& m, BlockScratch& scratch) {
    const std::size_t oldCount = m.old.size(), newCount = m.original.size();
    BlockMatcher<U> matcher(m, scratch);
    for (std::size_t i = 0, j = 0;;) {
        std::size_t jEnd = j;
        while (jEnd < newCount && m.how[jEnd] != Match::Kept) ++jEnd;
        // Kept lines have increasing old indices, so each one closes a block on both sides. With 5
        // old units and new lines kept from 0, none and 3, the one block is old [1, 3) against new
        // [1, 2). Moved lines do not close a block. After the last kept line the block runs to
        // both ends.
        const std::size_t iEnd = jEnd < newCount ? m.from[jEnd] : oldCount;
        // A block with lines on one side only has nothing to match.
        if (jEnd > j && iEnd > i) matcher.Match(i, iEnd, j, jEnd);
        if (jEnd == newCount) break;
        i = iEnd + 1;
        j = jEnd + 1;
    }
}

// The shape of each new line and the counts; a changed match's translation takes what
// the new original changed of the parts it shares with the text it was made from.
template <class U>
void Assemble(RefreshWorkspace::State& ws, const Matching<U>& m, RefreshCounts& counts) {
    const std::size_t newCount = m.original.size();
    ws.shape.resize(newCount);
    // Carried texts share one buffer and are recorded by offset, because a pointer would not
    // survive the buffer's growth.
    std::vector<U>& units = ws.CarriedUnits<U>();
    for (std::size_t j = 0; j < newCount; ++j) {
        const Match how = ws.how[j];
        if (how == Match::None)
            ++counts.added;
        else if (how == Match::Like)
            ++counts.changed;
        else
            ++counts.unchanged;
        // A line without a copy goes out alone whatever it matched; its match shows only in the
        // counts.
        if (!m.rules.WantsCopy(m.original[j])) {
            ws.shape[j] = Shape::Lone;
            continue;
        }
        if (how == Match::None) {
            ws.shape[j] = Shape::Fresh;
            continue;
        }
        // The mark a kept translation goes with, if any: the text it was made from,
        // where that differs from the line.
        const OldUnit unit = m.old[ws.from[j]];
        const bool marked = unit.kind == UnitKind::MarkedPair;
        // Under a mark, the translation belongs to the mark's text, not to the original below it.
        const View<U> madeFrom = marked ? MarkOf(m.doubled, unit) : OriginalOf(m.doubled, unit);
        // An unmarked line that was kept or moved equals its original, so only the other cases
        // need comparing. A new line that has gone back to the mark's text no longer differs, and
        // its mark is dropped.
        const bool differs = (marked || how == Match::Like) && madeFrom != m.original[j];
        ws.shape[j] = !differs ? Shape::Kept : marked ? Shape::MarkedAsMarked : Shape::MarkedAsWas;
        // Only a changed match has its translation adjusted; an unchanged line that keeps its mark
        // keeps its translation as it was.
        if (how != Match::Like || !differs) continue;
        const View<U> translation = TranslationOf(m.doubled, unit);
        std::size_t key = ws.keys[ws.from[j]] ? KeyLength(madeFrom, m.ascii) : 0;
        // Carry cuts `key` units off both texts, so the translation must begin with the same key.
        // A shorter translation compares unequal here, which also keeps Carry's substr within its
        // length.
        if (translation.substr(0, key) != madeFrom.substr(0, key)) key = 0;
        const std::size_t at = units.size();
        // Carry leaves the buffer at its old size when it returns false, so `at` and the growth
        // describe exactly this text. Spans are added in increasing `j`, the order RefreshedLines
        // searches by.
        if (Carry(madeFrom, key, translation, m.original[j], m.ascii, units))
            ws.carried.push_back({static_cast<std::uint32_t>(j), static_cast<std::uint32_t>(at),
                                  static_cast<std::uint32_t>(units.size() - at)});
    }
    // Relies on no old unit serving two new lines: of 10 old units, 6 unchanged and 3 changed
    // leave 1 removed.
    counts.removed = m.old.size() - counts.unchanged - counts.changed;
}

}  // namespace

RefreshWorkspace::RefreshWorkspace() : state_(std::make_unique<State>()) {}
// Defined where State is complete, as unique_ptr needs to delete it.
RefreshWorkspace::~RefreshWorkspace() = default;
std::size_t RefreshWorkspace::Capacity() const { return state_->Capacity(); }

template <class U>
RefreshRefusal Refresh(const std::vector<View<U>>& doubled, const std::vector<View<U>>& original, bool skipEmpty,
                       bool skipHashed, const RefreshUnits<U>& units, RefreshWorkspace& workspace,
                       RefreshCounts& counts) {
    RefreshWorkspace::State& ws = workspace.Get();
    // The last run's counts and results go before anything can be refused, so a refusal leaves no
    // shapes, and RefreshedLines has nothing to read.
    counts = {};
    ws.shape.clear();
    ws.carried.clear();
    ws.CarriedUnits<U>().clear();
    const Rules<U> rules{skipEmpty, skipHashed, units};
    if (const RefreshRefusal refusal = Read(doubled, original, rules, ws.old); refusal.problem != RefreshProblem::None)
        return refusal;
    // Identify runs first, as the argument: it fills `ws.a` and `ws.b`, and its count sizes the
    // aligner's table by id.
    AlignLines(ws, Identify(ws, doubled, original));
    // The passes below share `from`, `how` and `taken` through `m`, and Assemble reads the outcome
    // from `ws`. Their order therefore decides which pass gets first pick of a line.
    Matching<U> m{doubled, original, ws.old, rules, Ascii<U>(units), ws.from, ws.how, ws.taken, ws.keys};
    FindKeys(m);
    MatchKeys(m, ws.keyScratch);
    MatchChangedBlocks(m, ws.block);
    MatchRenamedKeys(m, ws.keyScratch);
    MatchRenamedWords(m, ws.keyScratch);
    Assemble(ws, m, counts);
    return {};
}

// Call it only after a Refresh that refused nothing, with the same two vectors and `j` below the
// new line count: the workspace holds indices into them. The views returned point into the
// callers' text or the workspace, so a carried translation lasts only until the next Refresh.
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
    // Read only past the Lone and Fresh returns, since a line without a match has no old unit to
    // index.
    const OldUnit unit = ws.old[ws.from[j]];
    std::size_t n = 0;
    // At most one of the two marks applies, so the result never exceeds the three places in
    // `lines`.
    if (shape == Shape::MarkedAsMarked) lines[n++] = {Prefix::Mark, MarkOf(doubled, unit)};
    if (shape == Shape::MarkedAsWas) lines[n++] = {Prefix::Mark, OriginalOf(doubled, unit)};
    lines[n++] = {Prefix::Hash, line};
    View<U> translation = TranslationOf(doubled, unit);
    if (shape != Shape::Kept) {
        const auto carried = std::lower_bound(ws.carried.begin(), ws.carried.end(), j,
                                              [](const CarriedSpan& s, std::size_t k) { return s.newLine < k; });
        if (carried != ws.carried.end() && carried->newLine == j)
            translation = View<U>(ws.CarriedUnits<U>().data() + carried->at, carried->size);
    }
    lines[n++] = {Prefix::None, translation};
    return n;
}

// The templates' bodies are in this source file, so other files can link only to the unit types
// instantiated here.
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

}  // namespace vrnl
