#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/DoubledText.h"
#include "core/refresh/Distance.h"
#include "core/Refresh.h"

using namespace std::string_literals;

namespace {

template <class U>
using Text = std::basic_string<U>;
template <class U>
using View = std::basic_string_view<U>;
using Lines = std::vector<std::string>;

const vrnl::RefreshUnits<char> kUnits{'#', '|', ' '};

struct Skips {
    bool empty;
    bool hashed;
};
const Skips kAllSkips[] = {{false, false}, {false, true}, {true, false}, {true, true}};

// A text and numbers after it. (GCC 12 warns, wrongly, of an overlap when a literal is
// put before a temporary string with operator+.)
std::string Join(std::string_view text, std::size_t number, std::string_view more = {}) {
    std::string out(text);
    out += std::to_string(number);
    out += more;
    return out;
}

std::string Name(Skips s) { return Join("skipEmpty=", s.empty) + Join(" skipHashed=", s.hashed); }

// The doubling rule written plainly, as the reference in tests/Reference.h has it.
bool WantsCopy(const std::string& line, Skips s) {
    const bool empty = line.empty() || line[0] == '\0';
    return empty ? !s.empty : !(s.hashed && line[0] == '#');
}

Lines Doubled(const Lines& text, Skips s) {
    Lines out;
    for (const std::string& line : text) {
        if (WantsCopy(line, s)) out.push_back("#" + line);
        out.push_back(line);
    }
    return out;
}

// A line that doubling would turn into something that reads as a review mark.
bool WouldReadAsMark(const std::string& line, Skips s) {
    return line.starts_with("#| ") || (WantsCopy(line, s) && line.starts_with("| "));
}

template <class U>
std::vector<View<U>> Views(const std::vector<Text<U>>& lines) {
    return std::vector<View<U>>(lines.begin(), lines.end());
}

std::vector<std::size_t> Figures(const vrnl::RefreshCounts& c) { return {c.unchanged, c.changed, c.added, c.removed}; }

template <class U>
struct Outcome {
    vrnl::RefreshRefusal refusal;
    std::vector<Text<U>> lines;
    vrnl::RefreshCounts counts;
};

// Refresh in `workspace`, its result read a line at a time and written out as the caller
// writes it: each prefix before its text.
template <class U>
Outcome<U> RunInWorkspace(vrnl::RefreshWorkspace& workspace, const std::vector<Text<U>>& doubled,
                          const std::vector<Text<U>>& original, Skips s, const vrnl::RefreshUnits<U>& units) {
    using Prefix = typename vrnl::RefreshLine<U>::Prefix;
    const std::vector<View<U>> doubledViews = Views(doubled), originalViews = Views(original);
    Outcome<U> r;
    r.counts.added = 99;
    r.refusal = vrnl::Refresh(doubledViews, originalViews, s.empty, s.hashed, units, workspace, r.counts);
    if (r.refusal.problem != vrnl::RefreshProblem::None) return r;
    vrnl::RefreshLine<U> lines[3];
    for (std::size_t j = 0; j < original.size(); ++j) {
        const std::size_t n = vrnl::RefreshedLines(workspace, doubledViews, originalViews, j, lines);
        for (std::size_t k = 0; k < n; ++k) {
            Text<U> text;
            if (lines[k].prefix != Prefix::None) text += units.hash;
            if (lines[k].prefix == Prefix::Mark) text = text + units.bar + units.space;
            r.lines.push_back(text + Text<U>(lines[k].text));
        }
    }
    return r;
}

// The same in a workspace of its own.
template <class U>
Outcome<U> RunIn(const std::vector<Text<U>>& doubled, const std::vector<Text<U>>& original, Skips s,
                 const vrnl::RefreshUnits<U>& units) {
    vrnl::RefreshWorkspace workspace;
    return RunInWorkspace(workspace, doubled, original, s, units);
}

Outcome<char> Refreshed(const Lines& doubled, const Lines& original, Skips s) {
    return RunIn(doubled, original, s, kUnits);
}

// A unit of a doubled file as the refresh reads it (by the one rule of DoubledText.h), its
// parts as views of the lines.
struct Unit {
    std::string_view original, translation, mark;
    bool pair = false, marked = false;
};

std::vector<Unit> Read(const Lines& doubled, Skips s, vrnl::RefreshRefusal* refusal = nullptr) {
    const std::vector<View<char>> views = Views(doubled);
    std::vector<vrnl::TextUnit> read;
    const vrnl::DoubledRule<char> rule{{s.empty, s.hashed, '#'}, '|', ' '};
    const vrnl::ReadingFault fault = vrnl::ReadDoubledText(views, rule, read);
    if (refusal) *refusal = fault.line ? vrnl::RefreshRefusal{vrnl::RefreshProblem::NotDoubled, fault.line, false}
                                       : vrnl::RefreshRefusal{};
    std::vector<Unit> units;
    for (const vrnl::TextUnit& u : read) {
        Unit unit;
        unit.pair = u.kind != vrnl::UnitKind::Lone;
        unit.marked = u.kind == vrnl::UnitKind::MarkedPair;
        unit.original = unit.pair ? views[u.line].substr(1) : views[u.line];
        if (unit.pair) unit.translation = views[u.line + 1];
        if (unit.marked) unit.mark = views[u.line - 1].substr(3);
        units.push_back(unit);
    }
    return units;
}

// The plain table: what the bit-parallel distance must agree with.
std::size_t Levenshtein(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}
std::size_t Levenshtein(const std::string& a, const std::string& b) {
    return Levenshtein(std::u32string(a.begin(), a.end()), std::u32string(b.begin(), b.end()));
}

// The edits two lines of no markup may be apart and be similar, by the longer's length.
std::size_t SimilarLimit(std::size_t longer) { return longer / 3 + longer * std::min<std::size_t>(longer, 96) / 576; }

bool Similar(const std::string& a, const std::string& b) {
    return a.size() >= 4 && b.size() >= 4 && Levenshtein(a, b) <= SimilarLimit(std::max(a.size(), b.size()));
}

// ---- The distance ---------------------------------------------------------------------

// The bounded edit distance the matching measures lines by: exact when at most `limit`,
// otherwise limit + 1.
template <class U>
std::size_t Bounded(View<U> a, View<U> b, std::size_t limit) {
    vrnl::refresh::Distance<U> distance;
    return distance(a, b, limit);
}

struct DistanceCase {
    std::string a, b;
    std::size_t distance;
};

TEST(RefreshDistance, KnownDistances) {
    const std::string long70(70, 'x'), long130(130, 'y');
    const DistanceCase cases[] = {
        {"kitten", "sitting", 3},
        {"flaw", "lawn", 2},
        {"", "abc", 3},
        {"abc", "", 3},
        {"same", "same", 0},
        {"ab", "ba", 2},
        {"a\0b"s, "a\0c"s, 1},
        {long70, long70 + "z", 1},                              // two blocks
        {long70 + "abc" + long70, long70 + "xbx" + long70, 2},  // a common start and end set aside
        {"q" + long130 + "q", "r" + long130 + "r", 2},          // three blocks
        {"q" + long130 + "w", "w" + long130 + "q", 2},
        {long130, std::string(64, 'y') + "-" + std::string(66, 'y'), 1},  // at a block's edge
    };
    for (const DistanceCase& c : cases) {
        EXPECT_EQ(Bounded<char>(c.a, c.b, 1000), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(Bounded<char>(c.b, c.a, 1000), c.distance) << "either way round";
        if (c.distance > 0) {
            EXPECT_EQ(Bounded<char>(c.a, c.b, c.distance - 1), c.distance)
                << "one over the limit reads as limit + 1";
        }
        EXPECT_EQ(Bounded<char>(c.a, c.b, c.distance), c.distance) << "at the limit";
    }
}

// Random strings over few units, of lengths across one, two and four blocks, against
// the plain table, with limits around the true distance.
TEST(RefreshDistance, AgreesWithThePlainTable) {
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        const auto make = [&] {
            std::string s(rng() % 220, 'a');
            for (char& c : s) c = "abc\0"[rng() % 4];
            return s;
        };
        std::string a = make(), b = make();
        // Slight edits of one string are the common case, and the fast one.
        if (round % 2) {
            b = a;
            for (int k = rng() % 6; k > 0 && !b.empty(); --k) b[rng() % b.size()] = 'z';
            if (!b.empty() && rng() % 2) b.erase(rng() % b.size(), 1);
        }
        const std::size_t truth = Levenshtein(a, b);
        for (std::size_t limit : {truth, truth + 3, truth ? truth - 1 : 0, std::size_t{0}, std::size_t(rng() % 250)})
            ASSERT_EQ(Bounded<char>(a, b, limit), std::min(truth, limit + 1))
                << "round " << round << ", limit " << limit;
    }
}

// Wide units go through a table of the pattern's units: many distinct units, so that
// they meet in the table, are still told apart, in both widths.
TEST(RefreshDistance, WideUnitsAreComparedWhole) {
    std::mt19937 rng(9);
    std::vector<char32_t> pool(400);
    for (char32_t& c : pool) c = rng() % 0x110000;
    pool[0] = 0;
    for (int round = 0; round < 1500; ++round) {
        const std::size_t kinds = round % 2 ? pool.size() : 4;
        std::u32string a(rng() % 150, 0), b;
        for (char32_t& c : a) c = pool[rng() % kinds];
        b = a;
        for (int k = rng() % 8; k > 0 && !b.empty(); --k) b[rng() % b.size()] = pool[rng() % pool.size()];
        if (rng() % 3 == 0) b.resize(rng() % 150, pool[1]);
        ASSERT_EQ(Bounded<char32_t>(a, b, 400), Levenshtein(a, b)) << "round " << round;
        std::u16string a16, b16;
        for (char32_t c : a) a16 += static_cast<char16_t>(c);
        for (char32_t c : b) b16 += static_cast<char16_t>(c);
        const std::size_t truth16 =
            Levenshtein(std::u32string(a16.begin(), a16.end()), std::u32string(b16.begin(), b16.end()));
        ASSERT_EQ(Bounded<char16_t>(a16, b16, 400), truth16) << "round " << round;
    }
}

// Patterns of three blocks and more take only the blocks in the band of the limit: long
// lines, slight edits or none alike, limits around the true distance and up to 70.
TEST(RefreshDistance, LongLinesInTheBandAgreeWithThePlainTable) {
    std::mt19937 rng(12);
    for (int round = 0; round < 150; ++round) {
        std::string a(150 + rng() % 860, 'a');  // under the 1024 units compared
        for (char& c : a) c = "abcd"[rng() % 4];
        std::string b = a;
        const int edits = round % 3 == 0 ? 200 : rng() % 40;
        for (int k = 0; k < edits && !b.empty(); ++k) {
            const std::size_t at = rng() % b.size();
            switch (rng() % 3) {
                case 0: b[at] = 'e'; break;
                case 1: b.erase(at, 1); break;
                default: b.insert(at, 1, 'f'); break;
            }
        }
        // Edits near both ends keep a long part between them to compare.
        b.front() = 'g';
        b.back() = 'g';
        const std::size_t truth = Levenshtein(a, b);
        for (std::size_t limit :
             {truth, truth + 1, truth ? truth - 1 : 0, std::size_t{64}, std::size_t(rng() % 71), std::size_t{0}})
            ASSERT_EQ(Bounded<char>(a, b, limit), std::min(truth, limit + 1))
                << "round " << round << ", lengths " << a.size() << " and " << b.size() << ", limit " << limit;
    }
}

TEST(RefreshDistance, LinesThatDifferOverMoreThan1024UnitsAreNotCompared) {
    std::string a(1100, 'a'), b = a;
    b.front() = 'b';
    b.back() = 'b';  // 1100 units between the two ends in each
    EXPECT_EQ(Bounded<char>(a, b, 500), 501u);
    b = a;
    b[50] = 'b';
    b[1000] = 'b';  // 951 units between: compared
    EXPECT_EQ(Bounded<char>(a, b, 500), 2u);
}

// ---- Reading a doubled file -------------------------------------------------------------

// Lines of the units that make the readings differ: empty, "#"-led, NUL-led, "#" alone,
// "|" and spaces near the start; none that doubling would turn into a mark.
std::string RandomLine(std::mt19937& rng, Skips s) {
    for (;;) {
        std::string line(rng() % 5, 'a');
        for (char& c : line) c = "a#|\0 "[rng() % 5];
        if (!WouldReadAsMark(line, s)) return line;
    }
}

TEST(RefreshRead, ADoubledTextReadsBackAsTheText) {
    std::mt19937 rng(1);
    for (Skips s : kAllSkips) {
        for (int round = 0; round < 400; ++round) {
            Lines text(1 + rng() % 12);
            for (std::string& line : text) line = RandomLine(rng, s);
            vrnl::RefreshRefusal refusal;
            const Lines doubled = Doubled(text, s);
            const auto units = Read(doubled, s, &refusal);
            ASSERT_EQ(refusal.problem, vrnl::RefreshProblem::None) << Name(s) << ", round " << round;
            ASSERT_EQ(units.size(), text.size()) << Name(s) << ", round " << round;
            for (std::size_t k = 0; k < text.size(); ++k) {
                ASSERT_EQ(units[k].original, text[k]) << Name(s) << ", round " << round << ", line " << k;
                ASSERT_EQ(units[k].pair, WantsCopy(text[k], s));
                if (units[k].pair) {
                    ASSERT_EQ(units[k].translation, text[k]);
                }
                ASSERT_FALSE(units[k].marked);
            }
        }
    }
}

// The readings that tell a copy from a lone "#" line, and a mark's parts.
TEST(RefreshRead, UnitsOfAMarkedFile) {
    const Lines doubled = {"#| Open the file", "#Open the files", "Ouvrir", "", "#note", "#x", "X", "#last"};
    const auto units = Read(doubled, {true, true});
    ASSERT_EQ(units.size(), 5u);
    EXPECT_TRUE(units[0].pair && units[0].marked);
    EXPECT_EQ(units[0].mark, "Open the file");
    EXPECT_EQ(units[0].original, "Open the files");
    EXPECT_EQ(units[0].translation, "Ouvrir");
    EXPECT_FALSE(units[1].pair);  // the empty line
    EXPECT_FALSE(units[2].pair) << "#note: a copy's line would not begin with #";
    EXPECT_EQ(units[2].original, "#note");
    EXPECT_TRUE(units[3].pair && !units[3].marked);
    EXPECT_EQ(units[3].original, "x");
    EXPECT_FALSE(units[4].pair) << "#last: no line under it";
    EXPECT_EQ(units[4].original, "#last");
}

// ---- Refusals ---------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    Skips skips;
    Lines doubled;
    Lines original;
    vrnl::RefreshProblem problem;
    std::size_t line;
    bool inOriginal;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefreshRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefreshRefusals, NameTheLine) {
    const RefusalCase& c = GetParam();
    const Outcome<char> r = Refreshed(c.doubled, c.original, c.skips);
    EXPECT_EQ(r.refusal.problem, c.problem);
    EXPECT_EQ(r.refusal.line, c.line);
    EXPECT_EQ(r.refusal.inOriginal, c.inOriginal);
}

using P = vrnl::RefreshProblem;
const Lines kFine = {"fine"};

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefreshRefusals,
    ::testing::Values(
        RefusalCase{"PlainLineAtAUnitStart", {true, true}, {"#a", "A", "abc"}, kFine, P::NotDoubled, 3, false},
        RefusalCase{"EmptyLineThatWouldHaveACopy", {false, false}, {"#a", "A", ""}, kFine, P::NotDoubled, 3, false},
        RefusalCase{"CopyAsTheLastLine", {false, false}, {"#a"}, kFine, P::NotDoubled, 1, false},
        RefusalCase{"CopyAsTheLastLineSkipEmpty", {true, false}, {"#a", "A", "#b"}, kFine, P::NotDoubled, 3, false},
        RefusalCase{"HashAloneWhenEmptyLinesHaveNoCopy", {true, false}, {"#"}, kFine, P::NotDoubled, 1, false},
        RefusalCase{"NulLedLineThatWouldHaveACopy", {false, true}, {"\0x"s}, kFine, P::NotDoubled, 1, false},
        RefusalCase{"MarkAsTheLastLineCopied", {true, false}, {"#a", "A", "#| a"}, kFine, P::NotDoubled, 3, false},
        RefusalCase{"MarkOverALineThatNoReadingTakes",
                    {false, false},
                    {"#| x", "X", "y"},
                    kFine,
                    P::NotDoubled,
                    3,
                    false},
        RefusalCase{
            "MarkInTheOriginal", {true, true}, {"#a", "A"}, {"fine", "#| not fine"}, P::MarkInOriginal, 2, true},
        RefusalCase{
            "MarkInTheOriginalThatWouldHaveACopy", {false, false}, {"#a", "A"}, {"#| x"}, P::MarkInOriginal, 1, true},
        RefusalCase{"CopiedLineBeginningBarSpace",
                    {true, true},
                    {"#a", "A"},
                    {"a", "b", "| quoted"},
                    P::MarkInOriginal,
                    3,
                    true},
        RefusalCase{"TheDoubledFileIsReadFirst", {true, true}, {"abc"}, {"#| x"}, P::NotDoubled, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A mark is also the copy of a pair ("| " and the rest is a line that gets a copy), and,
// with SkipHashed, a line of its own: where no pair stands under it, the reading that
// accounts for every line takes it so, and nothing is refused.
TEST(RefreshRefusalsNot, AMarkWithoutItsPairReadsAsAnotherUnit) {
    const struct {
        Lines doubled;
        Skips skips;
    } cases[] = {
        {{"#a", "A", "#| a"}, {true, true}},
        {{"#| x", "", "#a", "A"}, {true, true}},
        {{"#| x", "#| y", "#a", "A"}, {true, true}},
        {{"#| x", "#a", "#b"}, {true, true}},
        {{"#a", "A", "#| x", "#b"}, {false, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Refreshed(c.doubled, kFine, c.skips).refusal.problem, vrnl::RefreshProblem::None) << c.doubled[2];
        EXPECT_FALSE(Read(c.doubled, c.skips).empty());
    }
}

TEST(RefreshRefusalsNot, NearMarksAreOrdinaryLines) {
    const Lines text = {"|quoted", "#|x", "# | y", "|", "#|"};
    for (Skips s : kAllSkips) {
        const Outcome<char> r = Refreshed(Doubled(text, s), text, s);
        EXPECT_EQ(r.refusal.problem, vrnl::RefreshProblem::None) << Name(s);
        EXPECT_EQ(r.lines, Doubled(text, s)) << Name(s);
    }
}

// ---- Cases ------------------------------------------------------------------------------

struct RefreshCase {
    const char* name;
    Skips skips;
    Lines doubled;   // the translated doubled file
    Lines original;  // its new original
    Lines expected;
    std::vector<std::size_t> counts;  // unchanged, changed, added, removed
};

const Skips k11{true, true}, k00{false, false}, k10{true, false}, k01{false, true};
const Lines kOpenClose = {"#Open the file", "Ouvrir le fichier", "#Close", "Fermer"};
const Lines kAlphaBeta = {"#alpha", "A", "#beta", "B", "#gamma", "G"};
// Refreshed once already: the translation was made from "Open the file".
const Lines kMarked = {"#| Open the file", "#Open the files", "Ouvrir le fichier"};
// The text "a line", "", "#comment", "#" in the four readings, "a line" translated and
// the rest as doubling left them, refreshed against this edit of it.
const Lines kMixedEdited = {"#comment", "a line", ""};

std::vector<RefreshCase> Cases() {
    return {
        {"NothingChanged",
         k11,
         {"#one line", "eins", "", "#hash", "#two words", "zwei"},
         {"one line", "", "#hash", "two words"},
         {"#one line", "eins", "", "#hash", "#two words", "zwei"},
         {4, 0, 0, 0}},
        {"AddedAtTheStart",
         k11,
         kAlphaBeta,
         {"new first", "alpha", "beta", "gamma"},
         {"#new first", "new first", "#alpha", "A", "#beta", "B", "#gamma", "G"},
         {3, 0, 1, 0}},
        {"AddedInTheMiddle",
         k11,
         kAlphaBeta,
         {"alpha", "between", "beta", "gamma"},
         {"#alpha", "A", "#between", "between", "#beta", "B", "#gamma", "G"},
         {3, 0, 1, 0}},
        {"AddedAtTheEnd",
         k11,
         kAlphaBeta,
         {"alpha", "beta", "gamma", "delta"},
         {"#alpha", "A", "#beta", "B", "#gamma", "G", "#delta", "delta"},
         {3, 0, 1, 0}},
        {"Removed", k11, kAlphaBeta, {"alpha", "gamma"}, {"#alpha", "A", "#gamma", "G"}, {2, 0, 0, 1}},
        {"AllRemoved", k11, kAlphaBeta, {}, {}, {0, 0, 0, 3}},
        {"FromNothing", k11, {}, {"alpha"}, {"#alpha", "alpha"}, {0, 0, 1, 0}},
        {"ChangedSlightlyIsMarked",
         k11,
         kOpenClose,
         {"Open the files", "Close"},
         {"#| Open the file", "#Open the files", "Ouvrir le fichier", "#Close", "Fermer"},
         {1, 1, 0, 0}},
        {"ChangedCompletelyIsNew",
         k11,
         kOpenClose,
         {"Something else entirely", "Close"},
         {"#Something else entirely", "Something else entirely", "#Close", "Fermer"},
         {1, 0, 1, 1}},
        {"AThirdOfTheLengthIsStillSimilar",
         k11,
         {"#abcdefghi", "T"},
         {"abcdefXYZ"},
         {"#| abcdefghi", "#abcdefXYZ", "T"},
         {0, 1, 0, 0}},
        {"OneEditMoreIsNot", k11, {"#abcdefghi", "T"}, {"abcdeWXYZ"}, {"#abcdeWXYZ", "abcdeWXYZ"}, {0, 0, 1, 1}},
        {"FourUnitsCanBeSimilar", k11, {"#abcd", "T"}, {"abce"}, {"#| abcd", "#abce", "T"}, {0, 1, 0, 0}},
        {"ThreeUnitsAreNever", k11, {"#abc", "T"}, {"abd"}, {"#abd", "abd"}, {0, 0, 1, 1}},
        {"Moved",
         k11,
         {"#first line", "F", "#second line", "S", "#third line", "T"},
         {"second line", "third line", "first line"},
         {"#second line", "S", "#third line", "T", "#first line", "F"},
         {3, 0, 0, 0}},
        {"MovedKeepsItsMark",
         k11,
         {"#| Open the file", "#Open the files", "O", "#other", "X", "#more", "M"},
         {"other", "more", "Open the files"},
         {"#other", "X", "#more", "M", "#| Open the file", "#Open the files", "O"},
         {3, 0, 0, 0}},
        {"DuplicateAddedAgain",
         k11,
         {"#same", "one", "#other", "O", "#same", "two"},
         {"same", "other", "same", "same"},
         {"#same", "one", "#other", "O", "#same", "two", "#same", "same"},
         {3, 0, 1, 0}},
        {"DuplicateRemoved",
         k11,
         {"#same", "one", "#other", "O", "#same", "two"},
         {"same", "other"},
         {"#same", "one", "#other", "O"},
         {2, 0, 0, 1}},
        {"DuplicatesSwapped",
         k11,
         {"#x line", "X1", "#mid", "M", "#x line", "X2"},
         {"mid", "x line", "x line"},
         {"#mid", "M", "#x line", "X1", "#x line", "X2"},
         {3, 0, 0, 0}},
        {"MixedSkipBoth",
         k11,
         {"#a line", "une ligne", "", "#comment", "#"},
         kMixedEdited,
         {"#comment", "#a line", "une ligne", ""},
         {3, 0, 0, 1}},
        {"MixedSkipNone",
         k00,
         {"#a line", "une ligne", "#", "", "##comment", "#comment", "##", "#"},
         kMixedEdited,
         {"##comment", "#comment", "#a line", "une ligne", "#", ""},
         {3, 0, 0, 1}},
        {"MixedSkipEmpty",
         k10,
         {"#a line", "une ligne", "", "##comment", "#comment", "##", "#"},
         kMixedEdited,
         {"##comment", "#comment", "#a line", "une ligne", ""},
         {3, 0, 0, 1}},
        {"MixedSkipHashed",
         k01,
         {"#a line", "une ligne", "#", "", "#comment", "#"},
         kMixedEdited,
         {"#comment", "#a line", "une ligne", "#", ""},
         {3, 0, 0, 1}},
        {"NulLedLineIsLoneWhenEmptyLinesAre",
         k11,
         {"\0abc"s, "#x", "X"},
         {"x", "\0abc"s},
         {"#x", "X", "\0abc"s},
         {2, 0, 0, 0}},
        {"NulLedLineWithItsCopy",
         k01,
         {"#\0abc"s, "nul", "#x", "X"},
         {"x", "\0abc"s},
         {"#x", "X", "#\0abc"s, "nul"},
         {2, 0, 0, 0}},
        {"TranslationBeginningWithHashWithoutSkipHashed",
         k00,
         {"#Open", "#Ouvrir"},
         {"Open", "Close"},
         {"#Open", "#Ouvrir", "#Close", "Close"},
         {1, 0, 1, 0}},
        {"MarkKeptWhileTheLineDiffers", k11, kMarked, {"Open the files"}, kMarked, {1, 0, 0, 0}},
        {"MarkGoesWhenTheLineIsBackToIt",
         k11,
         kMarked,
         {"Open the file"},
         {"#Open the file", "Ouvrir le fichier"},
         {0, 1, 0, 0}},
        {"MarkKeptOnAChangedMatch",
         k11,
         kMarked,
         {"Open these files"},
         {"#| Open the file", "#Open these files", "Ouvrir le fichier"},
         {0, 1, 0, 0}},
        {"MarkEqualToItsLineGoes",
         k11,
         {"#| Close", "#Close", "Fermer"},
         {"Close"},
         {"#Close", "Fermer"},
         {1, 0, 0, 0}},
        {"MarkGoesWithItsLine",
         k11,
         kMarked,
         {"Something else entirely"},
         {"#Something else entirely", "Something else entirely"},
         {0, 0, 1, 1}},
        {"EachTranslationGoesOnceTheSmallestDistanceFirst",
         k11,
         {"#Save the file", "Enregistrer"},
         {"Save the file!!", "Save the files"},
         {"#Save the file!!", "Save the file!!", "#| Save the file", "#Save the files", "Enregistrer"},
         {0, 1, 1, 0}},
        {"TheSmallestDistanceBeforeTheNearestPlace",
         k11,
         {"#Save the files", "S1", "#Save thy filez", "S2"},
         {"Save the file"},
         {"#| Save the files", "#Save the file", "S1"},
         {0, 1, 0, 1}},
        {"EqualDistancesGoByPlace",
         k11,
         {"#item 1", "T1", "#item 2", "T2", "#item 3", "T3", "#end", "E"},
         {"item 4", "item 5", "item 6", "end"},
         {"#| item 1", "#item 4", "T1", "#| item 2", "#item 5", "T2", "#| item 3", "#item 6", "T3", "#end", "E"},
         {1, 3, 0, 0}},
        // Both new lines one edit from the old one and one line from their places: the
        // earlier takes it, also when its distance is computed last.
        {"AFullTieGoesToTheEarlierLine",
         k11,
         {"#a long line that matches nothing", "T0", "#abcdefgh", "TX", "#another line far too long to match", "T2"},
         {"abcdefghi", "abcdefgX"},
         {"#| abcdefgh", "#abcdefghi", "TX", "#abcdefgX", "abcdefgX"},
         {0, 1, 1, 2}},
        {"LoneLinesHaveNoTranslation",
         k11,
         {"#a pair line", "P", "#note here"},
         {"a pair line", "#note hers"},
         {"#a pair line", "P", "#note hers"},
         {1, 0, 1, 1}},
        {"ALoneLineTakesNoPairsTranslation", k11, {"#note here", "N"}, {"#note here"}, {"#note here"}, {0, 0, 1, 1}},
        {"UnitsBeyondAscii",
         k11,
         {"#\xcf\xf0\xe8\xe2\xe5\xf2 world", "T"},
         {"\xcf\xf0\xe8\xe2\xe5\xf2 world!"},
         {"#| \xcf\xf0\xe8\xe2\xe5\xf2 world", "#\xcf\xf0\xe8\xe2\xe5\xf2 world!", "T"},
         {0, 1, 0, 0}},
        {"SimilarOnlyWithinItsBlock",
         k11,
         {"#Open the file", "O", "#kept", "K", "#other", "X"},
         {"kept", "Open the files", "other"},
         {"#kept", "K", "#Open the files", "Open the files", "#other", "X"},
         {2, 0, 1, 1}},
        // Markup weighs as one unit a token, and a kept translation takes what the new
        // original changed of the tokens it shares with the old one.
        {"MarkupDroppedIsCarried",
         k11,
         {"#{SMALLFONT}{BLACK}Close window", "{SMALLFONT}{BLACK}Fermer la fenetre"},
         {"Close window"},
         {"#| {SMALLFONT}{BLACK}Close window", "#Close window", "Fermer la fenetre"},
         {0, 1, 0, 0}},
        {"PlaceholderChangedIsCarried",
         k11,
         {"#Deals %d damage to %s", "Inflige %d degats a %s"},
         {"Deals %.1f damage to %s"},
         {"#| Deals %d damage to %s", "#Deals %.1f damage to %s", "Inflige %.1f degats a %s"},
         {0, 1, 0, 0}},
        {"TagAddedAtTheStartIsCarried",
         k11,
         {"#Close window", "Fermer la fenetre"},
         {"{BLACK}Close window"},
         {"#| Close window", "#{BLACK}Close window", "{BLACK}Fermer la fenetre"},
         {0, 1, 0, 0}},
        {"TokenAddedAmidWordsIsNotGuessed",
         k11,
         {"#Growth : {NUM} days", "Rost {NUM} jours"},
         {"Growth : {NUM} {STRING}"},
         {"#| Growth : {NUM} days", "#Growth : {NUM} {STRING}", "Rost {NUM} jours"},
         {0, 1, 0, 0}},
        {"TranslationWithOtherTokensIsLeft",
         k11,
         {"#Deals %d damage", "Inflige des degats"},
         {"Deals %s damage"},
         {"#| Deals %d damage", "#Deals %s damage", "Inflige des degats"},
         {0, 1, 0, 0}},
        // In a file of keys a key names its message, whatever its text became; a key
        // renamed is carried into the translation.
        {"AKeyKeepsItsTranslation",
         k11,
         {"#item.a = Apple", "item.a = Pomme", "#item.b = Pear", "item.b = Poire"},
         {"item.a = A green apple, sour and hard to bite", "item.b = Pear"},
         {"#| item.a = Apple", "#item.a = A green apple, sour and hard to bite", "item.a = Pomme", "#item.b = Pear",
          "item.b = Poire"},
         {1, 1, 0, 0}},
        {"ARenamedKeyIsCarried",
         k11,
         {"#items.food.pasty.name=pasty", "items.food.pasty.name=pirog", "#items.food.cake.name=cake",
          "items.food.cake.name=tort"},
         {"items.food.pie.name=pasty", "items.food.cake.name=cake"},
         {"#| items.food.pasty.name=pasty", "#items.food.pie.name=pasty", "items.food.pie.name=pirog",
          "#items.food.cake.name=cake", "items.food.cake.name=tort"},
         {1, 1, 0, 0}},
        {"APartRenamedInOneKeyIsRenamedInAll",
         k11,
         {"#plants.dreamfoil.name = Dreamfoil", "plants.dreamfoil.name = Dremolist",
          "#plants.dreamfoil.refreshed = You feel refreshed.", "plants.dreamfoil.refreshed = Vous etes repose.",
          "#plants.icecap.name = Icecap", "plants.icecap.name = Glacecap"},
         {"plants.mageroyal.name = mageroyal", "plants.mageroyal.refreshed = You feel refreshed.",
          "plants.icecap.name = Icecap"},
         {"#| plants.dreamfoil.name = Dreamfoil", "#plants.mageroyal.name = mageroyal",
          "plants.mageroyal.name = Dremolist", "#| plants.dreamfoil.refreshed = You feel refreshed.",
          "#plants.mageroyal.refreshed = You feel refreshed.", "plants.mageroyal.refreshed = Vous etes repose.",
          "#plants.icecap.name = Icecap", "plants.icecap.name = Glacecap"},
         {1, 2, 0, 0}},
        {"AWordRenamedInOneLineIsRenamedInAll",
         k11,
         {"#Dreamfoil", "Dremolist", "#The Dreamfoil's flowers are prickly.", "Les fleurs du dremolist piquent.",
          "#seed of dreamfoil", "graine de dremolist", "#kept", "K"},
         {"mageroyal", "The mageroyal's flowers are prickly.", "seed of mageroyal", "kept"},
         {"#| Dreamfoil", "#mageroyal", "Dremolist", "#| The Dreamfoil's flowers are prickly.",
          "#The mageroyal's flowers are prickly.", "Les fleurs du dremolist piquent.", "#| seed of dreamfoil",
          "#seed of mageroyal", "graine de dremolist", "#kept", "K"},
         {1, 3, 0, 0}},
        {"AKeyTheTranslationDoesNotShareIsNoKey",
         k11,
         {"#STR_A :Apple", "Pomme", "#STR_B :Pear", "Poire"},
         {"STR_A :A green apple, sour and hard to bite", "STR_B :Pear"},
         {"#STR_A :A green apple, sour and hard to bite", "STR_A :A green apple, sour and hard to bite", "#STR_B :Pear",
          "Poire"},
         {1, 0, 1, 1}},
        {"ProseThatBeginsLikeAKeyIsNoFileOfKeys",
         k11,
         {"#Note: one", "Note: un", "#Hello", "Bonjour", "#Goodbye", "Au revoir"},
         {"Note: something else entirely here", "Hello", "Goodbye"},
         {"#Note: something else entirely here", "Note: something else entirely here", "#Hello", "Bonjour", "#Goodbye",
          "Au revoir"},
         {2, 0, 1, 1}},
    };
}

void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.name; }

class RefreshCases : public ::testing::TestWithParam<RefreshCase> {};

// The edits a line may take and stay similar grow with it: a third of its length for
// short lines, rising to a half at 96 units; at the limit it is similar, one more it is not.
TEST(RefreshCasesLong, TheLimitGrowsWithTheLine) {
    std::mt19937 rng(13);
    for (const std::size_t length : {12, 30, 60, 96, 200, 600}) {
        std::string line(length, 'a');
        for (char& c : line) c = static_cast<char>('a' + rng() % 26);
        const std::size_t limit = SimilarLimit(length);
        for (const std::size_t edits : {limit, limit + 1}) {
            std::string edited = line;
            for (std::size_t k = 0; k < edits; ++k) edited[k * length / (limit + 1)] = '~';  // in no old line
            ASSERT_EQ(Levenshtein(line, edited), edits);
            const Outcome<char> r = Refreshed({"#" + line, "T"}, {edited}, k11);
            const Lines expected =
                edits == limit ? Lines{"#| " + line, "#" + edited, "T"} : Lines{"#" + edited, edited};
            EXPECT_EQ(r.lines, expected) << length << " units, " << edits << " edits";
        }
    }
}

Lines Translated(const Lines& text, Skips s, std::mt19937& rng, bool marks);

// A changed line whose old one stands far from its place in the block, after many
// lines put before it: found by the rare words they share, not by place.
TEST(RefreshCasesLong, ALineFarFromItsPlaceIsFoundByItsWords) {
    Lines text = {"first kept line", "quivering aardvarks ponder the riverbank at dawn"};
    for (std::size_t k = 0; k < 30; ++k) text.push_back(Join("removed line number ", k, " of the old text"));
    text.push_back("last kept line");
    Lines edited = {"first kept line"};
    for (std::size_t k = 0; k < 40; ++k) edited.push_back(Join("a line put in, the ", k, "th of them"));
    edited.push_back("quivering aardvarks ponder the riverbank at dusk");
    edited.push_back("last kept line");
    std::mt19937 marks(1);
    const Lines doubled = Translated(text, k11, marks, false);
    const Outcome<char> r = Refreshed(doubled, edited, k11);
    ASSERT_EQ(r.refusal.problem, vrnl::RefreshProblem::None);
    EXPECT_EQ(Figures(r.counts), (std::vector<std::size_t>{2, 1, 40, 30}));
    const Lines changed = {"#| quivering aardvarks ponder the riverbank at dawn",
                           "#quivering aardvarks ponder the riverbank at dusk", "t1"};
    EXPECT_TRUE(std::search(r.lines.begin(), r.lines.end(), changed.begin(), changed.end()) != r.lines.end());
}

TEST_P(RefreshCases, GiveTheExpectedLines) {
    const RefreshCase& c = GetParam();
    const Outcome<char> r = Refreshed(c.doubled, c.original, c.skips);
    ASSERT_EQ(r.refusal.problem, vrnl::RefreshProblem::None) << "line " << r.refusal.line;
    EXPECT_EQ(r.lines, c.expected);
    EXPECT_EQ(Figures(r.counts), c.counts);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefreshCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The same cases in other code units ---------------------------------------------------

// Each byte as a unit of U; with `swapped`, as a big-endian file's unit reads in memory,
// and the byte 0xCF as a unit beyond ASCII (0x041F) so that nothing narrows it.
template <class U>
Text<U> Widen(const std::string& line, bool swapped) {
    Text<U> out;
    for (unsigned char c : line) {
        std::uint32_t unit = c == 0xCF ? 0x041F : c;
        if (swapped) unit = sizeof(U) == 2 ? ((unit & 0xFF) << 8 | unit >> 8) : __builtin_bswap32(unit);
        out += static_cast<U>(unit);
    }
    return out;
}

template <class U>
std::vector<Text<U>> Widen(const Lines& lines, bool swapped) {
    std::vector<Text<U>> out;
    for (const std::string& line : lines) out.push_back(Widen<U>(line, swapped));
    return out;
}

template <class U>
void ExpectInUnits(const RefreshCase& c, bool swapped) {
    const vrnl::RefreshUnits<U> units{Widen<U>("#", swapped)[0], Widen<U>("|", swapped)[0], Widen<U>(" ", swapped)[0]};
    const Outcome<U> r = RunIn(Widen<U>(c.doubled, swapped), Widen<U>(c.original, swapped), c.skips, units);
    ASSERT_EQ(r.refusal.problem, vrnl::RefreshProblem::None);
    EXPECT_TRUE(r.lines == Widen<U>(c.expected, swapped)) << "units of " << sizeof(U) << " bytes, swapped " << swapped;
    EXPECT_EQ(Figures(r.counts), c.counts);
}

class RefreshInUnits : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(RefreshInUnits, GiveTheSameLines) {
    ExpectInUnits<char16_t>(GetParam(), false);
    ExpectInUnits<char16_t>(GetParam(), true);
    ExpectInUnits<char32_t>(GetParam(), false);
    ExpectInUnits<char32_t>(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefreshInUnits, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// In a big-endian file '#' is 0x2300 in memory; the unit 0x0023 there is U+2300, an
// ordinary character, and a line led by it gets its copy with skipHashed.
TEST(RefreshUnitsBigEndian, OnlyTheGivenValuesAreSpecial) {
    const vrnl::RefreshUnits<char16_t> be{0x2300, 0x7C00, 0x2000};
    const std::vector<std::u16string> original = {u"\x0023\x6100", u"\x2300\x6200"};  // U+2300 "a", "#b"
    const Outcome<char16_t> r = RunIn<char16_t>({}, original, {true, true}, be);
    ASSERT_EQ(r.refusal.problem, vrnl::RefreshProblem::None);
    const std::vector<std::u16string> expected = {u"\x2300\x0023\x6100", u"\x0023\x6100", u"\x2300\x6200"};
    EXPECT_TRUE(r.lines == expected);
    EXPECT_EQ(Figures(r.counts), (std::vector<std::size_t>{0, 0, 2, 0}));
}

// ---- Guarantees on random texts -------------------------------------------------------------

// Few words, so that equal and similar lines come often, with empty, "#"-led and NUL-led
// lines among them.
std::string RandomTextLine(std::mt19937& rng) {
    static const char* const words[] = {"open", "the", "file", "files", "save", "all", "now", "a"};
    switch (rng() % 12) {
        case 0: return "";
        case 1: return "#";
        case 2: return std::string("#") += words[rng() % 8];
        case 3: return "\0"s + words[rng() % 8];
        default: {
            std::string line = words[rng() % 8];
            for (int k = rng() % 4; k > 0; --k) line += " "s + words[rng() % 8];
            return line;
        }
    }
}

Lines RandomText(std::mt19937& rng, std::size_t maxLines) {
    Lines text(rng() % (maxLines + 1));
    for (std::string& line : text) line = RandomTextLine(rng);
    return text;
}

// A translated doubled file of `text`: the k-th unit's translation reads "t<k>", and some
// pairs carry a mark, of a text like their line or not, never the line itself (as a
// refresh leaves them).
Lines Translated(const Lines& text, Skips s, std::mt19937& rng, bool marks) {
    Lines out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (!WantsCopy(text[k], s)) {
            out.push_back(text[k]);
            continue;
        }
        if (marks && rng() % 4 == 0) {
            std::string mark = rng() % 2 ? text[k] + "s" : RandomTextLine(rng);
            if (mark == text[k]) mark += "s";
            out.push_back("#| " + mark);
        }
        out.push_back("#" + text[k]);
        out.push_back(Join("t", k));
    }
    return out;
}

Lines Edited(Lines text, std::mt19937& rng) {
    for (int edits = rng() % 6; edits > 0; --edits) {
        const std::size_t at = text.empty() ? 0 : rng() % text.size();
        switch (text.empty() ? 1 : rng() % 5) {
            case 0: text.erase(text.begin() + at); break;
            case 1: text.insert(text.begin() + at, RandomTextLine(rng)); break;
            case 2: {  // slightly
                std::string& line = text[at];
                if (line.empty())
                    line = "x";
                else if (rng() % 2)
                    line[rng() % line.size()] = 'x';
                else
                    line.insert(rng() % line.size() + 1, 1, 'x');
                break;
            }
            case 3: {
                const std::string line = text[at];
                text.erase(text.begin() + at);
                text.insert(text.begin() + rng() % (text.size() + 1), line);
                break;
            }
            default: {
                const std::string line = text[at];
                text.insert(text.begin() + rng() % (text.size() + 1), line);
                break;
            }
        }
    }
    return text;
}

// Every translation in `refreshed` is where the rules put it: an old unit's (each at
// most once) under a line equal to the old one, or like it under a mark of the text the
// translation was made from; otherwise the line itself. And every equal line keeps one.
void ExpectTranslationsWhereTheyBelong(const Lines& doubled, const Lines& original, const Lines& refreshed, Skips s,
                                       const vrnl::RefreshCounts& counts) {
    const auto old = Read(doubled, s);
    vrnl::RefreshRefusal refusal;
    const auto units = Read(refreshed, s, &refusal);
    ASSERT_EQ(refusal.problem, vrnl::RefreshProblem::None) << "the result reads as a doubled file";
    ASSERT_EQ(units.size(), original.size());
    std::set<std::size_t> used;
    std::size_t equal = 0, like = 0;
    for (std::size_t j = 0; j < units.size(); ++j) {
        const auto& u = units[j];
        ASSERT_EQ(u.original, original[j]) << "the result reads back as the new original";
        if (!u.pair) continue;
        if (u.translation == original[j] && !u.marked) continue;  // doubled afresh
        ASSERT_TRUE(u.translation.starts_with("t")) << "line " << j;
        const std::size_t k = std::stoul(std::string(u.translation.substr(1)));
        ASSERT_TRUE(used.insert(k).second) << "translation " << k << " given twice";
        const auto& was = old[k];
        const std::string_view madeFrom = was.marked ? was.mark : was.original;
        if (u.original == was.original) {
            ++equal;
            EXPECT_EQ(u.marked, was.marked && was.mark != u.original);
        } else {
            ++like;
            EXPECT_TRUE(Similar(std::string(was.original), std::string(u.original)))
                << was.original << " / " << u.original;
            EXPECT_EQ(u.marked, madeFrom != u.original);
        }
        if (u.marked) {
            EXPECT_EQ(u.mark, madeFrom);
        }
    }
    // Equal lines: as many as the two originals have in common, line for line.
    std::map<std::string_view, std::ptrdiff_t> balance;
    for (const auto& u : old) ++balance[u.original];
    std::size_t common = 0, commonPairs = 0;
    for (const std::string& line : original)
        if (balance[line]-- > 0) {
            ++common;
            commonPairs += WantsCopy(line, s);
        }
    EXPECT_EQ(counts.unchanged, common);
    EXPECT_EQ(equal, commonPairs) << "every line with a copy and an equal old line keeps a translation";
    EXPECT_EQ(counts.changed, like);
    EXPECT_EQ(counts.unchanged + counts.changed + counts.added, original.size());
    EXPECT_EQ(counts.unchanged + counts.changed + counts.removed, old.size());
}

TEST(RefreshRandom, ADoubledTextAgainstItsOwnTextIsAsItWas) {
    std::mt19937 rng(2);
    for (Skips s : kAllSkips)
        for (int round = 0; round < 300; ++round) {
            const Lines text = RandomText(rng, 20);
            const Outcome<char> r = Refreshed(Doubled(text, s), text, s);
            ASSERT_EQ(r.refusal.problem, vrnl::RefreshProblem::None);
            ASSERT_EQ(r.lines, Doubled(text, s)) << Name(s) << ", round " << round;
            ASSERT_EQ(Figures(r.counts), (std::vector<std::size_t>{text.size(), 0, 0, 0}));
        }
}

TEST(RefreshRandom, ATranslatedFileAgainstItsOwnOriginalIsAsItWas) {
    std::mt19937 rng(3);
    for (Skips s : kAllSkips)
        for (int round = 0; round < 300; ++round) {
            const Lines text = RandomText(rng, 20);
            const Lines doubled = Translated(text, s, rng, true);
            const Outcome<char> r = Refreshed(doubled, text, s);
            ASSERT_EQ(r.refusal.problem, vrnl::RefreshProblem::None);
            ASSERT_EQ(r.lines, doubled) << Name(s) << ", round " << round;
            ASSERT_EQ(Figures(r.counts), (std::vector<std::size_t>{text.size(), 0, 0, 0}));
        }
}

TEST(RefreshRandom, EditsKeepTranslationsWhereTheyBelongAndASecondRefreshChangesNothing) {
    std::mt19937 rng(4);
    for (Skips s : kAllSkips)
        for (int round = 0; round < 500; ++round) {
            SCOPED_TRACE(Name(s) + ", round " + std::to_string(round));
            const Lines text = RandomText(rng, 30);
            const Lines doubled = Translated(text, s, rng, true);
            const Lines edited = Edited(text, rng);
            const Outcome<char> once = Refreshed(doubled, edited, s);
            ASSERT_EQ(once.refusal.problem, vrnl::RefreshProblem::None);
            ExpectTranslationsWhereTheyBelong(doubled, edited, once.lines, s, once.counts);
            const Outcome<char> twice = Refreshed(once.lines, edited, s);
            ASSERT_EQ(twice.lines, once.lines);
            ASSERT_EQ(Figures(twice.counts), (std::vector<std::size_t>{edited.size(), 0, 0, 0}));
        }
}

// With no line in common the whole file is one changed block: the matches must be those
// of the plain rule, every pair in the window computed, the smallest distance first,
// then the nearest place, then the earlier line.
TEST(RefreshRandom, AChangedBlockMatchesAsThePlainRuleDoes) {
    std::mt19937 rng(11);
    const auto word = [&] {
        std::string w(3 + rng() % 8, 'a');
        for (char& c : w) c = "abc"[rng() % 3];
        return w;
    };
    for (int round = 0; round < 400; ++round) {
        Lines text(rng() % 30), edited(rng() % 30);
        for (std::string& line : text) line = word();
        for (std::string& line : edited) {
            do {
                line = text.empty() || rng() % 4 == 0 ? word() : text[rng() % text.size()];
                line[rng() % line.size()] = 'x';
                if (rng() % 2) line.insert(rng() % line.size(), 1, 'y');
            } while (std::find(text.begin(), text.end(), line) != text.end());
        }
        struct Pair {
            std::size_t distance, offset, newLine, oldLine;
        };
        std::vector<Pair> pairs;
        for (std::size_t j = 0; j < edited.size(); ++j) {
            const std::size_t at = (2 * j + 1) * text.size() / (2 * edited.size());
            for (std::size_t i = at > 8 ? at - 8 : 0; i < std::min(text.size(), at + 9); ++i)
                if (Similar(text[i], edited[j]))
                    pairs.push_back({Levenshtein(text[i], edited[j]), i > at ? i - at : at - i, j, i});
        }
        std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
            return std::tie(x.distance, x.offset, x.newLine, x.oldLine) <
                   std::tie(y.distance, y.offset, y.newLine, y.oldLine);
        });
        std::vector<std::size_t> got(edited.size(), SIZE_MAX);
        std::vector<bool> given(text.size());
        for (const Pair& p : pairs)
            if (got[p.newLine] == SIZE_MAX && !given[p.oldLine]) {
                got[p.newLine] = p.oldLine;
                given[p.oldLine] = true;
            }
        Lines expected;
        for (std::size_t j = 0; j < edited.size(); ++j) {
            if (got[j] != SIZE_MAX) expected.push_back("#| " + text[got[j]]);
            expected.push_back("#" + edited[j]);
            expected.push_back(got[j] != SIZE_MAX ? Join("t", got[j]) : edited[j]);
        }
        std::mt19937 marks(1);
        const Outcome<char> r = Refreshed(Translated(text, k11, marks, false), edited, k11);
        ASSERT_EQ(r.lines, expected) << "round " << round;
    }
}

// ---- Large texts ------------------------------------------------------------------------------

std::string UniqueLine(std::mt19937& rng, std::size_t k) {
    std::string line = Join("message ", k, ":");
    for (int w = 1 + rng() % 6; w > 0; --w) {
        line += ' ';
        line.append(1 + rng() % 7, static_cast<char>('a' + rng() % 26));
    }
    return line;
}

// Beyond the diff's budget: the anchors split the file, and every slight change, every
// line added and every line removed is found.
TEST(RefreshLarge, OnePercentEditsAreFoundAndMarked) {
    std::mt19937 rng(6);
    Lines text;
    for (std::size_t k = 0; k < 20000; ++k) {
        text.push_back(k % 10 == 0 ? "" : UniqueLine(rng, k));
        if (k % 10 == 5) text.back().insert(0, 1, '#');
    }
    Lines edited;
    std::size_t changed = 0, added = 0, removed = 0;
    std::map<std::string, std::string> wasOf;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const bool plain = !text[k].empty() && text[k][0] != '#';
        if (plain && k % 100 == 7) {
            edited.push_back(text[k] + "!");
            wasOf[edited.back()] = text[k];
            ++changed;
        } else if (k % 100 == 33) {
            ++removed;
        } else {
            edited.push_back(text[k]);
        }
        if (k % 100 == 61) {
            edited.push_back(Join("inserted line ", k));
            ++added;
        }
    }
    std::mt19937 marks(1);
    const Skips s{true, true};
    const Lines doubled = Translated(text, s, marks, false);
    const Outcome<char> r = Refreshed(doubled, edited, s);
    ASSERT_EQ(r.refusal.problem, vrnl::RefreshProblem::None);
    EXPECT_EQ(Figures(r.counts), (std::vector<std::size_t>{edited.size() - changed - added, changed, added, removed}));
    ExpectTranslationsWhereTheyBelong(doubled, edited, r.lines, s, r.counts);
    // Each changed line under the mark of its old text.
    std::size_t marked = 0;
    for (std::size_t k = 0; k + 1 < r.lines.size(); ++k) {
        const std::string& line = r.lines[k + 1];
        if (line.empty() || line[0] != '#' || !wasOf.contains(line.substr(1))) continue;
        EXPECT_EQ(r.lines[k], "#| " + wasOf[line.substr(1)]);
        ++marked;
    }
    EXPECT_EQ(marked, changed);
}

// No line is equal across the two: one changed block of 3000 lines each way, where each
// new line finds its old one near its place.
TEST(RefreshLarge, EveryLineChangedSlightly) {
    std::mt19937 rng(7);
    Lines text, edited;
    for (std::size_t k = 0; k < 3000; ++k) {
        text.push_back(UniqueLine(rng, k));
        edited.push_back(text.back() + "?");
    }
    std::mt19937 marks(1);
    const Skips s{true, true};
    const Lines doubled = Translated(text, s, marks, false);
    const Outcome<char> r = Refreshed(doubled, edited, s);
    EXPECT_EQ(Figures(r.counts), (std::vector<std::size_t>{0, 3000, 0, 0}));
    ExpectTranslationsWhereTheyBelong(doubled, edited, r.lines, s, r.counts);
}

// Two parts swapped round, beyond the diff's budget: the longer stays in place and the
// shorter moves. A slight change in the part in place is found and marked; one in the
// moved part has its old line elsewhere, outside its block, so it is new.
TEST(RefreshLarge, SwappedPartsMoveTheShorterOne) {
    std::mt19937 rng(10);
    Lines text;
    for (std::size_t k = 0; k < 400; ++k) text.push_back(UniqueLine(rng, k));
    Lines edited(text.begin() + 150, text.end());
    edited.insert(edited.end(), text.begin(), text.begin() + 150);
    // 250 lines in place (now first), then the 150 that moved.
    for (std::size_t k : {10, 100, 200}) edited[k] += "!";
    for (std::size_t k : {260, 380}) edited[k] += "!";
    std::mt19937 marks(1);
    const Skips s{true, true};
    const Lines doubled = Translated(text, s, marks, false);
    const Outcome<char> r = Refreshed(doubled, edited, s);
    ASSERT_EQ(r.refusal.problem, vrnl::RefreshProblem::None);
    EXPECT_EQ(Figures(r.counts), (std::vector<std::size_t>{395, 3, 2, 2}));
    ExpectTranslationsWhereTheyBelong(doubled, edited, r.lines, s, r.counts);
    EXPECT_EQ(Refreshed(r.lines, edited, s).lines, r.lines);
}

// Regions beyond the budget whose lines all repeat (two lines only), and a text turned
// round, whose anchors keep one line in place and the rest moves.
TEST(RefreshLarge, RepeatedAndReversedLines) {
    std::mt19937 rng(8);
    const Skips s{true, true};
    Lines repeated, reversed;
    for (std::size_t k = 0; k < 6000; ++k) repeated.push_back(rng() % 2 ? "yes it is" : "no it is not");
    for (std::size_t k = 0; k < 6000; ++k) reversed.push_back(UniqueLine(rng, k));
    for (const bool turned : {false, true}) {
        const Lines& text = turned ? reversed : repeated;
        Lines edited = text;
        if (turned)
            std::reverse(edited.begin(), edited.end());
        else
            for (std::size_t k = 0; k < edited.size(); k += 37)
                edited[k] = edited[k] == "yes it is" ? "no it is not" : "yes it is";
        std::mt19937 marks(1);
        const Lines doubled = Translated(text, s, marks, false);
        const Outcome<char> r = Refreshed(doubled, edited, s);
        ASSERT_EQ(r.refusal.problem, vrnl::RefreshProblem::None);
        ExpectTranslationsWhereTheyBelong(doubled, edited, r.lines, s, r.counts);
        if (turned) {
            EXPECT_EQ(r.counts.unchanged, text.size()) << "moved, every one";
        }
        const Outcome<char> twice = Refreshed(r.lines, edited, s);
        EXPECT_EQ(twice.lines, r.lines);
    }
}

// ---- A workspace used again -------------------------------------------------------------------

// One workspace through refreshes large and small, refused ones and ones in wider units
// among them: each gives what it gives in a workspace of its own, so nothing one leaves
// behind reaches the next.
TEST(RefreshWorkspace, UsedAgainGivesWhatAFreshOneGives) {
    std::mt19937 rng(12);
    vrnl::RefreshWorkspace workspace;
    const vrnl::RefreshUnits<char16_t> units16{u'#', u'|', u' '};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Skips s = kAllSkips[rng() % 4];
        Lines text;
        if (round % 5 == 0) {
            // Beyond the diff's budget, with repeated lines: anchors, moves and blocks.
            for (std::size_t k = 0, n = 500 + rng() % 1500; k < n; ++k)
                text.push_back(rng() % 8 == 0 ? RandomTextLine(rng) : UniqueLine(rng, k));
        } else {
            text = RandomText(rng, 30);
        }
        const Lines doubled = Translated(text, s, rng, true);
        Lines edited = text;
        for (int pass = 0; pass < (round % 5 == 0 ? 20 : 1); ++pass) edited = Edited(edited, rng);
        if (round % 7 == 3) edited.insert(edited.begin() + rng() % (edited.size() + 1), "#| refused");
        if (round % 3 == 1) {
            const Outcome<char16_t> fresh =
                RunIn(Widen<char16_t>(doubled, false), Widen<char16_t>(edited, false), s, units16);
            const Outcome<char16_t> again =
                RunInWorkspace(workspace, Widen<char16_t>(doubled, false), Widen<char16_t>(edited, false), s, units16);
            ASSERT_EQ(again.refusal.problem, fresh.refusal.problem);
            ASSERT_EQ(again.refusal.line, fresh.refusal.line);
            ASSERT_TRUE(again.lines == fresh.lines);
            ASSERT_EQ(Figures(again.counts), Figures(fresh.counts));
        } else {
            const Outcome<char> fresh = Refreshed(doubled, edited, s);
            const Outcome<char> again = RunInWorkspace(workspace, doubled, edited, s, kUnits);
            ASSERT_EQ(again.refusal.problem, fresh.refusal.problem);
            ASSERT_EQ(again.refusal.line, fresh.refusal.line);
            ASSERT_EQ(again.lines, fresh.lines);
            ASSERT_EQ(Figures(again.counts), Figures(fresh.counts));
        }
    }
}

}  // namespace
