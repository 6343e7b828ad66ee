#pragma once
// Which lines get a commented copy, and how to tell a text that already is the doubled
// form of another under the same options.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <string>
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

// A line's units as a pair of polynomial hashes modulo the prime 2^61 - 1 (two bases
// drawn once), with its length: two lines of different units share all three with a
// chance of about one in 2^120, so lines of any length compare in bounded memory.
class LineDigest {
public:
    template <plat::CodeUnit U>
    void Add(const U* units, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t u = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<U>>(units[i])) + 1;
            a_ = Step(a_, kBaseA, u);
            b_ = Step(b_, kBaseB, u);
        }
        length_ += n;
    }
    std::uint64_t Length() const { return length_; }
    friend bool operator==(const LineDigest&, const LineDigest&) = default;

private:
    static constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
    static constexpr std::uint64_t kBaseA = 0x1c3a5e7d9b2f4681 % kPrime;
    static constexpr std::uint64_t kBaseB = 0x2d6b8f1e3c5a7094 % kPrime;
    // h * base + u modulo the prime, in 64-bit arithmetic alone (a 32-bit processor
    // has no wider product): the product in 32-bit halves, folded at 2^61.
    static std::uint64_t Step(std::uint64_t h, std::uint64_t base, std::uint64_t u) {
        const std::uint64_t h0 = h & 0xFFFFFFFF, h1 = h >> 32, b0 = base & 0xFFFFFFFF, b1 = base >> 32;
        const std::uint64_t low = h0 * b0, middle = h0 * b1 + h1 * b0, high = h1 * b1;
        std::uint64_t r = (high << 3) + (middle >> 29) + ((middle & ((std::uint64_t{1} << 29) - 1)) << 32) +
                          (low >> 61) + (low & kPrime) + u;
        r = (r & kPrime) + (r >> 61);
        r = (r & kPrime) + (r >> 61);
        return r >= kPrime ? r - kPrime : r;
    }
    std::uint64_t a_ = 0, b_ = 0, length_ = 0;
};

// Fed a text's lines in order (a long line in pieces), tells whether the text already is
// the doubled form of a text under the rule: each line the rule gives a copy directly
// preceded by "#" and itself, every other line as the doubling leaves it, and at least
// one such pair. A line "#X" followed by X is a pair wherever it can be (were it a line
// of its own, X would have to be one too, which a line the rule gives a copy cannot).
// Lines are compared by LineDigest, so a line of any length takes no more memory.
template <plat::CodeUnit U>
class DoubledCheck {
public:
    explicit DoubledCheck(const CopyRule<U>& rule) : rule_(rule) {}

    void Begin() {
        line_ = {};
        tail_ = {};
        head_.clear();
    }
    void Piece(std::basic_string_view<U> piece) {
        if (failed_ || piece.empty()) return;
        // The first two units decide (WantsCopy looks at a line's first unit).
        const std::size_t before = line_.Length();
        for (std::size_t i = 0; head_.size() < 2 && i < piece.size(); ++i) head_.push_back(piece[i]);
        line_.Add(piece.data(), piece.size());
        if (before == 0)
            tail_.Add(piece.data() + 1, piece.size() - 1);
        else
            tail_.Add(piece.data(), piece.size());
    }
    void End() {
        if (failed_) return;
        const std::basic_string_view<U> head(head_);
        if (waiting_) {
            waiting_ = false;
            if (line_ == copied_) {
                ++pairs_;
                return;
            }
            // Not its pair: the line before was a line of its own, if it can be one.
            if (!loneBefore_) {
                failed_ = true;
                return;
            }
        }
        // Whether the line's first unit is "#" and the rest is a line the rule copies: a
        // rest that is empty, or NUL-led, or itself "#"-led, as WantsCopy sees it.
        if (!head.empty() && head[0] == rule_.hash && rule_.WantsCopy(head.substr(1))) {
            copied_ = tail_;
            waiting_ = true;
            loneBefore_ = !rule_.WantsCopy(head);
            return;
        }
        if (rule_.WantsCopy(head)) failed_ = true;
    }
    void Line(std::basic_string_view<U> line) {
        Begin();
        Piece(line);
        End();
    }
    // Once every line has been fed.
    bool Doubled() const { return !failed_ && pairs_ > 0 && (!waiting_ || loneBefore_); }
    // Nothing more can make the text a doubled one: the rest need not be looked at.
    bool Failed() const { return failed_; }

private:
    CopyRule<U> rule_;
    LineDigest line_, tail_;     // the line in hand, and it without its first unit
    std::basic_string<U> head_;  // its first two units
    LineDigest copied_;          // the tail of a "#X" that waits for its pair
    bool waiting_ = false;
    bool loneBefore_ = false;  // that "#X" could also be a line of its own
    bool failed_ = false;
    std::size_t pairs_ = 0;
};

}  // namespace vrnl
