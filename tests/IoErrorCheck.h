#pragma once
// What an action raised: the I/O exception and its code, for tests of failures.

#include <optional>

#include "platform/io/IoError.h"

namespace test {

// The EInOutError that `action` raises; empty when it raises none.
template <typename F>
std::optional<plat::EInOutError> IoErrorOf(F&& action) {
    try {
        action();
    } catch (const plat::EInOutError& e) {
        return e;
    }
    return std::nullopt;
}

// The code of the EInOutError that `action` raises; 0 when it raises none.
template <typename F>
int IoErrorCode(F&& action) {
    const auto e = IoErrorOf(static_cast<F&&>(action));
    return e ? e->ErrorCode : 0;
}

}  // namespace test
