// The byte search of the reader, each path against a plain loop.

#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/io/ByteScan.h"

namespace {

using Finder = const char* (*)(const char*, const char*, char);

void ExpectFindsLikeALoop(Finder find) {
    std::mt19937 rng(7);
    std::string block(100, 'x');
    for (int round = 0; round < 2000; ++round) {
        for (char& b : block) b = "ab\r\x1a"[rng() % 4 == 0 ? 1 + rng() % 3 : 0];
        std::size_t from = rng() % 40;
        std::size_t to = from + rng() % 60;
        const char needle = round % 2 ? '\r' : '\x1a';
        const char* expected = nullptr;
        for (std::size_t i = from; i < to && !expected; ++i)
            if (block[i] == needle) expected = block.data() + i;
        ASSERT_EQ(find(block.data() + from, block.data() + to, needle), expected) << "round " << round;
    }
}

TEST(TextReader, ByteFinderWordwise) { ExpectFindsLikeALoop(plat::FindByteWordwise); }
// The build says which paths its program takes; the suite then tests those.
TEST(TextReader, ByteScanPathIsTheBuildsOwn) {
    const char* expected = std::getenv("VRNL_EXPECT_BYTESCAN");
    ASSERT_NE(expected, nullptr) << "the test build sets VRNL_EXPECT_BYTESCAN";
    EXPECT_EQ(plat::kByteScanSse2 ? "sse2" : "wordwise", std::string(expected));
}
#if defined(__SSE2__)
TEST(TextReader, ByteFinderSse2) { ExpectFindsLikeALoop(plat::FindByteSse2); }
#endif

}  // namespace
