#pragma once
// Finding one code unit (a byte, or a 16-bit or 32-bit unit) in a block many bytes a
// step. The C run time's memchr that MinGW programs get goes a byte at a time, which
// made it the transform's hot spot. A unit is compared as it lies in memory, so a
// caller looking for a unit of the other byte order passes it byte-swapped.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat {

// The code units a text file can be made of.
template <typename U>
concept CodeUnit = std::is_same_v<U, char> || std::is_same_v<U, char16_t> || std::is_same_v<U, char32_t>;

// The first `c` in [p, end), or nullptr. Four bytes a step, on any processor.
template <CodeUnit U>
inline const U* FindUnitWordwise(const U* p, const U* end, U c) {
    if constexpr (sizeof(U) < 4) {
        // A zero unit in (word ^ pattern) marks a match.
        constexpr std::uint32_t ones = sizeof(U) == 1 ? 0x01010101u : 0x00010001u;
        constexpr std::uint32_t highs = ones << (8 * sizeof(U) - 1);
        constexpr std::ptrdiff_t perWord = 4 / sizeof(U);
        const std::uint32_t pattern = ones * static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<U>>(c));
        while (end - p >= perWord) {
            std::uint32_t word;
            std::memcpy(&word, p, 4);
            const std::uint32_t x = word ^ pattern;
            if (((x - ones) & ~x & highs) != 0) break;
            p += perWord;
        }
    }
    for (; p < end; ++p)
        if (*p == c) return p;
    return nullptr;
}

#if defined(__SSE2__)
// Sixteen bytes a step.
template <CodeUnit U>
inline const U* FindUnitSse2(const U* p, const U* end, U c) {
    constexpr std::ptrdiff_t perBlock = 16 / sizeof(U);
    __m128i needle;
    if constexpr (sizeof(U) == 1) needle = _mm_set1_epi8(static_cast<char>(c));
    if constexpr (sizeof(U) == 2) needle = _mm_set1_epi16(static_cast<short>(c));
    if constexpr (sizeof(U) == 4) needle = _mm_set1_epi32(static_cast<int>(c));
    while (end - p >= perBlock) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i same;
        if constexpr (sizeof(U) == 1) same = _mm_cmpeq_epi8(block, needle);
        if constexpr (sizeof(U) == 2) same = _mm_cmpeq_epi16(block, needle);
        if constexpr (sizeof(U) == 4) same = _mm_cmpeq_epi32(block, needle);
        // Each equal unit sets all of its bytes' bits in the mask.
        const int mask = _mm_movemask_epi8(same);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask)) / sizeof(U);
        p += perBlock;
    }
    for (; p < end; ++p)
        if (*p == c) return p;
    return nullptr;
}
#endif

// Whether FindUnit and CopyWithSlack take the SSE2 paths in this build. The 32-bit
// program is built for every 32-bit processor, so it takes the fallbacks.
#if defined(__SSE2__)
inline constexpr bool kByteScanSse2 = true;
#else
inline constexpr bool kByteScanSse2 = false;
#endif

template <CodeUnit U>
inline U* FindUnit(U* p, U* end, U c) {
#if defined(__SSE2__)
    return const_cast<U*>(FindUnitSse2<U>(p, end, c));
#else
    return const_cast<U*>(FindUnitWordwise<U>(p, end, c));
#endif
}

// Buffers that CopyWithSlack reads from or writes to have this many spare bytes
// after their end.
inline constexpr std::size_t kCopySlack = 16;

// memcpy for the short pieces the transform copies: the C run time's memcpy costs
// several times the copy itself on lines of message text. It may read and write up to
// kCopySlack - 1 bytes past the end of both ranges.
inline void CopyWithSlack(char* dst, const char* src, std::size_t n) {
#if defined(__SSE2__)
    if (n <= 1024) {
        for (std::size_t i = 0; i < n; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
        return;
    }
#endif
    std::memcpy(dst, src, n);
}

}  // namespace plat
