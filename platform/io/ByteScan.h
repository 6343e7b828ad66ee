#pragma once
// Finding one byte in a block many bytes a step. The C run time's memchr that MinGW
// programs get goes a byte at a time, which made it the transform's hot spot.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat {

// The first `c` in [p, end), or nullptr. Four bytes a step, on any processor.
inline const char* FindByteWordwise(const char* p, const char* end, char c) {
    // A zero byte in (word ^ pattern) marks a match.
    const std::uint32_t pattern = 0x01010101u * static_cast<unsigned char>(c);
    while (end - p >= 4) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        std::uint32_t x = word ^ pattern;
        if (((x - 0x01010101u) & ~x & 0x80808080u) != 0) break;
        p += 4;
    }
    for (; p < end; ++p)
        if (*p == c) return p;
    return nullptr;
}

#if defined(__SSE2__)
// Sixteen bytes a step.
inline const char* FindByteSse2(const char* p, const char* end, char c) {
    const __m128i needle = _mm_set1_epi8(c);
    while (end - p >= 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, needle));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
    for (; p < end; ++p)
        if (*p == c) return p;
    return nullptr;
}
#endif

// Whether FindByte and CopyWithSlack take the SSE2 paths in this build. The 32-bit
// program is built for every 32-bit processor, so it takes the fallbacks.
#if defined(__SSE2__)
inline constexpr bool kByteScanSse2 = true;
#else
inline constexpr bool kByteScanSse2 = false;
#endif

inline char* FindByte(char* p, char* end, char c) {
#if defined(__SSE2__)
    return const_cast<char*>(FindByteSse2(p, end, c));
#else
    return const_cast<char*>(FindByteWordwise(p, end, c));
#endif
}

// Buffers that CopyWithSlack reads from or writes to have this many spare bytes
// after their end.
inline constexpr std::size_t kCopySlack = 16;

// memcpy for the short pieces the transform copies: the C run time's memcpy costs
// several times the copy itself on lines of message text. It may read and write up to kCopySlack - 1 bytes past
// the end of both ranges.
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
