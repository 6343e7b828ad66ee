#pragma once
// A kept translation brought along with the parts it shares verbatim with its original:
// where the new original changes the key, or a markup token, placeholder or escape that
// the translation has as the old original had it, the translation takes the change.

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/refresh/Markup.h"

namespace vrnl::refresh {

// `was`, the old original (its first `wasKey` units a key its translation shares, or
// 0), `translation` and `now`, the new original. A changed key replaces the
// translation's. When the translation has the old original's tokens in their order, and
// the two originals differ in their tokens alone, each token the new original keeps
// stays, one it drops goes, one it puts in another's place takes that place, and one it
// adds at its start or end, or beside a token with no text between, is added there.
// Appends the translation so changed to `out` and returns true; false, with nothing
// appended, when nothing changes.
template <class U>
bool Carry(std::basic_string_view<U> was, std::size_t wasKey, std::basic_string_view<U> translation,
           std::basic_string_view<U> now, const Ascii<U>& ascii, std::vector<U>& out);

}  // namespace vrnl::refresh
