#include "platform/io/FileMask.h"

#include "platform/io/Names.h"

namespace plat {

namespace {

// Both already in capitals (CaseKey): Windows matches names without case, by the same
// table whatever the user's language.
bool MatchesUpper(const std::wstring& name, const std::wstring& pattern) {
    // A pattern ending in "." stands for names without an extension ("*." finds "noext").
    if (pattern.size() > 1 && pattern.back() == L'.')
        return name.find(L'.') == std::wstring::npos && MatchesUpper(name, pattern.substr(0, pattern.size() - 1));
    // Classic wildcard matching with one point to come back to after a "*".
    size_t n = 0, p = 0, starP = std::wstring::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::wstring::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchesPattern(const std::wstring& name, const std::wstring& pattern) {
    if (pattern == L"*.*" || pattern == L"*") return true;
    return MatchesUpper(CaseKey(name), CaseKey(pattern));
}

std::vector<std::wstring> SplitMask(const std::wstring& mask) {
    std::vector<std::wstring> patterns;
    size_t start = 0;
    while (start <= mask.size()) {
        size_t end = mask.find(L';', start);
        if (end == std::wstring::npos) end = mask.size();
        std::wstring p = mask.substr(start, end - start);
        p.erase(0, p.find_first_not_of(L' '));
        p.erase(p.find_last_not_of(L' ') + 1);
        if (!p.empty()) patterns.push_back(p);
        start = end + 1;
    }
    return patterns;
}

bool MatchesMask(const std::wstring& name, const std::wstring& mask) {
    for (const std::wstring& pattern : SplitMask(mask))
        if (MatchesPattern(name, pattern)) return true;
    return false;
}

}  // namespace plat
