/*
 * Matches old units to new lines by the keys at their start. FindKeys comes first: it fills
 * oldKeys, the key lengths the other two rely on, or leaves them all 0 when too few pairs have
 * keys. MatchKeys then takes the pairs whose key is unchanged and unique on both sides.
 * MatchRenamedKeys needs matches of kind Like to be there already, since it learns from them which
 * key parts were renamed and applies those renamings to the old keys still open.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "core/refresh/LineIds.h"
#include "core/refresh/Matching.h"
#include "core/refresh/RenamedTexts.h"

namespace vrnl::refresh {

template <class U>
void FindKeys(Matching<U>& m) {
    const std::size_t n = m.old.size();
    m.oldKeys.assign(n, 0);
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < n; ++i) pairs += m.old[i].kind != UnitKind::Lone;
    // Given up as soon as fewer than half the pairs can have keys, or fewer than half of
    // the first kJudged have one: a file of keys shows it from its start.
    constexpr std::size_t kJudged = 256;
    // `keyed + pairs - seen` is the most keys there can still be. With 10 pairs and none keyed,
    // the loop goes on after 5 (2 * 5 >= 10) and stops after 6 (2 * 4 < 10). Either way of
    // stopping early leaves fewer than half keyed, so the fill below clears what was found.
    std::size_t seen = 0, keyed = 0;
    for (std::size_t i = 0; i < n && 2 * (keyed + pairs - seen) >= pairs && !(seen == kJudged && 2 * keyed < seen);
         ++i) {
        if (m.old[i].kind == UnitKind::Lone) continue;
        ++seen;
        const View<U> was = m.Was(i);
        const std::size_t key = KeyLength(was, m.ascii);
        // A key counts only if the translation begins with the very same units; a translation
        // shorter than the key fails the comparison.
        if (key > 0 && TranslationOf(m.doubled, m.old[i]).substr(0, key) == was.substr(0, key)) {
            m.oldKeys[i] = static_cast<std::uint32_t>(key);
            ++keyed;
        }
    }
    if (2 * keyed < pairs) std::fill(m.oldKeys.begin(), m.oldKeys.end(), 0);
}

template <class U>
void MatchKeys(Matching<U>& m, std::vector<std::uint64_t>& scratch) {
    // The keys by their digests, each with its line: the old units' first, then the new
    // lines', told apart by the top bit of the line.
    constexpr std::uint32_t kNewLine = 0x80000000u;
    // The digest fills the upper half and the line the lower, so sorting brings equal digests
    // together with old units before new lines. Line numbers must stay below 2^31 to leave the top
    // bit free.
    scratch.clear();
    for (std::size_t i = 0; i < m.old.size(); ++i)
        if (m.oldKeys[i] && m.Open(i))
            scratch.push_back(HashOf(KeyName(m.Was(i), m.oldKeys[i], m.ascii)) >> 32 << 32 | i);
    if (scratch.empty()) return;
    for (std::size_t j = 0; j < m.original.size(); ++j) {
        if (!m.Seeking(j)) continue;
        const std::size_t key = KeyLength(m.original[j], m.ascii);
        if (key > 0) scratch.push_back(HashOf(KeyName(m.original[j], key, m.ascii)) >> 32 << 32 | kNewLine | j);
    }
    std::sort(scratch.begin(), scratch.end());
    const auto name = [&](std::uint32_t line) {
        if (line & kNewLine) {
            const View<U> text = m.original[line & ~kNewLine];
            return KeyName(text, KeyLength(text, m.ascii), m.ascii);
        }
        return KeyName(m.Was(line), m.oldKeys[line], m.ascii);
    };
    // A run of one digest: exactly one old unit and one new line of one key match.
    for (std::size_t k = 0; k < scratch.size();) {
        std::size_t end = k + 1;
        while (end < scratch.size() && scratch[end] >> 32 == scratch[k] >> 32) ++end;
        // A key found in one old unit and two new lines makes a run of 3 and is left alone, as
        // there is no telling which line is meant. The names are compared as well, since different
        // keys may share a digest.
        if (end - k == 2) {
            const auto i = static_cast<std::uint32_t>(scratch[k]), j = static_cast<std::uint32_t>(scratch[k + 1]);
            if (!(i & kNewLine) && (j & kNewLine) && name(i) == name(j)) m.Take(j & ~kNewLine, i);
        }
        k = end;
    }
}

namespace {

// Each separator becomes a part of its own, so "menu.file_open" gives five parts, and the parts
// joined again give the whole key, which MatchRenamedKeys depends on.
template <class U>
bool IsKeySeparator(U u, const Ascii<U>& a) {
    return a.Is(u, '.') || a.Is(u, '_') || a.Is(u, '$') || a.Is(u, '-') || a.Is(u, '/') || a.Is(u, ':');
}

// The parts of a key and the separators between them, in order.
template <class U>
void KeyParts(View<U> key, const Ascii<U>& a, std::vector<View<U>>& parts) {
    parts.clear();
    for (std::size_t k = 0; k < key.size();) {
        std::size_t end = k + 1;
        if (!IsKeySeparator(key[k], a))
            while (end < key.size() && !IsKeySeparator(key[end], a)) ++end;
        parts.push_back(key.substr(k, end - k));
        k = end;
    }
}

// The key parts the changed matches renamed: where two keys differ in one part alone.
template <class U>
std::vector<std::pair<View<U>, View<U>>> RenamedParts(const Matching<U>& m) {
    std::vector<std::pair<View<U>, View<U>>> renamed;
    std::vector<View<U>> was, now;
    for (std::size_t j = 0; j < m.original.size(); ++j) {
        // Only a match by likeness can pair two different keys and so show a renaming.
        if (m.how[j] != Match::Like || !m.oldKeys[m.from[j]]) continue;
        const std::size_t key = KeyLength(m.original[j], m.ascii);
        if (key == 0) continue;
        KeyParts(KeyName(m.Was(m.from[j]), m.oldKeys[m.from[j]], m.ascii), m.ascii, was);
        KeyParts(KeyName(m.original[j], key, m.ascii), m.ascii, now);
        if (was.size() != now.size()) continue;
        std::size_t differ = 0, at = 0;
        for (std::size_t k = 0; k < was.size(); ++k)
            if (was[k] != now[k]) {
                ++differ;
                at = k;
            }
        // "menu.file.open" matched with "menu.document.open" differs in the third part alone and
        // yields file to document. Equal keys yield nothing, nor do keys that differ in two parts,
        // where the change is less certain.
        if (differ == 1) renamed.emplace_back(was[at], now[at]);
    }
    return renamed;
}

}  // namespace

template <class U>
void MatchRenamedKeys(Matching<U>& m, std::vector<std::uint64_t>& scratch) {
    std::vector<std::pair<View<U>, View<U>>> parts = RenamedParts(m);
    if (parts.empty()) return;
    // A part renamed two ways is renamed in neither.
    std::sort(parts.begin(), parts.end());
    // The same renaming seen in many lines must count once, or the comparison with its neighbours
    // below would take it for an ambiguous one.
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    std::vector<std::pair<View<U>, View<U>>> sure;
    // Sorting has put the renamings of one part side by side, so looking at both neighbours is
    // enough: file to doc and file to document cancel each other. The order is kept, as the binary
    // search below needs it.
    for (std::size_t k = 0; k < parts.size(); ++k)
        if ((k == 0 || parts[k - 1].first != parts[k].first) &&
            (k + 1 == parts.size() || parts[k + 1].first != parts[k].first))
            sure.push_back(parts[k]);
    RenamedTexts<U> renamed;
    std::vector<View<U>> was;
    for (std::size_t i = 0; i < m.old.size(); ++i) {
        if (!m.oldKeys[i] || !m.Open(i)) continue;
        KeyParts(KeyName(m.Was(i), m.oldKeys[i], m.ascii), m.ascii, was);
        std::basic_string<U> key;
        bool changed = false;
        for (const View<U> part : was) {
            const auto to =
                std::lower_bound(sure.begin(), sure.end(), part, [](const auto& r, View<U> p) { return r.first < p; });
            const bool renamedPart = to != sure.end() && to->first == part;
            changed = changed || renamedPart;
            // Every part with a sure renaming is replaced, so one key may change in several places
            // at once.
            key.append(renamedPart ? to->second : part);
        }
        // An old key with no renamed part is left out, having nothing new to offer after
        // MatchKeys.
        if (changed) renamed.Add(std::move(key), i);
    }
    renamed.TakeEqual(
        m,
        [&](std::size_t j) {
            const std::size_t key = KeyLength(m.original[j], m.ascii);
            return key ? KeyName(m.original[j], key, m.ascii) : View<U>();
        },
        scratch);
}

template void FindKeys<char>(Matching<char>&);
template void FindKeys<char16_t>(Matching<char16_t>&);
template void FindKeys<char32_t>(Matching<char32_t>&);
template void MatchKeys<char>(Matching<char>&, std::vector<std::uint64_t>&);
template void MatchKeys<char16_t>(Matching<char16_t>&, std::vector<std::uint64_t>&);
template void MatchKeys<char32_t>(Matching<char32_t>&, std::vector<std::uint64_t>&);
template void MatchRenamedKeys<char>(Matching<char>&, std::vector<std::uint64_t>&);
template void MatchRenamedKeys<char16_t>(Matching<char16_t>&, std::vector<std::uint64_t>&);
template void MatchRenamedKeys<char32_t>(Matching<char32_t>&, std::vector<std::uint64_t>&);

}  // namespace vrnl::refresh
