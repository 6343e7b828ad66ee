#pragma once
// Which lines get a commented copy, and a line's doubled form.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/Options.h"
#include "platform/io/ByteScan.h"
#include "platform/io/TextFormat.h"

namespace vrnl {

template <plat::CodeUnit U>
struct CopyRule {
    bool skipEmpty;
    bool skipHashed;
    U hash;  // "#" as it lies in memory in the file's byte order

    static CopyRule Of(const TOptions& options, plat::ByteOrder order) {
        return {IsOn(options.SkipEmpty), IsOn(options.SkipHashed), plat::UnitIn<U>(order, '#')};
    }
    // A line's length counts up to its first NUL, so a NUL-led line is empty and never
    // "begins with #". Only the first unit matters, which lets a long line be decided
    // from its first piece.
    bool WantsCopy(std::basic_string_view<U> line) const {
        const bool empty = line.empty() || line[0] == U(0);
        if (empty) return !skipEmpty;
        return !(skipHashed && line[0] == hash);
    }
};

// The most a line of `n` bytes gives doubled: its copy, itself and two line ends.
template <plat::CodeUnit U>
constexpr std::size_t DoubledLineBytes(std::size_t n) {
    return 2 * n + 5 * sizeof(U);
}

// Writes a whole line of `n` bytes doubled at `to` ("#", the line and CR LF first when
// `copy`, then the line and CR LF), where there is room for DoubledLineBytes(n) bytes and
// kCopySlack more, and `line` has kCopySlack readable bytes after it; the bytes written.
template <plat::CodeUnit U>
inline std::size_t WriteDoubledLine(char* to, const char* line, std::size_t n, bool copy, U hash,
                                    const U (&lineEnd)[2]) {
    constexpr std::size_t u = sizeof(U);
    char* p = to;
    if (copy) {
        std::memcpy(p, &hash, u);
        p += u;
        plat::CopyWithSlack(p, line, n);
        p += n;
        std::memcpy(p, lineEnd, 2 * u);
        p += 2 * u;
    }
    plat::CopyWithSlack(p, line, n);
    std::memcpy(p + n, lineEnd, 2 * u);
    return static_cast<std::size_t>(p + n + 2 * u - to);
}

}  // namespace vrnl
