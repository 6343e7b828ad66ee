#pragma once
// Which lines get a commented copy, and how to tell a text that already is the doubled
// form of another under the same options.

#include <cstddef>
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

// Fed a text's lines in order, tells whether the text already is the doubled form of a
// text under the rule: each line the rule gives a copy directly preceded by "#" and
// itself, every other line as the doubling leaves it, and at least one such pair. A line
// "#X" followed by X is a pair wherever it can be (were it a line of its own, X would
// have to be one too, which a line the rule gives a copy cannot). Lines longer than
// kLongest are not compared: such a text is not taken for a doubled one.
template <plat::CodeUnit U>
class DoubledCheck {
public:
    static constexpr std::size_t kLongest = 64 * 1024;

    explicit DoubledCheck(const CopyRule<U>& rule) : rule_(rule) {}

    void Line(std::basic_string_view<U> line) {
        if (failed_) return;
        if (waiting_) {
            waiting_ = false;
            if (line == std::basic_string_view<U>(copied_)) {
                ++pairs_;
                return;
            }
            // Not its pair: the line before was a line of its own, if it can be one.
            if (!loneBefore_) return Fail();
        }
        if (!line.empty() && line[0] == rule_.hash && rule_.WantsCopy(line.substr(1))) {
            if (line.size() > kLongest) return Fail();
            copied_.assign(line.substr(1));
            waiting_ = true;
            loneBefore_ = !rule_.WantsCopy(line);
            return;
        }
        if (rule_.WantsCopy(line)) Fail();
    }
    // A line too long to compare.
    void Fail() { failed_ = true; }
    // Once every line has been fed.
    bool Doubled() const { return !failed_ && pairs_ > 0 && (!waiting_ || loneBefore_); }

private:
    CopyRule<U> rule_;
    std::basic_string<U> copied_;  // the X of a "#X" that waits for its pair
    bool waiting_ = false;
    bool loneBefore_ = false;  // that "#X" could also be a line of its own
    bool failed_ = false;
    std::size_t pairs_ = 0;
};

}  // namespace vrnl
