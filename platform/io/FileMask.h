#pragma once
// File masks: patterns with "*" and "?", several separated by ";".

#include <string>
#include <vector>

namespace plat {

// Windows' wildcard matching of a file name against one pattern ("*", "?"), without
// regard to case; "*.*" matches every name, also one without a dot.
bool MatchesPattern(const std::wstring& name, const std::wstring& pattern);
// A mask is patterns separated by ";".
std::vector<std::wstring> SplitMask(const std::wstring& mask);
// Whether one of the mask's patterns matches the name.
bool MatchesMask(const std::wstring& name, const std::wstring& mask);

}  // namespace plat
