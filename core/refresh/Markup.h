#pragma once
// The parts of a message line that are not words: markup, placeholders and escapes, and
// a key the line begins with. Each such token weighs as one unit when lines are compared,
// and is what a kept translation carries over from the old original to the new.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Refresh.h"

namespace vrnl::refresh {

// Units by their ASCII values, in the text's byte order (the refresh is given the units
// as they lie in memory: "#" of a big-endian text is 0x2300).
template <class U>
class Ascii {
public:
    explicit Ascii(const RefreshUnits<U>& units)
        : swapped_(sizeof(U) > 1 && units.hash != U('#')),
          brace_(Of('{')),
          percent_(Of('%')),
          angle_(Of('<')),
          backslash_(Of('\\')) {}

    // The unit of an ASCII character.
    U Of(char c) const {
        const auto v = static_cast<std::uint32_t>(static_cast<unsigned char>(c));
        if (!swapped_) return static_cast<U>(v);
        if constexpr (sizeof(U) == 2)
            return static_cast<U>(v << 8);
        else
            return static_cast<U>(v << 24);
    }
    // Whether a markup token may begin with the unit.
    bool MayBegin(U u) const { return u == brace_ || u == percent_ || u == angle_ || u == backslash_; }

    // A unit's value in its own byte order.
    std::uint32_t Value(U u) const {
        const auto v = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<U>>(u));
        if (!swapped_) return v;
        if constexpr (sizeof(U) == 2)
            return (v & 0xFF) << 8 | v >> 8;
        else
            return __builtin_bswap32(v);
    }
    bool Is(U u, char c) const { return Value(u) == static_cast<unsigned char>(c); }
    bool IsDigit(U u) const { return Value(u) - '0' < 10; }
    bool IsLetter(U u) const { return (Value(u) | 0x20) - 'a' < 26; }
    bool IsSpace(U u) const { return Is(u, ' ') || Is(u, '\t'); }
    // A unit of a word: an ASCII letter or digit, or anything past ASCII.
    bool IsWordUnit(U u) const { return IsLetter(u) || IsDigit(u) || Value(u) >= 0x80; }

private:
    bool swapped_;
    U brace_, percent_, angle_, backslash_;
};

// The length of the markup token that starts at `at`, or 0:
//   {...}  a brace group of up to 32 units with no space or brace inside;
//   %...   a placeholder: "%%", or "%", an argument number and "$", flags, width and
//          precision, then a letter;
//   <...>  a tag of up to 32 units with no "<" inside;
//   \x     a backslash and the unit after it.
template <class U>
std::size_t MarkupAt(std::basic_string_view<U> line, std::size_t at, const Ascii<U>& a) {
    constexpr std::size_t kLongest = 32;
    const std::size_t n = line.size();
    const U c = line[at];
    if (a.Is(c, '{') || a.Is(c, '<')) {
        const char close = a.Is(c, '{') ? '}' : '>';
        for (std::size_t k = at + 1; k < n && k - at < kLongest; ++k) {
            const U u = line[k];
            if (a.Is(u, close)) return k > at + 1 ? k + 1 - at : 0;
            if (a.Is(u, '{') || a.Is(u, '<') || (close == '}' && a.IsSpace(u))) return 0;
        }
        return 0;
    }
    if (a.Is(c, '%')) {
        std::size_t k = at + 1;
        if (k < n && a.Is(line[k], '%')) return 2;
        while (k < n && a.IsDigit(line[k])) ++k;
        if (k < n && k > at + 1 && a.Is(line[k], '$')) ++k;
        while (k < n && (a.Is(line[k], '-') || a.Is(line[k], '+') || a.Is(line[k], '#') || a.Is(line[k], '0'))) ++k;
        while (k < n && a.IsDigit(line[k])) ++k;
        if (k < n && a.Is(line[k], '.'))
            for (++k; k < n && a.IsDigit(line[k]);) ++k;
        return k < n && a.IsLetter(line[k]) ? k + 1 - at : 0;
    }
    if (a.Is(c, '\\')) return at + 1 < n ? 2 : 0;
    return 0;
}

// The key a line begins with, as in "KEY = text", "KEY :text" or "KEY<tab>text": a run
// of at least two units without a space, then spaces, "=" or ":" or a tab, then spaces.
// Returns the prefix's length (the key, the separator and the spaces), or 0.
template <class U>
std::size_t KeyLength(std::basic_string_view<U> line, const Ascii<U>& a) {
    std::size_t k = 0;
    const std::size_t n = line.size();
    while (k < n && !a.IsSpace(line[k]) && !a.Is(line[k], '=') && !a.Is(line[k], ':')) ++k;
    if (k < 2) return 0;
    while (k < n && a.Is(line[k], ' ')) ++k;
    if (k == n || !(a.Is(line[k], '=') || a.Is(line[k], ':') || a.Is(line[k], '\t'))) return 0;
    if (a.Is(line[k], ':') && k + 1 < n && a.Is(line[k + 1], '/')) return 0;  // "http://", no key
    for (++k; k < n && a.IsSpace(line[k]);) ++k;
    return k;
}

// The identifier part of a key prefix of `length` units: without its separator.
template <class U>
std::basic_string_view<U> KeyName(std::basic_string_view<U> line, std::size_t length, const Ascii<U>& a) {
    std::size_t k = 0;
    while (k < length && !a.IsSpace(line[k]) && !a.Is(line[k], '=') && !a.Is(line[k], ':')) ++k;
    return line.substr(0, k);
}

// Whether the line has a unit that can begin a markup token.
template <class U>
bool MayHaveMarkup(std::basic_string_view<U> line, const Ascii<U>& a) {
    for (const U u : line)
        if (a.MayBegin(u)) return true;
    return false;
}

// The value a token stands for when folded: past every code point, by its units.
template <class U>
std::uint32_t TokenValue(std::basic_string_view<U> token) {
    std::uint32_t h = 2166136261u;
    for (const U u : token) h = (h ^ static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<U>>(u))) * 16777619u;
    return 0x80000000u | (h & 0x7FFFFFFFu);
}

// The line folded: a key prefix of `key` units, then each markup token, as one unit of
// its TokenValue; every other unit as itself. Calls emit(value) for each; returns how
// many there were.
template <class U, class Emit>
std::size_t Fold(std::basic_string_view<U> line, std::size_t key, const Ascii<U>& a, Emit&& emit) {
    std::size_t count = 0;
    std::size_t k = 0;
    if (key > 0) {
        emit(TokenValue(line.substr(0, key)));
        ++count;
        k = key;
    }
    while (k < line.size()) {
        const std::size_t token = a.MayBegin(line[k]) ? MarkupAt(line, k, a) : 0;
        if (token > 0) {
            emit(TokenValue(line.substr(k, token)));
            k += token;
        } else {
            emit(static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<U>>(line[k])));
            ++k;
        }
        ++count;
    }
    return count;
}

}  // namespace vrnl::refresh
