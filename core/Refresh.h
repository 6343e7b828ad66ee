#pragma once
// Refreshing a translated doubled file: the new version of its original doubled as a
// run doubles it, with every translation that still fits kept. Pure: it works on lines
// already read (no line ends) and gives views into them, so the caller's reading rules,
// byte order marks and writing stay where they are.
//
// Written once over the code unit U (char, char16_t, char32_t). The units that matter
// are given as the values they have in memory, so a UTF-16 BE text passes '#' as 0x2300;
// NUL is 0 in every byte order. The two texts together may have up to 2^32 - 2 lines.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace vrnl {

template <class U>
struct RefreshUnits {
    U hash, bar, space;  // '#', '|', ' '
};

// unchanged + changed + added == new lines; unchanged + changed + removed == old lines.
struct RefreshCounts {
    std::size_t unchanged = 0;  // new lines equal to an old one (moved ones too), translation kept
    std::size_t changed = 0;    // new lines like an old one: its translation kept, for review
    std::size_t added = 0;      // new lines doubled afresh
    std::size_t removed = 0;    // old lines that nothing took
};

enum class RefreshProblem {
    None,
    NotDoubled,      // the doubled file does not read as one (DoubledText.h)
    MarkInOriginal,  // a new line that would read as a review mark once doubled
};

// Why a refresh was refused, and where: a 1-based line of the doubled file, or of the
// new original when inOriginal. Nothing is refused when problem is None.
struct RefreshRefusal {
    RefreshProblem problem = RefreshProblem::None;
    std::size_t line = 0;
    bool inOriginal = false;
};

// One line to write: its prefix ("", "#", "#| ") followed by text, a view into the
// caller's lines (the new original or the doubled file), or, for a translation that took
// the new original's changes, into the workspace: good as long as both are, and until
// the workspace's next refresh.
template <class U>
struct RefreshLine {
    enum class Prefix : unsigned char { None, Hash, Mark } prefix;
    std::basic_string_view<U> text;
};

// The memory a refresh works in, and the result of the last refresh made in it. Each
// refresh leaves its vectors' capacity here for the next: where a fresh page of memory
// costs more than the work done in it (some 13 us a page on a virtual machine), a run
// over many files, or any second refresh, then works in pages already touched. One
// refresh at a time.
class RefreshWorkspace {
public:
    RefreshWorkspace();
    ~RefreshWorkspace();
    RefreshWorkspace(const RefreshWorkspace&) = delete;
    RefreshWorkspace& operator=(const RefreshWorkspace&) = delete;

    // The bytes its vectors hold, used or not.
    std::size_t Capacity() const;

    struct State;  // the refresh's own
    State& Get() { return *state_; }
    const State& Get() const { return *state_; }

private:
    std::unique_ptr<State> state_;
};

// The new original `original` doubled as a run doubles it, except that:
//  - a new line equal to an old original line keeps that old pair's translation: the
//    lines the diff of the two originals keeps in place, then, first come first served in
//    file order, lines it removed in one place and inserted in another (moved);
//  - in a file of keys (most of its pairs "KEY = text", "KEY :text" or "KEY<tab>text"
//    with the key left as it is in the translation), a new line whose key stands once in
//    each file keeps the translation of that key's old line, whatever its text became;
//    and where a changed match's keys differ in one part (between ".", "_", "$", "-",
//    "/" or ":"), that part counts as renamed in every key: a new line still without a
//    match keeps the translation of the old line whose key, so renamed, is its own;
//  - in a changed block (the lines the diff removes and inserts between two kept parts)
//    a new line similar to an old one keeps that old line's translation. It is compared
//    with the old lines of its block within 8 of its place in proportion, and then, if
//    none was similar, with the few anywhere in the block that share its rarest words;
//    each translation goes at most once, the smallest distance first, then the nearest
//    to that place, then the earlier line. Only lines with copies match: a lone line has
//    no translation;
//  - where a changed match puts one word in another's place, the word counts as renamed
//    everywhere: a new line still without a match keeps the translation of the old line
//    that, with its renamed words put in, is that very line;
//  - a line that keeps a translation of another text gets a review mark "#| " + that
//    text above its copy: a mark already there stays as long as the new line differs from
//    its text (the translation was made from it), also on a changed match, and goes once
//    the line is back to it. A changed match counts as changed even when it leaves no mark;
//  - a changed match's translation takes what the new original changed of the parts it
//    shares verbatim with the text it was made from: its key, and its markup tokens,
//    placeholders and escapes (see Carry in core/refresh).
// Similar: both lines at least 4 units long once folded (a key, each "{...}", "<...>",
// "%..." placeholder and "\x" escape folded into one unit), and a Levenshtein distance of
// the folded lines of at most a third of the longer one's folded length, rising to a half
// for lines of 96 units and more. Where the two still differ in more than 1,024 units once
// their common start and end are set aside, they count as unlike.
// A new line that begins "#| ", or that gets a copy and begins "| ", is refused
// (inOriginal); so is a doubled file that does not read as one by the rule of
// DoubledText.h, which is read first.
// The result is left in `workspace`: new line j gives the lines RefreshedLines reads, in
// order. On a refusal there is no result.
template <class U>
RefreshRefusal Refresh(const std::vector<std::basic_string_view<U>>& doubled,
                       const std::vector<std::basic_string_view<U>>& original, bool skipEmpty, bool skipHashed,
                       const RefreshUnits<U>& units, RefreshWorkspace& workspace, RefreshCounts& counts);

// The lines (1 to 3) that new line j gives in the last refresh made in `workspace`, into
// `lines`; returns how many. `doubled` and `original` are the texts that refresh was given.
template <class U>
std::size_t RefreshedLines(const RefreshWorkspace& workspace, const std::vector<std::basic_string_view<U>>& doubled,
                           const std::vector<std::basic_string_view<U>>& original, std::size_t j,
                           RefreshLine<U> (&lines)[3]);

}  // namespace vrnl
