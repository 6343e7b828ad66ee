// The console program's command line: a table of lines and what each gives, the
// lines it refuses with why, the options a run takes from them, and its texts.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/Arguments.h"
#include "tests/TestFolder.h"

namespace {

using vrnl::console::Command;
using vrnl::console::ConsoleArgs;
using vrnl::console::Mode;
using vrnl::console::ParseArguments;
using vrnl::console::Verbosity;

// Turns a record into one line of text for failure messages. The enums are cast to int because
// they are streamed as numbers. inPlace has three states, shown as "yes", "no" and "-" when
// neither `-i` nor `-x` was given; a mask that was not given reads "(none)", which sets it apart
// from an empty one.
std::string Describe(const ConsoleArgs& a) {
    std::ostringstream s;
    s << "command " << static_cast<int>(a.command) << ", mode " << static_cast<int>(a.mode) << ", inPlace "
      << (a.inPlace ? (*a.inPlace ? "yes" : "no") : "-") << ", ext \"" << test::Narrow(a.ext) << "\", copyEmpty "
      << a.copyEmpty << ", copyHashed " << a.copyHashed << ", settings " << a.settings << ", recursive " << a.recursive
      << ", mask \"" << (a.mask ? test::Narrow(*a.mask) : std::string("(none)")) << "\", refresh \""
      << test::Narrow(a.refreshNew) << "\", dryRun " << a.dryRun << ", noKeep " << a.noKeep << ", force " << a.force
      << ", check " << a.check
      << ", verbosity " << static_cast<int>(a.verbosity) << ", paths {";
    // The quotes keep an empty path visible and show where a path with spaces ends.
    for (const std::wstring& p : a.paths) s << " \"" << test::Narrow(p) << "\"";
    s << " }";
    return s.str();
}

// Compares two records field by field. A field added to ConsoleArgs must be added here and in
// Describe, or a difference in it would pass unnoticed. An inPlace that was not given differs from
// one holding false, so a line without `-x` is told from `-x ""`, whose extension is empty as
// well.
bool Same(const ConsoleArgs& a, const ConsoleArgs& b) {
    return a.command == b.command && a.mode == b.mode && a.inPlace == b.inPlace && a.ext == b.ext &&
           a.copyEmpty == b.copyEmpty && a.copyHashed == b.copyHashed && a.settings == b.settings &&
           a.recursive == b.recursive && a.mask == b.mask && a.refreshNew == b.refreshNew && a.dryRun == b.dryRun &&
           a.noKeep == b.noKeep && a.force == b.force && a.check == b.check && a.verbosity == b.verbosity &&
           a.paths == b.paths;
}

// One command line and the record it must give. `expect` edits a default record, so a row writes
// down just the fields its line changes.
struct ParseCase {
    const char* name;
    // The arguments without the program's own name: in the first row element 0 is already the
    // path.
    std::vector<std::wstring> argv;
    // What the line gives: the record of nothing given, changed so.
    std::function<void(ConsoleArgs&)> expect;
};

// GoogleTest finds this by the type's namespace and calls it to print a parameter; without it a
// failing row would be shown as the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// The fixture holds nothing of its own. Its name is what ties the TEST_P below to the table that
// feeds it.
class ArgumentsGood : public ::testing::TestWithParam<ParseCase> {};

// Parses one row's line and compares the whole record. A refused line ends the test at the ASSERT
// and shows the reason, since comparing its record would only add noise.
TEST_P(ArgumentsGood, GiveTheRecord) {
    const ParseCase& c = GetParam();
    const vrnl::console::ParsedArgs parsed = ParseArguments(c.argv);
    ASSERT_TRUE(parsed.Ok()) << "refused: " << test::Narrow(parsed.error);
    // Starting from the defaults makes a row check the untouched fields too: `-r d` would fail if
    // it also switched dryRun on.
    ConsoleArgs expected;
    c.expect(expected);
    // One comparison of whole records, with both printed on failure, so the differing field can be
    // found by reading the two lines against each other.
    EXPECT_TRUE(Same(parsed.args, expected))
        << "got      " << Describe(parsed.args) << "\nexpected " << Describe(expected);
}

// The path list shared by the rows. It stands at namespace scope so that the lambdas below can
// name it while capturing nothing.
const std::vector<std::wstring> kA{L"a.txt"};

// Letters in a group are read left to right, so `-qv` ends as Verbose, and a letter that takes a
// value takes the rest of the group: `-rxbak` is `-r` with the extension "bak". `-x` sets both ext
// and inPlace = false, while `-i` sets inPlace alone; `-x bak -i` therefore gives inPlace true
// with ext still "bak". The first string of a row becomes the end of the test's name, so it must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentsGood,
    ::testing::Values(
        ParseCase{"OnePath", {L"a.txt"}, [](ConsoleArgs& a) { a.paths = kA; }},
        ParseCase{"PathsInOrder",
                  {L"b", L"a", L"b"},
                  [](ConsoleArgs& a) {
                      // The order given is kept and so is the repeated "b": parsing neither sorts
                      // paths nor drops duplicates.
                      a.paths = {L"b", L"a", L"b"};
                  }},
        ParseCase{"InPlace", {L"-i", L"a.txt"}, [](ConsoleArgs& a) { a.inPlace = true, a.paths = kA; }},
        ParseCase{"InPlaceLong", {L"--in-place", L"a.txt"}, [](ConsoleArgs& a) { a.inPlace = true, a.paths = kA; }},
        ParseCase{"ExtSeparate",
                  {L"-x", L"bak", L"a.txt"},
                  [](ConsoleArgs& a) { a.inPlace = false, a.ext = L"bak", a.paths = kA; }},
        ParseCase{
            "ExtJoined", {L"-xbak", L"a.txt"}, [](ConsoleArgs& a) { a.inPlace = false, a.ext = L"bak", a.paths = kA; }},
        ParseCase{"ExtLongSeparate",
                  {L"--ext", L"bak", L"a.txt"},
                  [](ConsoleArgs& a) { a.inPlace = false, a.ext = L"bak", a.paths = kA; }},
        ParseCase{"ExtLongEquals",
                  {L"--ext=bak", L"a.txt"},
                  [](ConsoleArgs& a) { a.inPlace = false, a.ext = L"bak", a.paths = kA; }},
        ParseCase{"ExtEmpty", {L"-x", L"", L"a.txt"}, [](ConsoleArgs& a) { a.inPlace = false, a.paths = kA; }},
        ParseCase{"ExtEmptyEquals", {L"--ext=", L"a.txt"}, [](ConsoleArgs& a) { a.inPlace = false, a.paths = kA; }},
        ParseCase{"ExtRussian",
                  {L"-x", L"рус", L"a.txt"},
                  [](ConsoleArgs& a) { a.inPlace = false, a.ext = L"рус", a.paths = kA; }},
        // Three UTF-16 units: a character of two and one more.
        ParseCase{"ExtSurrogatePair",
                  {L"-x", L"\U0001F600a", L"a.txt"},
                  [](ConsoleArgs& a) { a.inPlace = false, a.ext = L"\U0001F600a", a.paths = kA; }},
        ParseCase{"ExtJoinedMayBeginWithDash",
                  {L"-x-a", L"a.txt"},
                  [](ConsoleArgs& a) { a.inPlace = false, a.ext = L"-a", a.paths = kA; }},
        ParseCase{"ExtEqualsMayBeginWithDash",
                  {L"--ext=-a", L"a.txt"},
                  [](ConsoleArgs& a) { a.inPlace = false, a.ext = L"-a", a.paths = kA; }},
        ParseCase{"LastOfInPlaceAndExtWinsI",
                  {L"-x", L"bak", L"-i", L"a.txt"},
                  [](ConsoleArgs& a) { a.inPlace = true, a.ext = L"bak", a.paths = kA; }},
        ParseCase{"LastOfInPlaceAndExtWinsX",
                  {L"-i", L"-x", L"bak", L"a.txt"},
                  [](ConsoleArgs& a) { a.inPlace = false, a.ext = L"bak", a.paths = kA; }},
        ParseCase{"LastExtWins",
                  {L"-x", L"one", L"-x", L"two", L"a.txt"},
                  [](ConsoleArgs& a) { a.inPlace = false, a.ext = L"two", a.paths = kA; }},
        ParseCase{"CopyEmpty", {L"--copy-empty", L"a.txt"}, [](ConsoleArgs& a) { a.copyEmpty = true, a.paths = kA; }},
        ParseCase{
            "CopyHashed", {L"--copy-hashed", L"a.txt"}, [](ConsoleArgs& a) { a.copyHashed = true, a.paths = kA; }},
        ParseCase{"Settings", {L"--settings", L"a.txt"}, [](ConsoleArgs& a) { a.settings = true, a.paths = kA; }},
        ParseCase{"Recursive", {L"-r", L"d"}, [](ConsoleArgs& a) { a.recursive = true, a.paths = {L"d"}; }},
        ParseCase{
            "RecursiveLong", {L"--recursive", L"d"}, [](ConsoleArgs& a) { a.recursive = true, a.paths = {L"d"}; }},
        ParseCase{
            "Mask", {L"-m", L"*.txt;*.log", L"d"}, [](ConsoleArgs& a) { a.mask = L"*.txt;*.log", a.paths = {L"d"}; }},
        ParseCase{"MaskJoined", {L"-m*.doc", L"d"}, [](ConsoleArgs& a) { a.mask = L"*.doc", a.paths = {L"d"}; }},
        ParseCase{"MaskLongEquals", {L"--mask=*.*", L"d"}, [](ConsoleArgs& a) { a.mask = L"*.*", a.paths = {L"d"}; }},
        ParseCase{"LastMaskWins",
                  {L"-m", L"*.txt", L"--mask", L"*.msg", L"d"},
                  [](ConsoleArgs& a) { a.mask = L"*.msg", a.paths = {L"d"}; }},
        ParseCase{"DryRun", {L"-n", L"a.txt"}, [](ConsoleArgs& a) { a.dryRun = true, a.paths = kA; }},
        ParseCase{"DryRunLong", {L"--dry-run", L"a.txt"}, [](ConsoleArgs& a) { a.dryRun = true, a.paths = kA; }},
        ParseCase{"NoKeepForce",
                  {L"--no-keep", L"--force", L"a.txt"},
                  [](ConsoleArgs& a) { a.noKeep = true, a.force = true, a.paths = kA; }},
        ParseCase{"Quiet", {L"-q", L"a.txt"}, [](ConsoleArgs& a) { a.verbosity = Verbosity::Quiet, a.paths = kA; }},
        ParseCase{"Verbose",
                  {L"--verbose", L"a.txt"},
                  [](ConsoleArgs& a) { a.verbosity = Verbosity::Verbose, a.paths = kA; }},
        ParseCase{"LastOfQuietAndVerboseWinsV",
                  {L"-qv", L"a.txt"},
                  [](ConsoleArgs& a) { a.verbosity = Verbosity::Verbose, a.paths = kA; }},
        ParseCase{"LastOfQuietAndVerboseWinsQ",
                  {L"-v", L"--quiet", L"a.txt"},
                  [](ConsoleArgs& a) { a.verbosity = Verbosity::Quiet, a.paths = kA; }},
        ParseCase{"ShortGroup",
                  {L"-rnq", L"d"},
                  [](ConsoleArgs&
                         a) { a.recursive = true, a.dryRun = true, a.verbosity = Verbosity::Quiet, a.paths = {L"d"}; }},
        ParseCase{"ShortGroupEndsInValue",
                  {L"-rxbak", L"d"},
                  [](ConsoleArgs& a) { a.recursive = true, a.inPlace = false, a.ext = L"bak", a.paths = {L"d"}; }},
        ParseCase{"ShortGroupValueFollows",
                  {L"-rm", L"*.msg", L"d"},
                  [](ConsoleArgs& a) { a.recursive = true, a.mask = L"*.msg", a.paths = {L"d"}; }},
        ParseCase{"OptionsAfterPaths",
                  {L"a", L"-r", L"b"},
                  [](ConsoleArgs& a) { a.recursive = true, a.paths = {L"a", L"b"}; }},
        ParseCase{"Refresh",
                  {L"--refresh", L"new", L"a.txt"},
                  [](ConsoleArgs& a) { a.mode = Mode::Refresh, a.refreshNew = L"new", a.paths = kA; }},
        ParseCase{"RefreshEquals",
                  {L"--refresh=нов", L"-r", L"d"},
                  [](ConsoleArgs&
                         a) { a.mode = Mode::Refresh, a.refreshNew = L"нов", a.recursive = true, a.paths = {L"d"}; }},
        ParseCase{"Stdin", {L"-"}, [](ConsoleArgs& a) { a.mode = Mode::Stdin; }},
        ParseCase{"StdinWithLineOptions",
                  {L"--copy-empty", L"--copy-hashed", L"--settings", L"-q", L"-"},
                  [](ConsoleArgs& a) {
                      // paths stays empty here, because "-" becomes the mode and not a path. The
                      // options that go with it concern the lines and the messages; those about
                      // files and folders are refused in the table further down.
                      a.mode = Mode::Stdin, a.copyEmpty = true, a.copyHashed = true, a.settings = true,
                      a.verbosity = Verbosity::Quiet;
                  }},
        ParseCase{"StdinAfterDoubleDash", {L"--", L"-"}, [](ConsoleArgs& a) { a.mode = Mode::Stdin; }},
        ParseCase{"Stats", {L"--stats", L"-r", L"text"},
                  [](ConsoleArgs& a) { a.mode = Mode::Stats, a.recursive = true, a.paths = {L"text"}; }},
        ParseCase{"StatsCheck", {L"--check", L"--stats", L"a.txt"},
                  [](ConsoleArgs& a) { a.mode = Mode::Stats, a.check = true, a.paths = kA; }},
        // Standard input doubled already goes out as it came, unless --force.
        ParseCase{"StdinForced", {L"--force", L"-"}, [](ConsoleArgs& a) { a.mode = Mode::Stdin, a.force = true; }},
        ParseCase{"DoubleDashEndsOptions",
                  {L"--", L"-r", L"--help", L"-x"},
                  [](ConsoleArgs& a) { a.paths = {L"-r", L"--help", L"-x"}; }},
        ParseCase{"EmptyPathIsAPath", {L""}, [](ConsoleArgs& a) { a.paths = {L""}; }},
        ParseCase{"Help", {L"--help"}, [](ConsoleArgs& a) { a.command = Command::Help; }},
        ParseCase{"HelpShort", {L"-h"}, [](ConsoleArgs& a) { a.command = Command::Help; }},
        ParseCase{"HelpWinsOverWhatFollows",
                  {L"--help", L"--bogus", L"-x", L"abcd"},
                  [](ConsoleArgs& a) { a.command = Command::Help; }},
        ParseCase{"HelpInAGroup", {L"-rh"}, [](ConsoleArgs& a) { a.recursive = true, a.command = Command::Help; }},
        ParseCase{"Version", {L"--version", L"-"}, [](ConsoleArgs& a) { a.command = Command::Version; }}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// One command line that must be refused. The reason is compared whole, so a change of wording in
// the parser has to be repeated in the rows.
struct RefusedCase {
    const char* name;
    std::vector<std::wstring> argv;
    std::wstring why;  // the whole reason given
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class ArgumentsRefused : public ::testing::TestWithParam<RefusedCase> {};

// Compares the error text alone. Both sides go through Narrow, and the record parsed so far is
// added to the message to show how the line was understood.
TEST_P(ArgumentsRefused, SayWhy) {
    const RefusedCase& c = GetParam();
    const vrnl::console::ParsedArgs parsed = ParseArguments(c.argv);
    EXPECT_EQ(test::Narrow(parsed.error), test::Narrow(c.why)) << "got " << Describe(parsed.args);
}

// A reason names the option as it was typed, `-x` or `--ext`, and for a letter inside a group the
// group as well. A separate value may not begin with a dash, so `-x -r` lacks its value although
// the joined `-x-a` is taken. Length counts UTF-16 units: U+1F600 with "ab" makes 2 + 2 = 4 and is
// refused, with "a" it makes 3 and passes. Reading goes left to right, so `--bogus --help` is
// refused while `--help --bogus` gives the help. The conflicts with "-" hold in either order, as
// `- -i` shows.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentsRefused,
    ::testing::Values(
        RefusedCase{"UnknownLong", {L"--bogus", L"a.txt"}, L"неизвестный параметр «--bogus»"},
        RefusedCase{"NamesAreExact", {L"--Help"}, L"неизвестный параметр «--Help»"},
        RefusedCase{"NoAbbreviations", {L"--rec", L"d"}, L"неизвестный параметр «--rec»"},
        RefusedCase{"UnknownShort", {L"-z", L"a.txt"}, L"неизвестный параметр «-z»"},
        RefusedCase{"UnknownInAGroup", {L"-rz", L"a.txt"}, L"неизвестный параметр «-z» в «-rz»"},
        RefusedCase{"BadOptionBeforeHelp", {L"--bogus", L"--help"}, L"неизвестный параметр «--bogus»"},
        RefusedCase{"ExtMissing", {L"-x"}, L"у параметра «-x» нет значения"},
        RefusedCase{"ExtLongMissing", {L"a.txt", L"--ext"}, L"у параметра «--ext» нет значения"},
        RefusedCase{"ExtFollowedByAnOption", {L"-x", L"-r", L"a.txt"}, L"у параметра «-x» нет значения"},
        RefusedCase{"ExtFollowedByStdin", {L"-x", L"-"}, L"у параметра «-x» нет значения"},
        RefusedCase{"MaskMissing", {L"d", L"-m"}, L"у параметра «-m» нет значения"},
        RefusedCase{"MaskLongMissing", {L"d", L"--mask"}, L"у параметра «--mask» нет значения"},
        RefusedCase{"RefreshMissing", {L"--refresh"}, L"у параметра «--refresh» нет значения"},
        RefusedCase{"RefreshEmpty", {L"--refresh=", L"a.txt"}, L"у параметра «--refresh» пустое значение"},
        RefusedCase{"ValueForAFlag", {L"--quiet=1", L"a.txt"}, L"у параметра «--quiet» не бывает значения"},
        RefusedCase{"ValueForInPlace", {L"--in-place=", L"a.txt"}, L"у параметра «--in-place» не бывает значения"},
        RefusedCase{"ExtTooLong", {L"-x", L"abcd", L"a.txt"}, L"расширение «abcd» длиннее трёх знаков"},
        RefusedCase{"ExtWithItsDot",
                    {L"--ext=.vnl", L"a.txt"},
                    L"расширение «.vnl» длиннее трёх знаков (оно пишется без точки)"},
        RefusedCase{
            "ExtFourUnits", {L"-x", L"\U0001F600ab", L"a.txt"}, L"расширение «\U0001F600ab» длиннее трёх знаков"},
        RefusedCase{"MaskWithoutPattern", {L"-m", L" ; ", L"d"}, L"в маске « ; » нет ни одного шаблона"},
        RefusedCase{
            "MaskWithAFolder", {L"-m", L"a\\*.txt", L"d"}, L"в маске «a\\*.txt» есть знак, недопустимый в имени файла"},
        RefusedCase{"NoPath", {}, L"не названо ни одного файла или папки"},
        RefusedCase{"OptionsButNoPath", {L"-r", L"--settings", L"-x", L"bak"}, L"не названо ни одного файла или папки"},
        RefusedCase{"StdinAndAPath", {L"-", L"a.txt"}, L"стандартный ввод («-») нельзя сочетать с другими путями"},
        RefusedCase{"APathAndStdin", {L"a.txt", L"-"}, L"стандартный ввод («-») нельзя сочетать с другими путями"},
        RefusedCase{"StdinTwice", {L"-", L"-"}, L"стандартный ввод («-») нельзя сочетать с другими путями"},
        RefusedCase{"StdinRecursive", {L"-r", L"-"}, L"параметр «-r» не применим к стандартному вводу («-»)"},
        RefusedCase{"StdinExt", {L"--ext=bak", L"-"}, L"параметр «--ext» не применим к стандартному вводу («-»)"},
        RefusedCase{"StdinInPlace", {L"-", L"-i"}, L"параметр «-i» не применим к стандартному вводу («-»)"},
        RefusedCase{"StdinMask", {L"-m", L"*.txt", L"-"}, L"параметр «-m» не применим к стандартному вводу («-»)"},
        RefusedCase{"StdinDryRun", {L"-n", L"-"}, L"параметр «-n» не применим к стандартному вводу («-»)"},
        RefusedCase{
            "StdinNoKeep", {L"--no-keep", L"-"}, L"параметр «--no-keep» не применим к стандартному вводу («-»)"},
        RefusedCase{"StatsAndRefresh", {L"--stats", L"--refresh", L"new", L"a.txt"},
                    L"параметры «--stats» и «--refresh» нельзя сочетать"},
        RefusedCase{"StatsDryRun", {L"--stats", L"-n", L"a.txt"},
                    L"параметр «--stats» и так ничего не меняет: «-n» при нём не нужен"},
        RefusedCase{"StdinStats", {L"--stats", L"-"}, L"параметр «--stats» не применим к стандартному вводу («-»)"},
        RefusedCase{"StdinRefresh",
                    {L"--refresh", L"new", L"-"},
                    L"параметр «--refresh» не применим к стандартному вводу («-»)"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Each character that cannot stand in a file name, in the extension and in the mask.
TEST(Arguments, RefuseEveryCharacterThatCannotStandInAName) {
    // Twelve characters: the nine punctuation marks Windows forbids in names and three control
    // characters as samples. In the literal a hex escape runs on over any hex digits after it, so
    // each one here is followed by a backslash or the end of the string.
    for (const wchar_t c : std::wstring(L"<>:\"/\\|?*\x01\t\x1f")) {
        // Two characters, within the limit of three, so that the refusal can only be about the
        // character and not about the length.
        const std::wstring ext = std::wstring(L"a") + c;
        // The message gives the character as a number, because a control character would not show
        // in the output.
        EXPECT_EQ(test::Narrow(ParseArguments({L"-x", ext, L"a.txt"}).error),
                  test::Narrow(L"в расширении «" + ext + L"» есть знак, недопустимый в имени файла"))
            << "character " << static_cast<int>(c);
        // The skip comes after the check of the extension, where both wildcards are refused like
        // the rest. The mask is then tried with the other ten characters.
        if (c == L'*' || c == L'?') continue;  // the mask's own wildcards
        // The pattern is well formed up to its last character, so that character is the one thing
        // left to refuse.
        const std::wstring mask = std::wstring(L"*.t") + c;
        EXPECT_EQ(test::Narrow(ParseArguments({L"--mask", mask, L"d"}).error),
                  test::Narrow(L"в маске «" + mask + L"» есть знак, недопустимый в имени файла"))
            << "character " << static_cast<int>(c);
    }
    // What may stand there is taken.
    EXPECT_TRUE(ParseArguments({L"-x", L"a.b", L"a.txt"}).Ok());
    // Brackets are legal in a Windows file name, and "[1]" is exactly three characters long, the
    // most an extension may have.
    EXPECT_TRUE(ParseArguments({L"-x", L"[1]", L"a.txt"}).Ok());
    // Two patterns split by ";", holding both wildcards that the loop above passed over.
    EXPECT_TRUE(ParseArguments({L"-m", L"*.t?t;[ab]*", L"d"}).Ok());
}

// One command line laid over a base set of options, with the four values that must come out. The
// flags stand in the order toSource, skipEmpty, skipHashed, which is not the order in which the
// base is filled below.
struct OptionsCase {
    const char* name;
    std::vector<std::wstring> argv;
    bool fromSettings;  // the base is what a vrnl.dat holds, not the defaults
    vrnl::Flag toSource, skipEmpty, skipHashed;
    std::wstring outExt;
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class ArgumentsOptions : public ::testing::TestWithParam<OptionsCase> {};

// Checks how a parsed line is merged into options already there: what the line names replaces the
// base's value, the rest passes through. The base is chosen by `fromSettings` and not by
// `--settings` in the line, so reading a settings file plays no part here.
TEST_P(ArgumentsOptions, AreTheBaseWithWhatWasGiven) {
    const OptionsCase& c = GetParam();
    vrnl::TOptions base;
    // The base is filled by hand, field by field, so the expected values in the table can be
    // checked against these lines alone.
    base.SkipEmpty = 1, base.SkipHashed = 1, base.ToSource = 1, base.OutExt = L"vnl";
    // Three fields differ from the base above, so a result taken from the wrong base shows.
    // SkipHashed stays 1 in both.
    if (c.fromSettings) base.SkipEmpty = 0, base.ToSource = 0, base.OutExt = L"txt";
    // These three have no option on the command line. RememberDir and ConfirmRun get different
    // values, so that mixing up the two would be noticed.
    base.RememberDir = 1, base.ConfirmRun = 0, base.LastDir = L"C:\\Тексты";
    std::vector<std::wstring> argv = c.argv;
    // A line without a path is refused, so one is added here and the rows leave it out. It comes
    // last, where it cannot be taken for the value of an `-x` that already has one.
    argv.push_back(L"a.txt");
    const vrnl::console::ParsedArgs parsed = ParseArguments(argv);
    ASSERT_TRUE(parsed.Ok()) << test::Narrow(parsed.error);
    // With `-x bak -i` over the extension "vnl" the parsed record still holds "bak", but inPlace
    // is true, so OutExt must stay "vnl" and ToSource must be 1.
    const vrnl::TOptions o = vrnl::console::EffectiveOptions(parsed.args, base);
    EXPECT_EQ(o.ToSource, c.toSource);
    EXPECT_EQ(o.SkipEmpty, c.skipEmpty);
    EXPECT_EQ(o.SkipHashed, c.skipHashed);
    EXPECT_EQ(test::Narrow(o.OutExt.str()), test::Narrow(c.outExt));
    // What the line has nothing to say about is the base's.
    EXPECT_EQ(o.RememberDir, 1);
    EXPECT_EQ(o.ConfirmRun, 0);
    EXPECT_EQ(test::Narrow(o.LastDir), test::Narrow(L"C:\\Тексты"));
}

// The copy options work against the sense of the flags: `--copy-empty` turns SkipEmpty from 1 to
// 0. An empty `-x ""` must give an empty OutExt and not the base's "vnl"; its record differs from
// that of a line without `-x` only in inPlace, which holds false. `-i` over settings with ToSource
// 0 gives 1 and leaves the extension "txt" alone.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentsOptions,
    ::testing::Values(OptionsCase{"NothingGiven", {}, false, 1, 1, 1, L"vnl"},
                      OptionsCase{"NothingGivenOverSettings", {L"--settings"}, true, 0, 0, 1, L"txt"},
                      OptionsCase{"InPlaceOverSettings", {L"--settings", L"-i"}, true, 1, 0, 1, L"txt"},
                      OptionsCase{"Ext", {L"-x", L"bak"}, false, 0, 1, 1, L"bak"},
                      OptionsCase{"ExtOverSettings", {L"--settings", L"--ext=рус"}, true, 0, 0, 1, L"рус"},
                      OptionsCase{"EmptyExt", {L"-x", L""}, false, 0, 1, 1, L""},
                      OptionsCase{"ExtThenInPlace", {L"-x", L"bak", L"-i"}, false, 1, 1, 1, L"vnl"},
                      OptionsCase{"CopyEmpty", {L"--copy-empty"}, false, 1, 0, 1, L"vnl"},
                      OptionsCase{"CopyHashed", {L"--copy-hashed"}, false, 1, 1, 0, L"vnl"},
                      OptionsCase{"CopyHashedOverSettings", {L"--copy-hashed", L"--settings"}, true, 0, 0, 0, L"txt"}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

// Checks the help text for its opening lines, for the options it must list and for its width. The
// list of options is kept by hand, so an option added to the program needs an entry here to be
// covered.
TEST(Arguments, UsageNamesEveryOptionAndFitsAConsole) {
    const std::wstring usage = vrnl::console::UsageText();
    EXPECT_TRUE(
        usage.starts_with(L"Использование:\n  vrnlc [ПАРАМЕТРЫ] [--] ПУТЬ...\n  vrnlc [ПАРАМЕТРЫ] -\n"
                          L"  vrnlc --refresh НОВЫЕ [ПАРАМЕТРЫ] ПУТЬ...\n"))
        << test::Narrow(usage);
    // Each entry is the text as the help prints it, short and long form together with the name of
    // the value, so a changed placeholder fails as well as a missing option.
    for (const wchar_t* option :
         {L"-i, --in-place", L"-x, --ext РАСШ", L"--copy-empty", L"--copy-hashed", L"--settings", L"-r, --recursive",
          L"-m, --mask МАСКИ", L"--refresh НОВЫЕ", L"-n, --dry-run", L"--no-keep", L"--force", L"--stats", L"--check", L"--add-new", L"-q, --quiet",
          L"-v, --verbose", L"-h, --help", L"--version", L"*.txt;*.msg;*.sve"})
        EXPECT_NE(usage.find(option), std::wstring::npos) << test::Narrow(option);
    // Each line within 79 columns: a console of 80 would wrap at the 80th.
    std::size_t start = 0, lines = 0;
    // Walks the text line by line: `start` is the first character of a line and `end` its line
    // feed, which is not counted in the width.
    while (start < usage.size()) {
        std::size_t end = usage.find(L'\n', start);
        // This has to end the test and not just record a failure: npos + 1 wraps round to 0, and
        // the loop would begin again at the first line without end.
        ASSERT_NE(end, std::wstring::npos) << "the usage ends with a new line";
        // The width is counted in wchar_t units. The Cyrillic letters take one each, so for this
        // text units and columns agree.
        EXPECT_LE(end - start, 79u) << test::Narrow(usage.substr(start, end - start));
        start = end + 1;
        ++lines;
    }
    // Shows that the width check went over a real listing of at least 21 lines.
    EXPECT_GT(lines, 20u);
}

// The parser's errors are bare reasons, as the table of refusals shows. RefusalText puts the
// program's name before the reason and a line pointing to the help after it, and ends both lines
// with a line feed.
TEST(Arguments, VersionAndRefusalTexts) {
    EXPECT_EQ(test::Narrow(vrnl::console::VersionText()), "vrnlc 1.0\n");
    EXPECT_EQ(test::Narrow(vrnl::console::RefusalText(L"неизвестный параметр «-z»")),
              test::Narrow(L"vrnlc: неизвестный параметр «-z»\nСправка: vrnlc --help\n"));
}

}  // namespace
