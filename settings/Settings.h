#pragma once
// The settings file "vrnl.dat": seven lines, each ending in CR LF, no header.
//   1-5  SkipEmpty, SkipHashed, ToSource, RememberDir, ConfirmRun: "1" or "0"
//   6    OutExt, its 0 to 3 characters
//   7    LastDir, a full path
// Texts are in the system's ANSI code page, as older files are; one that code page
// cannot hold is written as UTF-8 behind a byte order mark. A line without the mark
// is always ANSI, so every text reads back as it was written.

#include <string>

#include "core/Options.h"

namespace vrnl {

// Where the options are read at start-up and where they are written.
struct SettingsFiles {
    std::wstring read;
    std::wstring write;
};
// Written to "vrnl.dat" beside the program where the program's folder can be written
// (found out by writing a file of ours there), otherwise to %APPDATA%\Varnel\vrnl.dat
// (its folder made when first needed). Read from beside the program when it is there,
// otherwise from %APPDATA%\Varnel; but where the program's folder cannot be written, from
// where the options are saved, once they have been.
SettingsFiles FindSettingsFiles();
// The same decision for a program folder and a folder of the user's own.
SettingsFiles FindSettingsFiles(const std::wstring& programDir, const std::wstring& userDir);
// Whether a file can be made in `dir`: one of ours is made there, and removed.
bool CanWriteIn(const std::wstring& dir);

// Gives the options their defaults, then takes what the file says: only exactly "1"
// or "0" sets a flag, a non-empty line 6 gives OutExt (its first three characters,
// when they can stand in a file name), a non-empty line 7 gives LastDir. Anything
// odd, missing, unreadable or longer than any value leaves the default, in bounded
// memory; nothing is ever raised. Returns whether the file exists.
bool LoadSettings(const std::wstring& path);

// The exit save: LastDir becomes `currentDir`, and the file is written. Silent: it
// never raises and never reports.
void SaveSettings(const std::wstring& path, const std::wstring& currentDir);

// The options dialog's save: `values`, with LastDir `currentDir`, are written, and
// become Options only once the file is in place. A failure raises EInOutError and
// leaves Options as they were. Either way the file is replaced whole or not at all.
void SaveSettingsChecked(const std::wstring& path, const std::wstring& currentDir, TOptions values);

// A settings text as bytes and back (ANSI, or the mark and UTF-8 where ANSI cannot
// hold it). Decoding fails on a marked line that is not valid UTF-8.
std::string EncodeSettingText(const std::wstring& text);
bool DecodeSettingText(const std::string& bytes, std::wstring& text);

}  // namespace vrnl
