/*
 * Wraps the Distance class in a single call, which returns limit + 1 when the distance is beyond
 * the limit.
 */
#include "core/refresh/Distance.h"

#include "core/Refresh.h"

namespace vrnl {

template <class U>
std::size_t BoundedEditDistance(std::basic_string_view<U> a, std::basic_string_view<U> b, std::size_t limit) {
    // Each call allocates and zeroes its own tables, so calls share no state.
    refresh::Distance<U> distance;
    return distance(a, b, limit);
}

template std::size_t BoundedEditDistance<char>(std::string_view, std::string_view, std::size_t);
template std::size_t BoundedEditDistance<char16_t>(std::u16string_view, std::u16string_view, std::size_t);
template std::size_t BoundedEditDistance<char32_t>(std::u32string_view, std::u32string_view, std::size_t);

}  // namespace vrnl
