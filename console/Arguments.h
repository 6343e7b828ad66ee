#pragma once
// The console program's command line: what it was asked to do, read into one record,
// or the reason the line is refused (exit code 2, nothing touched).
//   vrnlc [OPTIONS] [--] PATH...
//   vrnlc [OPTIONS] -                      standard input to standard output
//   vrnlc --refresh NEW [OPTIONS] PATH...
//   vrnlc --stats [--check] [OPTIONS] PATH...

#include <optional>
#include <string>
#include <vector>

#include "core/Options.h"

namespace vrnl::console {

// The program's exit codes.
constexpr int kExitDone = 0;     // every file done
constexpr int kExitFailed = 1;   // not every file done: a failure, or a stop by Ctrl+C
constexpr int kExitRefused = 2;  // bad usage or nothing to do: nothing touched

// The mask a folder's files are taken by when none is given: the file list's own.
inline constexpr const wchar_t* kDefaultMask = kMessageFilesMask;

enum class Command { Run, Help, Version };
enum class Mode {
    Double,   // the files named
    Refresh,  // the files named, against new originals (--refresh NEW)
    Stdin,    // "-": standard input to standard output
    Stats,    // what is left to translate in the files named (--stats)
};
enum class Verbosity { Normal, Quiet, Verbose };

// What was given, and only that: an option that was not given keeps its "not given"
// value, so that the options of vrnl.dat (--settings) decide there.
struct ConsoleArgs {
    Command command = Command::Run;
    Mode mode = Mode::Double;

    std::optional<bool> inPlace;  // -i: true; -x EXT: false, with `ext`; the last of them counts
    std::wstring ext;             // -x's EXT, without the dot (may be empty)
    bool copyEmpty = false;       // --copy-empty
    bool copyHashed = false;      // --copy-hashed
    bool settings = false;        // --settings

    bool recursive = false;            // -r
    std::optional<std::wstring> mask;  // -m MASKS
    std::wstring refreshNew;           // --refresh NEW

    bool dryRun = false;                      // -n
    bool noKeep = false;                      // --no-keep
    bool force = false;                       // --force
    bool check = false;                       // --check (with --stats)
    bool addNew = false;                      // --add-new (with --refresh)
    Verbosity verbosity = Verbosity::Normal;  // -q / -v, the last of them counts

    std::vector<std::wstring> paths;  // as given; empty in Mode::Stdin

    // The mask given, or the default one.
    std::wstring Mask() const { return mask ? *mask : kDefaultMask; }
    // The mask a named folder's files are taken by: the mask, but for a refresh of
    // translations written to siblings (-x EXT), whose files are NAME.EXT.
    std::wstring FolderMask() const {
        return mode == Mode::Refresh && inPlace == false ? L"*." + ext : Mask();
    }
};

struct ParsedArgs {
    ConsoleArgs args;
    std::wstring error;  // "" when the line is good; otherwise why it is refused
    bool Ok() const { return error.empty(); }
};

// Reads the arguments after the program's name. Left to right, as they come: --help or
// --version ends the reading there (and wins over what follows), the first fault
// refuses the line. A value may follow its option ("-x bak", "--ext bak") or be joined
// to it ("-xbak", "--ext=bak"); one that begins with "-" must be joined. Short options
// without a value may be put together ("-rn"); one with a value ends such a group
// ("-rxbak"). Each option may be given again: the last one counts. After "--" every
// argument is a PATH; "-" (anywhere) is standard input.
ParsedArgs ParseArguments(const std::vector<std::wstring>& argv);

// The options a run takes: `base` (the defaults, or what vrnl.dat holds with
// --settings), and over it every option that was given.
TOptions EffectiveOptions(const ConsoleArgs& args, const TOptions& base);

// The usage, in Russian, for --help (to standard output).
std::wstring UsageText();
// "vrnlc 1.0", for --version.
std::wstring VersionText();
// A refusal as standard error shows it: the program's name, why, and where to read more.
std::wstring RefusalText(const std::wstring& why);

}  // namespace vrnl::console
