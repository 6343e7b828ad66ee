#include <algorithm>
#include <string>
#include <utility>

#include "core/refresh/Matching.h"
#include "core/refresh/RenamedTexts.h"

namespace vrnl::refresh {

namespace {

// Lines of more words than this teach nothing: their alignment costs the product of
// their counts; and all the lines together are aligned in at most kMaxCells steps.
constexpr std::size_t kMaxWords = 48;
constexpr std::size_t kMaxCells = std::size_t{1} << 20;

template <class U>
void WordsOf(View<U> line, const Ascii<U>& a, std::vector<View<U>>& words) {
    words.clear();
    for (std::size_t k = 0; k < line.size();) {
        if (!a.IsWordUnit(line[k])) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < line.size() && a.IsWordUnit(line[end])) ++end;
        words.push_back(line.substr(k, end - k));
        k = end;
    }
}

// Words equal but for the case of ASCII letters.
template <class U>
bool SameWord(View<U> x, View<U> y, const Ascii<U>& a) {
    if (x.size() != y.size()) return false;
    for (std::size_t k = 0; k < x.size(); ++k)
        if (x[k] != y[k] && !(a.IsLetter(x[k]) && a.IsLetter(y[k]) && (a.Value(x[k]) | 0x20) == (a.Value(y[k]) | 0x20)))
            return false;
    return true;
}

// A word's digest, the case of its ASCII letters aside.
template <class U>
std::uint64_t WordDigest(View<U> word, const Ascii<U>& a) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ word.size();
    for (const U u : word) h = (h ^ (a.IsLetter(u) ? a.Value(u) | 0x20 : a.Value(u))) * 0xFF51AFD7ED558CCDull;
    return h ^ h >> 29;
}

// The words one line puts in another's place, one for one between words both keep (or
// the line's ends). Words are compared by their digests; the common start and end go
// first, so that a slight change costs no alignment at all. Returns the steps the
// alignment took.
template <class U>
std::size_t LearnRenames(const std::vector<View<U>>& x, const std::vector<View<U>>& y, const Ascii<U>& a,
                         std::vector<std::uint64_t>& digests, std::vector<std::uint8_t>& lcs,
                         std::vector<std::pair<View<U>, View<U>>>& renames) {
    digests.clear();
    for (const View<U> word : x) digests.push_back(WordDigest(word, a));
    for (const View<U> word : y) digests.push_back(WordDigest(word, a));
    const std::uint64_t* dx = digests.data();
    const std::uint64_t* dy = digests.data() + x.size();
    std::size_t lo = 0, hiX = x.size(), hiY = y.size();
    while (lo < hiX && lo < hiY && dx[lo] == dy[lo]) ++lo;
    while (hiX > lo && hiY > lo && dx[hiX - 1] == dy[hiY - 1]) --hiX, --hiY;
    const std::size_t m = hiX - lo, n = hiY - lo, w = n + 1;
    lcs.assign((m + 1) * w, 0);
    for (std::size_t i = m; i-- > 0;)
        for (std::size_t j = n; j-- > 0;)
            lcs[i * w + j] = dx[lo + i] == dy[lo + j] ? static_cast<std::uint8_t>(lcs[(i + 1) * w + j + 1] + 1)
                                                      : std::max(lcs[(i + 1) * w + j], lcs[i * w + j + 1]);
    std::size_t i = 0, j = 0, gapI = 0, gapJ = 0;  // where the words since the last kept one began
    const auto gap = [&] {
        if (i - gapI == 1 && j - gapJ == 1 && !SameWord(x[lo + gapI], y[lo + gapJ], a))
            renames.emplace_back(x[lo + gapI], y[lo + gapJ]);
    };
    while (i < m && j < n) {
        if (dx[lo + i] == dy[lo + j] && lcs[i * w + j] == lcs[(i + 1) * w + j + 1] + 1) {
            gap();
            gapI = ++i;
            gapJ = ++j;
        } else if (lcs[(i + 1) * w + j] >= lcs[i * w + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    i = m;
    j = n;
    gap();
    return (m + 1) * w;
}

// The words the changed matches put in others' places, by the digest of the word they
// replace: `sure`, sorted. A word renamed two ways is renamed in neither.
template <class U>
void LearnAll(const Matching<U>& m, std::vector<std::pair<std::uint64_t, View<U>>>& sure) {
    std::vector<std::pair<View<U>, View<U>>> renames;
    std::vector<View<U>> x, y;
    std::vector<std::uint8_t> lcs;
    std::vector<std::uint64_t> digests;
    std::size_t cells = 0;
    for (std::size_t j = 0; j < m.original.size() && cells < kMaxCells; ++j) {
        if (m.how[j] != Match::Like) continue;
        WordsOf(m.Was(m.from[j]), m.ascii, x);
        WordsOf(m.original[j], m.ascii, y);
        if (x.size() > kMaxWords || y.size() > kMaxWords) continue;
        cells += x.size() + y.size() + LearnRenames(x, y, m.ascii, digests, lcs, renames);
    }
    std::vector<std::pair<std::uint64_t, std::size_t>> byWord;
    for (std::size_t k = 0; k < renames.size(); ++k) byWord.emplace_back(WordDigest(renames[k].first, m.ascii), k);
    std::sort(byWord.begin(), byWord.end());
    for (std::size_t k = 0; k < byWord.size();) {
        std::size_t end = k + 1;
        bool oneWay = true;
        for (; end < byWord.size() && byWord[end].first == byWord[k].first; ++end)
            oneWay = oneWay && renames[byWord[end].second].second == renames[byWord[k].second].second;
        if (oneWay) sure.emplace_back(byWord[k].first, renames[byWord[k].second].second);
        k = end;
    }
}

// The line with its renamed words put in; empty where it has none.
template <class U>
std::basic_string<U> Renamed(View<U> line, const std::vector<std::pair<std::uint64_t, View<U>>>& sure,
                             const Ascii<U>& a, std::vector<View<U>>& words) {
    WordsOf(line, a, words);
    std::basic_string<U> text;
    std::size_t copied = 0;
    for (const View<U> word : words) {
        const std::uint64_t digest = WordDigest(word, a);
        const auto to = std::lower_bound(sure.begin(), sure.end(), digest,
                                         [](const auto& r, std::uint64_t d) { return r.first < d; });
        if (to == sure.end() || to->first != digest) continue;
        const auto at = static_cast<std::size_t>(word.data() - line.data());
        text.append(line.substr(copied, at - copied)).append(to->second);
        copied = at + word.size();
    }
    if (copied > 0) text.append(line.substr(copied));
    return text;
}

}  // namespace

template <class U>
void MatchRenamedWords(Matching<U>& m, std::vector<std::uint64_t>& scratch) {
    // Only where something is left to match: a new line and an old unit, both still open.
    const auto long_ = [&](View<U> line) { return line.size() >= 4; };
    bool seeking = false, open = false;
    for (std::size_t j = 0; j < m.original.size() && !seeking; ++j) seeking = m.Seeking(j) && long_(m.original[j]);
    for (std::size_t i = 0; i < m.old.size() && !open; ++i) open = m.Open(i) && long_(m.Was(i));
    if (!seeking || !open) return;
    std::vector<std::pair<std::uint64_t, View<U>>> sure;
    LearnAll(m, sure);
    if (sure.empty()) return;
    RenamedTexts<U> renamed;
    std::vector<View<U>> words;
    for (std::size_t i = 0; i < m.old.size(); ++i)
        if (m.Open(i) && long_(m.Was(i)))
            if (std::basic_string<U> text = Renamed(m.Was(i), sure, m.ascii, words); !text.empty())
                renamed.Add(std::move(text), i);
    renamed.TakeEqual(
        m, [&](std::size_t j) { return long_(m.original[j]) ? m.original[j] : View<U>(); }, scratch);
}

template void MatchRenamedWords<char>(Matching<char>&, std::vector<std::uint64_t>&);
template void MatchRenamedWords<char16_t>(Matching<char16_t>&, std::vector<std::uint64_t>&);
template void MatchRenamedWords<char32_t>(Matching<char32_t>&, std::vector<std::uint64_t>&);

}  // namespace vrnl::refresh
