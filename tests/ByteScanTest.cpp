// The unit search of the reader, each path and unit width against a plain loop.

#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/io/ByteScan.h"

namespace {

template <typename U>
using Finder = const U* (*)(const U*, const U*, U);

// Blocks of units with a few needles among them; for 16- and 32-bit units also units
// that hold the needle's value in one of their bytes only (0x0D1A, 0x1A0D00, ...), which
// must not match.
template <typename U>
void ExpectFindsLikeALoop(Finder<U> find) {
    std::mt19937 rng(7);
    std::basic_string<U> block(100, U('x'));
    const U lookalikes[] = {U('a'), U('\r'), U(0x1a), static_cast<U>(sizeof(U) > 1 ? 0x0d1a : 'b'),
                            static_cast<U>(sizeof(U) > 1 ? 0x1a0d : 'c'),
                            static_cast<U>(sizeof(U) > 2 ? 0x0d0000 : 'd')};
    for (int round = 0; round < 2000; ++round) {
        for (U& u : block) u = rng() % 4 == 0 ? lookalikes[1 + rng() % 5] : lookalikes[0];
        const std::size_t from = rng() % 40;
        const std::size_t to = from + rng() % 60;
        const U needle = round % 2 ? U('\r') : U(0x1a);
        const U* expected = nullptr;
        for (std::size_t i = from; i < to && !expected; ++i)
            if (block[i] == needle) expected = block.data() + i;
        ASSERT_EQ(find(block.data() + from, block.data() + to, needle), expected)
            << sizeof(U) << "-byte units, round " << round;
    }
}

TEST(TextReader, UnitFinderWordwise) {
    ExpectFindsLikeALoop<char>(plat::FindUnitWordwise<char>);
    ExpectFindsLikeALoop<char16_t>(plat::FindUnitWordwise<char16_t>);
    ExpectFindsLikeALoop<char32_t>(plat::FindUnitWordwise<char32_t>);
}

// The build says which paths its program takes; the suite then tests those.
TEST(TextReader, UnitScanPathIsTheBuildsOwn) {
    const char* expected = std::getenv("VRNL_EXPECT_BYTESCAN");
    ASSERT_NE(expected, nullptr) << "the test build sets VRNL_EXPECT_BYTESCAN";
    EXPECT_EQ(plat::kByteScanSse2 ? "sse2" : "wordwise", std::string(expected));
    // What the reader calls is that path, for every unit width.
    std::u16string units(40, u'x');
    units[33] = u'\r';
    EXPECT_EQ(plat::FindUnit(units.data(), units.data() + units.size(), u'\r'), units.data() + 33);
    std::u32string wide(40, U'x');
    wide[7] = U'\r';
    EXPECT_EQ(plat::FindUnit(wide.data(), wide.data() + wide.size(), U'\r'), wide.data() + 7);
}

#if defined(__SSE2__)
TEST(TextReader, UnitFinderSse2) {
    ExpectFindsLikeALoop<char>(plat::FindUnitSse2<char>);
    ExpectFindsLikeALoop<char16_t>(plat::FindUnitSse2<char16_t>);
    ExpectFindsLikeALoop<char32_t>(plat::FindUnitSse2<char32_t>);
}
#endif

}  // namespace
