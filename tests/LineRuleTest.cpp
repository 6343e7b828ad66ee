// The reading rules as written once (LineRule.h), against the plain rules of
// tests/Reference.h and against the reader that reads files by them.

#include <random>
#include <string>
#include <vector>

#include "platform/io/LineRule.h"
#include "platform/io/TextReader.h"
#include "tests/Reference.h"
#include "tests/TestFolder.h"

namespace {

template <class U>
using Text = std::basic_string<U>;

// Whether the text ends cleanly by the plain rules: nothing but units 26 after the first.
template <class U>
bool EndsCleanly(const Text<U>& units) {
    const std::size_t end = units.find(U(26));
    return end == Text<U>::npos || units.find_first_not_of(U(26), end) == Text<U>::npos;
}

// Random texts of the units that make the rules differ, in bytes and in 16-bit units of
// either order (each unit's bytes swapped where the order is not the machine's).
template <class U>
void SplitsAsThePlainRulesDo(plat::ByteOrder order, unsigned seed) {
    std::mt19937 rng(seed);
    const std::uint32_t alphabet[] = {'a', '#', ' ', 13, 10, 0, 26, 0xE9};
    const plat::LineUnits<U> units(order);
    const auto inMemory = [&](std::uint32_t v) { return plat::UnitIn<U>(order, v); };
    for (int round = 0; round < 500; ++round) {
        Text<U> plain, stored;
        for (std::size_t i = 0, n = rng() % 60; i < n; ++i) {
            const unsigned pick = rng() % 60;
            plain += static_cast<U>(pick < 52 ? alphabet[pick % 6] : alphabet[6 + pick % 2]);
            stored += inMemory(plain.back());
        }
        std::vector<std::basic_string_view<U>> lines;
        const bool clean = plat::SplitLines<U>(stored.data(), stored.data() + stored.size(), units, lines);
        ASSERT_EQ(clean, EndsCleanly(plain)) << "round " << round;
        if (!clean) continue;
        // Compared as the plain units: each stored unit's bytes swapped back where they were.
        const bool swapped = order == plat::ByteOrder::Big && sizeof(U) > 1;
        std::vector<Text<U>> got;
        for (const auto line : lines) {
            Text<U> back;
            for (const U u : line) back += swapped ? static_cast<U>((u & 0xFF) << 8 | (u >> 8 & 0xFF)) : u;
            got.push_back(back);
        }
        ASSERT_EQ(got, test::ReferenceLines(plain)) << "round " << round;
    }
}

TEST(LineRule, SplitsAsThePlainRulesDo) {
    SplitsAsThePlainRulesDo<char>(plat::ByteOrder::Little, 1);
    SplitsAsThePlainRulesDo<char16_t>(plat::ByteOrder::Little, 2);
    SplitsAsThePlainRulesDo<char16_t>(plat::ByteOrder::Big, 3);
}

// The line breaks at the edge of what is given: a CR last may have its LF beyond.
TEST(LineRule, ALineBreakAtTheEdge) {
    const plat::LineUnits<char> units(plat::ByteOrder::Little);
    const std::string text = "ab\r";
    const auto brk = plat::FindLineBreak<char>(text.data(), text.data() + text.size(), units);
    EXPECT_TRUE(brk.atCr);
    EXPECT_EQ(brk.lineEnd, text.data() + 2);
    EXPECT_EQ(brk.next, text.data() + 3);
    const std::string lf = "ab\r\nc";
    EXPECT_EQ(plat::FindLineBreak<char>(lf.data(), lf.data() + lf.size(), units).next, lf.data() + 4);
    const std::string none = "abc";
    const auto open = plat::FindLineBreak<char>(none.data(), none.data() + none.size(), units);
    EXPECT_FALSE(open.atCr);
    EXPECT_EQ(open.lineEnd, none.data() + 3);
}

class LineRuleFiles : public test::FolderTest {};

// The reader and the splitting of a whole text give the same lines on the same bytes,
// whatever the reader's buffer makes of the line ends at its edges.
TEST_F(LineRuleFiles, TheReaderReadsAsTheSplitterSplits) {
    std::mt19937 rng(7);
    const char alphabet[] = {'a', '\r', '\n', 'b', ' '};
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        for (std::size_t i = 0, n = rng() % 70; i < n; ++i) bytes += rng() % 40 == 0 ? '\x1a' : alphabet[rng() % 5];
        test::WriteBytes(L"r.txt", bytes);
        plat::TextReader in(plat::IoChecking::Checked, 16 + rng() % 8);
        in.Open(L"r.txt");
        std::vector<std::string> read;
        std::string line;
        do {
            in.ReadLine(line);
            read.push_back(line);
        } while (!in.Eof());
        std::vector<std::string_view> split;
        const bool clean = plat::SplitLines<char>(bytes.data(), bytes.data() + bytes.size(),
                                                  plat::LineUnits<char>(plat::ByteOrder::Little), split);
        ASSERT_EQ(in.OnlyEndPaddingFollows(), clean) << "round " << round;
        if (clean) {
            ASSERT_EQ(read, std::vector<std::string>(split.begin(), split.end())) << "round " << round;
        }
    }
}

}  // namespace
