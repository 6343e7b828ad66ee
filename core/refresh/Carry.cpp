#include "core/refresh/Carry.h"

#include <algorithm>
#include <cstdint>
#include <functional>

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

// What becomes of the old original's tokens in the new one: each kept, dropped or
// another in its place, and what the new one adds before each (or, at the old tokens'
// count, after the last).
class TokenChanges {
public:
    static constexpr std::size_t kDropped = ~std::size_t{0};

    template <class Same>
    TokenChanges(std::size_t oldCount, std::size_t newCount, Same&& same)
        : becomes_(oldCount, kDropped), addedBefore_(oldCount + 1) {
        // A longest common subsequence of the token texts, taken from the start.
        const std::size_t w = newCount + 1;
        std::vector<std::uint8_t> lcs((oldCount + 1) * w, 0);
        for (std::size_t i = oldCount; i-- > 0;)
            for (std::size_t j = newCount; j-- > 0;)
                lcs[i * w + j] = same(i, j) ? static_cast<std::uint8_t>(lcs[(i + 1) * w + j + 1] + 1)
                                            : std::max(lcs[(i + 1) * w + j], lcs[i * w + j + 1]);
        const auto kept = [&](std::size_t i, std::size_t j) {
            return same(i, j) && lcs[i * w + j] == lcs[(i + 1) * w + j + 1] + 1;
        };
        std::size_t i = 0, j = 0;
        while (i < oldCount && j < newCount) {
            if (kept(i, j)) {
                becomes_[i++] = j++;
                continue;
            }
            // The next kept pair from here on, or the ends.
            std::size_t ni = i, nj = j;
            while (ni < oldCount && nj < newCount && !kept(ni, nj))
                (lcs[(ni + 1) * w + nj] >= lcs[ni * w + nj + 1] ? ni : nj) += 1;
            Between(i, ni, j, nj);
        }
        Between(i, oldCount, j, newCount);
    }

    std::size_t Becomes(std::size_t i) const { return becomes_[i]; }
    const std::vector<std::size_t>& AddedBefore(std::size_t i) const { return addedBefore_[i]; }
    bool Any(const std::function<bool(std::size_t i, std::size_t j)>& same) const {
        for (std::size_t i = 0; i < becomes_.size(); ++i)
            if (becomes_[i] == kDropped || !same(i, becomes_[i])) return true;
        for (const auto& added : addedBefore_)
            if (!added.empty()) return true;
        return false;
    }

private:
    // Between two kept tokens the old ones left and the new ones added pair up in order;
    // the rest go, or come before the next kept one.
    void Between(std::size_t& i, std::size_t iEnd, std::size_t& j, std::size_t jEnd) {
        for (; i < iEnd && j < jEnd; ++i, ++j) becomes_[i] = j;
        for (; j < jEnd; ++j) addedBefore_[iEnd].push_back(j);
        i = iEnd;
    }

    std::vector<std::size_t> becomes_;
    std::vector<std::vector<std::size_t>> addedBefore_;
};

// The translation's body rebuilt with the token changes, into `out`: added tokens go
// where they can be told, at the start or end, or between two tokens that stand together
// in both the old original and the translation.
template <class U>
void Rebuild(std::basic_string_view<U> body, const std::vector<Token>& a, const std::vector<Token>& t,
             std::basic_string_view<U> nowBody, const std::vector<Token>& b, const TokenChanges& changes,
             std::vector<U>& out) {
    std::vector<unsigned char> placed(b.size(), 0);
    const auto put = [&](std::size_t j) {
        out.insert(out.end(), nowBody.begin() + b[j].at, nowBody.begin() + b[j].at + b[j].size);
        placed[j] = 1;
    };
    if (t.empty() || t[0].at == 0)
        for (const std::size_t j : changes.AddedBefore(0))
            if (Leading(b, j)) put(j);
    std::size_t copied = 0;
    for (std::size_t k = 0; k < t.size(); ++k) {
        out.insert(out.end(), body.begin() + copied, body.begin() + t[k].at);
        if (k > 0 && Adjacent(a, k - 1) && Adjacent(t, k - 1))
            for (const std::size_t j : changes.AddedBefore(k)) put(j);
        if (const std::size_t j = changes.Becomes(k); j != TokenChanges::kDropped)
            out.insert(out.end(), nowBody.begin() + b[j].at, nowBody.begin() + b[j].at + b[j].size);
        copied = t[k].at + t[k].size;
    }
    out.insert(out.end(), body.begin() + copied, body.end());
    if (t.empty() || t.back().at + t.back().size == body.size())
        for (const std::size_t j : changes.AddedBefore(a.size()))
            if (!placed[j] && Trailing(b, j, nowBody.size())) put(j);
}

}  // namespace

template <class U>
bool Carry(std::basic_string_view<U> was, std::size_t wasKey, std::basic_string_view<U> translation,
           std::basic_string_view<U> now, const Ascii<U>& ascii, std::vector<U>& out) {
    using View = std::basic_string_view<U>;
    const std::size_t nowKey = wasKey ? KeyLength(now, ascii) : 0;
    const bool keyChanged = nowKey > 0 && now.substr(0, nowKey) != was.substr(0, wasKey);
    const View prefix = keyChanged ? now.substr(0, nowKey) : translation.substr(0, wasKey);
    const View wasBody = was.substr(wasKey), body = translation.substr(wasKey), nowBody = now.substr(nowKey);
    if (!keyChanged && !MayHaveMarkup(wasBody, ascii) && !MayHaveMarkup(nowBody, ascii)) return false;
    std::vector<Token> a, t, b;
    TokensOf(wasBody, ascii, a);
    TokensOf(body, ascii, t);
    TokensOf(nowBody, ascii, b);
    const auto text = [](View line, const Token& token) { return line.substr(token.at, token.size); };
    // Tokens are carried only where they are all that changed: where the words changed
    // too, the translation is to be read again anyway, and a token taken out of it could
    // leave its words run together.
    bool carried = a.size() == t.size() && a.size() <= kMaxTokens && b.size() <= kMaxTokens &&
                   SameBesideTokens(wasBody, a, nowBody, b);
    for (std::size_t k = 0; carried && k < a.size(); ++k) carried = text(wasBody, a[k]) == text(body, t[k]);
    const auto same = [&](std::size_t i, std::size_t j) { return text(wasBody, a[i]) == text(nowBody, b[j]); };
    const TokenChanges changes(carried ? a.size() : 0, carried ? b.size() : 0, same);
    carried = carried && changes.Any(same);
    if (!keyChanged && !carried) return false;
    const std::size_t start = out.size();
    out.insert(out.end(), prefix.begin(), prefix.end());
    if (carried)
        Rebuild(body, a, t, nowBody, b, changes, out);
    else
        out.insert(out.end(), body.begin(), body.end());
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
