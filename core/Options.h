#pragma once
// The one process-wide set of user choices, read and written in place.

#include <cstdint>
#include <string>
#include <string_view>

namespace vrnl {

// A flag is one byte holding 0 or 1, and counts as on only when it equals 1.
using Flag = std::uint8_t;
inline bool IsOn(Flag f) { return f == 1; }
inline Flag ToFlag(bool on) { return on ? 1 : 0; }

// A counted string with room for three characters: every assignment keeps at most
// the first three characters (UTF-16 units) of the value, never half of a character
// made of two, and checks nothing else.
class ShortString3 {
public:
    ShortString3() = default;
    ShortString3(std::wstring_view s) { *this = s; }
    ShortString3& operator=(std::wstring_view s);
    const std::wstring& str() const { return value_; }
    bool empty() const { return value_.empty(); }
    friend bool operator==(const ShortString3& a, std::wstring_view b) { return a.value_ == b; }

    static constexpr std::size_t kCapacity = 3;

private:
    std::wstring value_;
};

struct TOptions {
    Flag SkipEmpty = 0;    // an empty line gets no commented copy
    Flag SkipHashed = 0;   // a line that begins with "#" gets no commented copy
    Flag ToSource = 0;     // 1: the result replaces the source; 0: it goes to a sibling with OutExt
    Flag RememberDir = 0;  // start-up returns to LastDir
    Flag ConfirmRun = 0;   // a run asks first
    ShortString3 OutExt;   // extension of the sibling file, without the dot; may be empty
    std::wstring LastDir;  // directory on view when the settings were last saved or loaded
};

// The mask of message files: the file list's first filter, and the files a folder gives a
// run of vrnlc or a refresh.
inline constexpr wchar_t kMessageFilesMask[] = L"*.txt;*.msg;*.sve";

// Zero until the settings are loaded, which gives the defaults first.
extern TOptions Options;

// The defaults: all five flags on, OutExt "vnl". LastDir is left as it is.
void SetDefaultOptions();

// Whether `ext` can stand after the dot of a file name: Windows refuses a NUL, any
// other control character and each of < > : " / \ | ? * there.
bool IsValidExtension(std::wstring_view ext);

}  // namespace vrnl
