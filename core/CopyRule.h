#pragma once
// Which lines get a commented copy.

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

}  // namespace vrnl
