#pragma once
// Text between UTF-16 and a code page's bytes.

#include <string>
#include <string_view>

namespace plat {

// `text` in code page `codePage` (CP_ACP, CP_UTF8, ...). With `lossy`, characters the
// code page cannot hold are not replaced by look-alikes, and *lossy tells whether any
// was met (not available for UTF-8, which holds every character). A conversion the
// system refuses (a code page it does not have) raises EInOutError.
std::string ToCodePage(unsigned codePage, std::wstring_view text, bool* lossy = nullptr);

// `bytes` read in code page `codePage`. With `strict`, bytes that are not valid in it
// make the call return false; otherwise they are replaced.
bool FromCodePage(unsigned codePage, std::string_view bytes, std::wstring& text, bool strict = false);

inline std::string ToUtf8(std::wstring_view text) { return ToCodePage(65001, text); }
inline std::wstring FromUtf8(std::string_view bytes) {
    std::wstring text;
    FromCodePage(65001, bytes, text);
    return text;
}

}  // namespace plat
