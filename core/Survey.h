#pragma once
// What doubling a file would do, found by reading it and writing nothing: for a run that
// only says what it would do.

#include <cstdint>
#include <string>

#include "core/Options.h"

namespace vrnl {

struct Survey {
    const wchar_t* encoding;   // "UTF-16 LE", ...; "" for bytes
    std::uint64_t lines = 0;   // as the reading rules count them
    std::uint64_t copies = 0;  // the commented copies doubling would add
    bool alreadyDoubled = false;
};

// Reads `path` by the rules doubling reads it by. Raises what doubling would raise: a
// refusal (plat::Exception, naming the file and why) or the I/O error.
Survey SurveyFile(const std::wstring& path, const TOptions& options);

}  // namespace vrnl
