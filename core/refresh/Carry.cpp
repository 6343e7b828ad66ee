#include "core/refresh/Carry.h"

#include <algorithm>
#include <cstdint>

namespace vrnl::refresh {

namespace {

// More tokens than this in a line are left as they are: the alignment of two lines'
// tokens costs the product of their counts.
constexpr std::size_t kMaxTokens = 64;

struct Token {
    std::size_t at, size;
};

template <class U>
void TokensOf(std::basic_string_view<U> body, const Ascii<U>& a, std::vector<Token>& out) {
    out.clear();
    for (std::size_t k = 0; k < body.size();) {
        const std::size_t size = MarkupAt(body, k, a);
        if (size > 0) {
            out.push_back({k, size});
            k += size;
        } else {
            ++k;
        }
    }
}

// Whether tokens k and k + 1 stand with no text between them.
bool Adjacent(const std::vector<Token>& t, std::size_t k) { return t[k].at + t[k].size == t[k + 1].at; }
// Whether token k is in the run of tokens the body begins with, or ends with.
bool Leading(const std::vector<Token>& t, std::size_t k) {
    if (t.empty() || t[0].at != 0) return false;
    for (std::size_t m = 0; m < k; ++m)
        if (!Adjacent(t, m)) return false;
    return true;
}
bool Trailing(const std::vector<Token>& t, std::size_t k, std::size_t bodySize) {
    if (t.empty() || t.back().at + t.back().size != bodySize) return false;
    for (std::size_t m = k; m + 1 < t.size(); ++m)
        if (!Adjacent(t, m)) return false;
    return true;
}

// Whether two lines are the same once their tokens are set aside.
template <class U>
bool SameBesideTokens(std::basic_string_view<U> x, const std::vector<Token>& xt, std::basic_string_view<U> y,
                      const std::vector<Token>& yt) {
    std::size_t i = 0, j = 0, ti = 0, tj = 0;
    for (;;) {
        if (ti < xt.size() && xt[ti].at == i) {
            i += xt[ti++].size;
            continue;
        }
        if (tj < yt.size() && yt[tj].at == j) {
            j += yt[tj++].size;
            continue;
        }
        if (i == x.size() || j == y.size()) return i == x.size() && j == y.size();
        if (x[i++] != y[j++]) return false;
    }
}

}  // namespace

template <class U>
bool Carry(std::basic_string_view<U> was, std::size_t wasKey, std::basic_string_view<U> translation,
           std::basic_string_view<U> now, const Ascii<U>& ascii, std::vector<U>& out) {
    using View = std::basic_string_view<U>;
    const std::size_t nowKey = wasKey ? KeyLength(now, ascii) : 0;
    View prefix = translation.substr(0, wasKey);
    bool changed = false;
    if (nowKey > 0 && now.substr(0, nowKey) != was.substr(0, wasKey)) {
        prefix = now.substr(0, nowKey);
        changed = true;
    }
    const View wasBody = was.substr(wasKey), body = translation.substr(wasKey), nowBody = now.substr(nowKey);
    if (!changed && !MayHaveMarkup(wasBody, ascii) && !MayHaveMarkup(nowBody, ascii)) return false;
    std::vector<Token> a, t, b;
    TokensOf(wasBody, ascii, a);
    TokensOf(body, ascii, t);
    TokensOf(nowBody, ascii, b);
    const auto text = [](View line, const Token& token) { return line.substr(token.at, token.size); };
    // Tokens are carried only where they are all that changed: where the words changed
    // too, the translation is to be read again anyway, and a token taken out of it could
    // leave its words run together.
    bool same = a.size() == t.size() && a.size() <= kMaxTokens && b.size() <= kMaxTokens &&
                SameBesideTokens(wasBody, a, nowBody, b);
    for (std::size_t k = 0; same && k < a.size(); ++k) same = text(wasBody, a[k]) == text(body, t[k]);
    // What becomes of each old token (kept, dropped, or another in its place) and what
    // the new original adds before it (or, at a.size(), at the end).
    constexpr std::size_t kDropped = ~std::size_t{0};
    std::vector<std::size_t> becomes(a.size(), kDropped);
    std::vector<std::vector<std::size_t>> addedBefore(a.size() + 1);
    bool tokensChange = false;
    if (same) {
        // A longest common subsequence of the token texts, taken from the start.
        const std::size_t w = b.size() + 1;
        std::vector<std::uint8_t> lcs((a.size() + 1) * w, 0);
        for (std::size_t i = a.size(); i-- > 0;)
            for (std::size_t j = b.size(); j-- > 0;)
                lcs[i * w + j] = text(wasBody, a[i]) == text(nowBody, b[j])
                                     ? static_cast<std::uint8_t>(lcs[(i + 1) * w + j + 1] + 1)
                                     : std::max(lcs[(i + 1) * w + j], lcs[i * w + j + 1]);
        std::size_t i = 0, j = 0;
        // Between two kept tokens, the old ones left and the new ones added pair up in
        // order; the rest go, or come before the next kept one.
        const auto between = [&](std::size_t iEnd, std::size_t jEnd) {
            for (; i < iEnd && j < jEnd; ++i, ++j) becomes[i] = j;
            for (; j < jEnd; ++j) addedBefore[iEnd].push_back(j);
            i = iEnd;
        };
        while (i < a.size() && j < b.size()) {
            if (text(wasBody, a[i]) == text(nowBody, b[j]) && lcs[i * w + j] == lcs[(i + 1) * w + j + 1] + 1) {
                becomes[i++] = j++;
                continue;
            }
            // The next kept pair from here on, or the ends.
            std::size_t ni = i, nj = j;
            while (
                ni < a.size() && nj < b.size() &&
                !(text(wasBody, a[ni]) == text(nowBody, b[nj]) && lcs[ni * w + nj] == lcs[(ni + 1) * w + nj + 1] + 1)) {
                if (lcs[(ni + 1) * w + nj] >= lcs[ni * w + nj + 1])
                    ++ni;
                else
                    ++nj;
            }
            between(ni, nj);
            j = nj;
        }
        between(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k)
            tokensChange =
                tokensChange || becomes[k] == kDropped || text(nowBody, b[becomes[k]]) != text(wasBody, a[k]);
        for (const auto& added : addedBefore) tokensChange = tokensChange || !added.empty();
    }
    if (!changed && !tokensChange) return false;
    const std::size_t start = out.size();
    out.insert(out.end(), prefix.begin(), prefix.end());
    // Added tokens go where they can be told: at the start or end, or between two tokens
    // that stand together in both the old original and the translation.
    std::vector<unsigned char> placed(b.size(), 0);
    const auto put = [&](std::size_t j) {
        const View token = text(nowBody, b[j]);
        out.insert(out.end(), token.begin(), token.end());
        placed[j] = 1;
    };
    if (tokensChange && (t.empty() || t[0].at == 0))
        for (const std::size_t j : addedBefore[0])
            if (Leading(b, j)) put(j);
    std::size_t copied = 0;
    for (std::size_t k = 0; k < t.size() && tokensChange; ++k) {
        out.insert(out.end(), body.begin() + copied, body.begin() + t[k].at);
        if (k > 0 && Adjacent(a, k - 1) && Adjacent(t, k - 1))
            for (const std::size_t j : addedBefore[k]) put(j);
        if (becomes[k] != kDropped) {
            const View token = text(nowBody, b[becomes[k]]);
            out.insert(out.end(), token.begin(), token.end());
        }
        copied = t[k].at + t[k].size;
    }
    out.insert(out.end(), body.begin() + copied, body.end());
    if (tokensChange && (t.empty() || t.back().at + t.back().size == body.size()))
        for (const std::size_t j : addedBefore[a.size()])
            if (!placed[j] && Trailing(b, j, nowBody.size())) put(j);
    if (View(out.data() + start, out.size() - start) == translation) {
        out.resize(start);
        return false;
    }
    return true;
}

template bool Carry<char>(std::string_view, std::size_t, std::string_view, std::string_view, const Ascii<char>&,
                          std::vector<char>&);
template bool Carry<char16_t>(std::u16string_view, std::size_t, std::u16string_view, std::u16string_view,
                              const Ascii<char16_t>&, std::vector<char16_t>&);
template bool Carry<char32_t>(std::u32string_view, std::size_t, std::u32string_view, std::u32string_view,
                              const Ascii<char32_t>&, std::vector<char32_t>&);

}  // namespace vrnl::refresh
