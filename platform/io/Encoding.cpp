/*
 * Converts text between UTF-16 and a code page's bytes, in each direction with two system calls:
 * the first measures the result, the second fills a string of exactly that size.
 */
#include "platform/io/Encoding.h"

#include <windows.h>

#include "platform/io/IoError.h"

namespace plat {

std::string ToCodePage(unsigned codePage, std::wstring_view text, bool* lossy) {
    if (lossy) *lossy = false;
    if (text.empty()) return {};
    // UTF-8 conversion accepts neither this flag nor a pointer for the default character's use, so
    // both are passed only when the caller gives lossy.
    const DWORD flags = lossy ? WC_NO_BEST_FIT_CHARS : 0;
    BOOL usedDefault = FALSE;
    BOOL* used = lossy ? &usedDefault : nullptr;
    const int size = static_cast<int>(text.size());
    int n = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, used);
    // A conversion that fails must not pass for an empty text (a settings line lost).
    if (n <= 0) RaiseLastIoError(ERROR_NO_UNICODE_TRANSLATION);
    std::string out(static_cast<std::size_t>(n), '\0');
    if (WideCharToMultiByte(codePage, flags, text.data(), size, out.data(), n, nullptr, used) != n)
        RaiseLastIoError(ERROR_NO_UNICODE_TRANSLATION);
    if (lossy) *lossy = usedDefault != FALSE;
    return out;
}

bool FromCodePage(unsigned codePage, std::string_view bytes, std::wstring& text, bool strict) {
    text.clear();
    if (bytes.empty()) return true;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int size = static_cast<int>(bytes.size());
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    // The text was cleared above, so a refused conversion leaves it empty.
    if (n == 0) return false;
    text.assign(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), size, text.data(), n);
    return true;
}

}  // namespace plat
