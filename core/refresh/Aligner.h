#pragma once
// The alignment of the two originals' line ids: a shortest edit script where it is
// cheap, the rarest shared lines as anchors where it is not, then equal lines that
// moved.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vrnl::refresh {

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
    std::vector<std::uint16_t> table;            // of the shortest edit script
    std::vector<std::uint32_t>* byId = nullptr;  // four words an id, where the id table was
    std::vector<std::uint32_t>* next = nullptr;  // by old line, where the ids' first lines were
    std::vector<std::uint32_t>* kept = nullptr;  // by new line
};

// The longest chain of the pairs from `base` on (in increasing new order) whose old
// indices increase too, in their place.
void IncreasingChain(std::vector<IndexPair>& pairs, std::size_t base, AlignScratch& scratch);

// The lines a shortest edit script of a[0, m) and b[0, n) keeps, in order, appended to
// `kept`: a longest common subsequence, each match taken as early as it can be. Time and
// memory m·n: for the small regions the aligner gives it.
void CommonLines(const std::uint32_t* a, std::size_t m, const std::uint32_t* b, std::size_t n,
                 std::vector<std::uint16_t>& table, std::vector<IndexPair>& kept);

class Aligner {
public:
    // The old and new lines' ids, each less than `ids`; the scratch's vectors are taken
    // over (`byId`, `next` and `kept` must be set).
    Aligner(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, std::size_t ids,
            AlignScratch& scratch);

    // For each new line the old line it keeps (kNone: none), increasing where set: in
    // the scratch's `kept`.
    void Align() { Region(0, a_.size(), 0, b_.size(), 0); }

    // What the diff inserted takes an equal line it deleted, anywhere, first come first
    // served in file order.
    void MatchMoved(std::vector<std::uint32_t>& from, std::vector<Match>& how, std::vector<unsigned char>& taken);

private:
    // An id's four words together: the lines that ask for one ask for the others.
    enum : std::size_t { kCountA, kCountB, kHead, kTail };
    std::uint32_t& CountA(std::uint32_t id) { return byId_[4 * std::size_t{id} + kCountA]; }
    std::uint32_t& CountB(std::uint32_t id) { return byId_[4 * std::size_t{id} + kCountB]; }
    std::uint32_t& Head(std::uint32_t id) { return byId_[4 * std::size_t{id} + kHead]; }
    std::uint32_t& Tail(std::uint32_t id) { return byId_[4 * std::size_t{id} + kTail]; }

    void Append(std::uint32_t id, std::size_t i);
    bool ShareALine(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1);
    void Keep(std::size_t i, std::size_t j) { kept_[j] = static_cast<std::uint32_t>(i); }
    void Region(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1, int depth);
    void Diff(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1);
    void Anchors(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1);

    const std::vector<std::uint32_t>& a_;
    const std::vector<std::uint32_t>& b_;
    AlignScratch& scratch_;
    // Scratch by id and by old line, left as found after each use.
    std::vector<std::uint32_t>& byId_;
    std::vector<std::uint32_t>& next_;
    std::vector<std::uint32_t>& kept_;
};

}  // namespace vrnl::refresh
