// The files a folder and a wildcard pattern give (FindFiles), and the PATHs of the
// console program made into the files of a run, against folders the tests make.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Arguments.h"
#include "console/Paths.h"
#include "platform/io/FileUtil.h"
#include "platform/io/FindFiles.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "tests/TestFolder.h"

namespace {

using vrnl::console::ResolvePaths;

// The ASSERT_TRUE ends this helper and not the test that called it: a folder that can't be made is
// recorded as a fatal failure with its error code, and the caller goes on. A folder that exists
// already counts as a failure too, so use this for new folders, parents first.
void MakeDir(const std::wstring& path) { ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError(); }

// Joins a list into one string with a name to a line, so that comparing two results checks
// contents and order at once and a mismatch prints both lists in full. Two names a and b give "{",
// then a and b on lines of their own, then " }"; an empty list gives "{ }".
std::string Show(const std::vector<std::wstring>& names) {
    std::string s = "{";
    for (const std::wstring& n : names) s += "\n  " + test::Narrow(n);
    return s + " }";
}

// A folder of the shapes the command line meets: message files by the default mask and
// others, Russian names, a name with brackets, names that differ in case, folders
// with files, a hidden one, an empty one.
class PathsTest : public test::FolderTest {
protected:
    // The base comes first because everything below is made under Dir(). GoogleTest builds a new
    // fixture for each test, so each case of the parameterized suites below starts from this same
    // set of files.
    void SetUp() override {
        FolderTest::SetUp();
        for (const wchar_t* name :
             {L"a.txt", L"b.msg", L"c.sve", L"d.doc", L"a[1].txt", L"a1.txt", L"отчёт.txt", L"Файл.MSG", L"sub\\x.txt",
              L"sub\\y.doc", L"sub\\deep\\z.txt", L"данные\\первый.msg", L"данные\\второй.msg", L"данные\\третий.txt",
              L"скрытая\\h.txt"}) {
            const std::wstring path = Dir() + name;
            // For "sub\\deep\\z.txt" the folder is "...\\sub\\deep" and its parent "...\\sub"; for
            // "a.txt" it is the test's folder itself.
            const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
            // CreateDirectoryW makes one level at a time, so the parent goes first. The two
            // results are left unchecked, because several names share a folder and the call fails
            // on one that exists. A name here may be at most two folders deep.
            CreateDirectoryW(plat::ParentOf(folder).c_str(), nullptr);
            CreateDirectoryW(folder.c_str(), nullptr);
            test::WriteBytes(path, "text\r\n");
        }
        // Holds no file at all: it serves the case that gives an empty list without an error in
        // PathsResolve, and the refusal for having nothing to do in PathsTargets.
        MakeDir(Dir() + L"пусто");
        // A folder the folder list leaves out is not walked into either.
        ASSERT_TRUE(SetFileAttributesW((Dir() + L"скрытая").c_str(), FILE_ATTRIBUTE_HIDDEN));
        // A name the system would trim: made, and named, through "\\?\".
        test::WriteBytes(L"\\\\?\\" + Dir() + L"точка.", "dot\r\n");
    }
    // Relative names made full; in a "\\?\" name, "{here}" stands for the folder.
    std::vector<std::wstring> Full(const std::vector<std::wstring>& relative) const {
        std::vector<std::wstring> full;
        // Each name is taken by value, since the placeholder is replaced in the copy and the table
        // of cases stays as it is.
        for (std::wstring r : relative) {
            if (!r.starts_with(L"\\\\?\\")) {
                full.push_back(Dir() + r);
                continue;
            }
            const std::size_t at = r.find(L"{here}");
            // 6 is the length of "{here}". Dir() ends in a backslash, so the file name follows the
            // placeholder directly: "\\\\?\\{here}a.txt" becomes the verbatim full path of a.txt.
            // A verbatim name without the placeholder passes through unchanged.
            if (at != std::wstring::npos) r.replace(at, 6, Dir());
            full.push_back(r);
        }
        return full;
    }
};

// Everything found names a file to the file calls the run makes, so the run can open it.
::testing::AssertionResult EachIsAFile(const std::vector<std::wstring>& files) {
    // Stops at the first name that is missing or is a folder. An empty list succeeds, so the cases
    // that expect no files pass here and rely on the comparison of the lists.
    for (const std::wstring& f : files) {
        const DWORD a = plat::FileGetAttr(f);
        if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY))
            return ::testing::AssertionFailure() << test::Narrow(f) << " names no file";
    }
    return ::testing::AssertionSuccess();
}

// One call of ResolvePaths and what must come of it. The field why chooses the kind of case: empty
// means that each PATH names something and files is the result, anything else means a refusal. The
// field nothing can't serve for that, because the PATH at fault may itself be empty, as in
// AnEmptyName.
struct PathsCase {
    const char* name;
    std::vector<std::wstring> paths;
    std::wstring mask;
    bool recursive;
    std::vector<std::wstring> files;  // relative to the test's folder, or "\\?\" names as they are
    std::wstring nothing = {};        // the PATH that names nothing
    std::wstring why = {};            // a part of what is said of it ("" when each names something)
};

// GoogleTest finds this by the type's namespace and prints the case's name in failures; without it
// the parameter would be dumped as raw bytes. It has to stay in the same namespace as PathsCase.
void PrintTo(const PathsCase& c, std::ostream* os) { *os << c.name; }

class PathsResolve : public PathsTest, public ::testing::WithParamInterface<PathsCase> {};

// The same three patterns appear in the refusal that PathsTargets expects when no -m is given, so
// the two suites have to change together if the default mask does.
constexpr wchar_t kMask[] = L"*.txt;*.msg;*.sve";

TEST_P(PathsResolve, GiveTheFilesInOrder) {
    const PathsCase& c = GetParam();
    const vrnl::console::ResolvedPaths got = ResolvePaths(c.paths, c.mask, c.recursive);
    EXPECT_EQ(got.NamesNothing(), !c.why.empty());
    EXPECT_EQ(Show(got.files), Show(c.why.empty() ? Full(c.files) : std::vector<std::wstring>{}))
        << "named nothing: " << test::Narrow(got.nothing);
    EXPECT_EQ(test::Narrow(got.nothing), test::Narrow(c.nothing));
    // Looks for a part of the reason. With an empty why, find returns 0 and the check passes, so
    // for the successful cases it is NamesNothing above that decides.
    EXPECT_NE(got.why.find(c.why), std::wstring::npos) << test::Narrow(got.why);
    if (c.why.empty()) {
        EXPECT_TRUE(EachIsAFile(got.files));
    }
}

// The mask applies to folders alone: d.doc named outright or through "*.doc" is taken although
// kMask leaves it out. Duplicates are dropped by full path without regard to case, and the first
// place stays: "a.txt", ".\\sub\\..\\A.TXT" and "./a.txt" give one a.txt. Brackets are ordinary
// characters. An empty folder is no error, but a pattern without a match is. The case names become
// part of the test names, so they must be unique and made of ASCII letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathsResolve,
    ::testing::Values(
        PathsCase{"AFile", {L"a.txt"}, kMask, false, {L"a.txt"}},
        PathsCase{"AFileWhateverTheMask", {L"d.doc"}, kMask, false, {L"d.doc"}},
        PathsCase{"FilesInTheOrderNamed",
                  {L"c.sve", L"a.txt", L"sub\\x.txt"},
                  kMask,
                  false,
                  {L"c.sve", L"a.txt", L"sub\\x.txt"}},
        PathsCase{"NamedTwiceTakenOnce", {L"a.txt", L"b.msg", L"a.txt"}, kMask, false, {L"a.txt", L"b.msg"}},
        PathsCase{"SpelledTwoWaysTakenOnce", {L"a.txt", L".\\sub\\..\\A.TXT", L"./a.txt"}, kMask, false, {L"a.txt"}},
        PathsCase{"BracketsAsTyped", {L"a[1].txt"}, kMask, false, {L"a[1].txt"}},
        PathsCase{"ARussianName", {L"отчёт.txt"}, kMask, false, {L"отчёт.txt"}},
        // Ordinal without case: "." before "1" before "[", Latin before Cyrillic; not
        // the hidden folder's file, not d.doc, no folder.
        PathsCase{"AFolderByTheMask",
                  {L"."},
                  kMask,
                  false,
                  {L"a.txt", L"a1.txt", L"a[1].txt", L"b.msg", L"c.sve", L"отчёт.txt", L"Файл.MSG"}},
        PathsCase{"AFolderWithItsSeparator", {L"sub\\"}, kMask, false, {L"sub\\x.txt"}},
        PathsCase{"AFolderByAnotherMask", {L"sub"}, L"*.doc", false, {L"sub\\y.doc"}},
        PathsCase{
            "AFolderAndItsSubfolders", {L"sub"}, L"*.*", true, {L"sub\\x.txt", L"sub\\y.doc", L"sub\\deep\\z.txt"}},
        // A folder's own files first, then each subfolder in order, the hidden one left out.
        PathsCase{"TheWholeTree",
                  {L"."},
                  kMask,
                  true,
                  {L"a.txt", L"a1.txt", L"a[1].txt", L"b.msg", L"c.sve", L"отчёт.txt", L"Файл.MSG", L"sub\\x.txt",
                   L"sub\\deep\\z.txt", L"данные\\второй.msg", L"данные\\первый.msg", L"данные\\третий.txt"}},
        PathsCase{"AnEmptyFolderGivesNoFile", {L"пусто"}, kMask, true, {}},
        PathsCase{"AFolderAndAFileInIt", {L"sub\\x.txt", L"sub"}, L"*.*", false, {L"sub\\x.txt", L"sub\\y.doc"}},
        PathsCase{"APattern", {L"*.txt"}, kMask, false, {L"a.txt", L"a1.txt", L"a[1].txt", L"отчёт.txt"}},
        PathsCase{"APatternWithoutCase", {L"*.MsG"}, kMask, false, {L"b.msg", L"Файл.MSG"}},
        PathsCase{"APatternWhateverTheMask", {L"*.doc"}, kMask, false, {L"d.doc"}},
        PathsCase{"AQuestionMark", {L"?.txt"}, kMask, false, {L"a.txt"}},
        PathsCase{"APatternInARussianFolder",
                  {L"данные\\*.msg"},
                  kMask,
                  false,
                  {L"данные\\второй.msg", L"данные\\первый.msg"}},
        PathsCase{"ARussianPatternAfterASlash", {L"данные/п*"}, kMask, false, {L"данные\\первый.msg"}},
        PathsCase{"APatternAndAFileItGives",
                  {L"*.txt", L"a.txt", L"sub\\*"},
                  kMask,
                  false,
                  {L"a.txt", L"a1.txt", L"a[1].txt", L"отчёт.txt", L"sub\\x.txt", L"sub\\y.doc"}},
        PathsCase{"ANameEndingInADot", {L"точка."}, kMask, false, {L"точка."}},
        PathsCase{
            "NothingOfThatName", {L"нет.txt"}, kMask, false, {}, L"нет.txt", L"нет такого файла или папки: «нет.txt»"},
        PathsCase{"TheFirstThatNamesNothing",
                  {L"a.txt", L"нет.txt", L"пропал.txt"},
                  kMask,
                  false,
                  {},
                  L"нет.txt",
                  L"«нет.txt»"},
        PathsCase{"AnEmptyName", {L"a.txt", L""}, kMask, false, {}, L"", L"нет такого файла или папки: «»"},
        PathsCase{"ADotNameWithoutItsDot", {L"точка"}, kMask, false, {}, L"точка", L"нет такого файла"},
        PathsCase{"APatternThatMatchesNothing",
                  {L"*.none"},
                  kMask,
                  false,
                  {},
                  L"*.none",
                  L"ни один файл не подходит под «*.none»"},
        // A pattern gives files: a folder it matches is none of them.
        PathsCase{"APatternThatMatchesAFolderOnly", {L"su*"}, kMask, false, {}, L"su*", L"ни один файл не подходит"},
        PathsCase{"APatternInAFolderThatIsNotThere",
                  {L"нет\\*.txt"},
                  kMask,
                  false,
                  {},
                  L"нет\\*.txt",
                  L"ни один файл не подходит"},
        PathsCase{"WildcardsBeforeTheLastComponent",
                  {L"s*\\x.txt"},
                  kMask,
                  false,
                  {},
                  L"s*\\x.txt",
                  L"знаки * и ? допустимы только в последней части пути: «s*\\x.txt»"}),
    [](const ::testing::TestParamInfo<PathsCase>& info) { return std::string(info.param.name); });

// The same folder through absolute, verbatim and drive-relative spellings.
TEST_F(PathsTest, AbsoluteAndVerbatimPathsNameTheSameFiles) {
    // Input may carry the "\\\\?\\" prefix, but the expected files are in the plain spelling. That
    // common form is what lets the verbatim, relative and differently cased spellings of a.txt
    // count as one file.
    const std::wstring verbatim = L"\\\\?\\" + Dir();
    struct Case {
        std::vector<std::wstring> paths;
        std::vector<std::wstring> files;
    };
    // In the case that names первый.msg and then its folder, the named file keeps its first place
    // and the folder adds the other two in order. Here() has no backslash at its end and Dir() has
    // one. The name ending in a dot must come back with its dot, and EachIsAFile below must still
    // find it without the prefix.
    const Case cases[] = {
        {{Dir() + L"a.txt"}, {Dir() + L"a.txt"}},
        {{Here()},
         {Dir() + L"a.txt", Dir() + L"a1.txt", Dir() + L"a[1].txt", Dir() + L"b.msg", Dir() + L"c.sve",
          Dir() + L"отчёт.txt", Dir() + L"Файл.MSG"}},
        {{verbatim + L"данные"},
         {Dir() + L"данные\\второй.msg", Dir() + L"данные\\первый.msg", Dir() + L"данные\\третий.txt"}},
        {{Dir() + L"данные\\первый.msg", verbatim + L"данные\\"},
         {Dir() + L"данные\\первый.msg", Dir() + L"данные\\второй.msg", Dir() + L"данные\\третий.txt"}},
        {{verbatim + L"*.sve"}, {Dir() + L"c.sve"}},
        {{verbatim + L"a.txt", L"a.txt", Dir() + L"A.txt"}, {Dir() + L"a.txt"}},
        {{verbatim + L"точка."}, {Dir() + L"точка."}},
        // "C:name" is relative to the current directory of drive C:, which is ours.
        {{Dir().substr(0, 2) + L"a.txt"}, {Dir() + L"a.txt"}},
    };
    for (const Case& c : cases) {
        const vrnl::console::ResolvedPaths got = ResolvePaths(c.paths, kMask, false);
        EXPECT_EQ(Show(got.files), Show(c.files)) << "for " << Show(c.paths);
        EXPECT_FALSE(got.NamesNothing()) << test::Narrow(got.why);
        EXPECT_TRUE(EachIsAFile(got.files));
    }
    // Unlike the files found, the PATH that names nothing is given back exactly as typed, prefix
    // included, so that the message shows what the user wrote.
    EXPECT_EQ(test::Narrow(ResolvePaths({verbatim + L"нет.txt"}, kMask, false).nothing),
              test::Narrow(verbatim + L"нет.txt"));
}

// Paths past 260 characters, relative, absolute and verbatim, files and patterns.
TEST_F(PathsTest, LongPathsAreFoundAndNamedSoTheyOpen) {
    std::wstring relative;
    // Each component has 14 + 1 + 1 + 40 = 56 characters and a backslash, so six of them add 6 *
    // 57 = 342 characters to the path, while each one stays below the limit of 255 for a single
    // name.
    for (int i = 0; i < 6; ++i) {
        relative += std::wstring(L"длинная папка ") + std::to_wstring(i) + L" " + std::wstring(40, L'ж');
        // Made through the verbatim prefix, because CreateDirectoryW refuses a plain path of this
        // length. Each level is made before the separator and the next name are added.
        MakeDir(L"\\\\?\\" + Dir() + relative);
        relative += L"\\";
    }
    const std::wstring deep = relative + L"глубже\\";
    MakeDir(L"\\\\?\\" + Dir() + relative + L"глубже");
    const std::wstring full = Dir() + relative;
    // Guards the premise of the test: with short paths the cases below would pass without touching
    // the limit.
    ASSERT_GT(full.size(), 300u);
    for (const std::wstring& name :
         {relative + L"длинный.txt", relative + L"второй.msg", relative + L"прочее.doc", deep + L"внутри.sve"})
        test::WriteBytes(L"\\\\?\\" + Dir() + name, "text\r\n");
    const std::wstring v = L"\\\\?\\" + full;
    // Found as the user writes them: the file calls spell them so that they open.
    const std::wstring& f = full;
    struct Case {
        std::vector<std::wstring> paths;
        bool recursive;
        std::vector<std::wstring> files;
    };
    // The folder itself gives two files by the mask; the walk into subfolders adds the one in
    // глубже, and прочее.doc comes up through its own pattern only. The last case starts at the
    // outermost folder, so the walk has to pass five long folders without files before it meets
    // the first match.
    const Case cases[] = {
        {{relative + L"длинный.txt"}, false, {f + L"длинный.txt"}},
        {{full + L"длинный.txt", v + L"длинный.txt"}, false, {f + L"длинный.txt"}},
        {{relative}, false, {f + L"второй.msg", f + L"длинный.txt"}},
        {{v.substr(0, v.size() - 1)}, true, {f + L"второй.msg", f + L"длинный.txt", f + L"глубже\\внутри.sve"}},
        {{relative + L"*.doc"}, false, {f + L"прочее.doc"}},
        {{v + L"д*"}, false, {f + L"длинный.txt"}},
        {{L"длинная папка 0 " + std::wstring(40, L'ж')},
         true,
         {f + L"второй.msg", f + L"длинный.txt", f + L"глубже\\внутри.sve"}},
    };
    for (const Case& c : cases) {
        const vrnl::console::ResolvedPaths got = ResolvePaths(c.paths, kMask, c.recursive);
        EXPECT_EQ(Show(got.files), Show(c.files)) << "for " << Show(c.paths);
        EXPECT_FALSE(got.NamesNothing()) << test::Narrow(got.why);
        EXPECT_TRUE(EachIsAFile(got.files));
    }
    // The relative spelling comes back here as well, although the full path behind it is past the
    // limit.
    EXPECT_EQ(test::Narrow(ResolvePaths({relative + L"нет.txt"}, kMask, false).nothing),
              test::Narrow(relative + L"нет.txt"));
}

// What a run starts with, or why it cannot start.
struct TargetsCase {
    const char* name;
    // The arguments after the program's own name: the first entry is already an option or a PATH.
    std::vector<std::wstring> argv;
    // Empty in each case with an error, as are refreshNew and the folder flag: a refusal hands
    // over no part of a run.
    std::vector<std::wstring> files;  // relative
    std::wstring refreshNew;          // relative; "" for none
    bool refreshNewIsFolder;
    std::wstring error;  // the whole reason ("" when it can start)
};

void PrintTo(const TargetsCase& c, std::ostream* os) { *os << c.name; }

class PathsTargets : public PathsTest, public ::testing::WithParamInterface<TargetsCase> {};

// Goes the way of the program, parsing first and resolving after. The parse must succeed, because
// its args are the input of ResolveTargets; the refusals in this table are found against the disk.
// The reason is compared whole here, unlike in PathsResolve.
TEST_P(PathsTargets, AreTheFilesOrWhyNot) {
    const TargetsCase& c = GetParam();
    const vrnl::console::ParsedArgs parsed = vrnl::console::ParseArguments(c.argv);
    ASSERT_TRUE(parsed.Ok()) << test::Narrow(parsed.error);
    const vrnl::console::Targets got = vrnl::console::ResolveTargets(parsed.args);
    EXPECT_EQ(test::Narrow(got.error), test::Narrow(c.error));
    EXPECT_EQ(got.exitCode, c.error.empty() ? vrnl::console::kExitDone : vrnl::console::kExitRefused);
    EXPECT_EQ(Show(got.files), Show(Full(c.files)));
    // An empty name stays empty instead of turning into the test's folder.
    EXPECT_EQ(test::Narrow(got.refreshNew), test::Narrow(c.refreshNew.empty() ? L"" : Dir() + c.refreshNew));
    EXPECT_EQ(got.refreshNewIsFolder, c.refreshNewIsFolder);
}

// An empty folder is an error here, though ResolvePaths takes it. The wording follows the call:
// one folder, or several with -r and the folders inside them. A new original that is a file fits
// one named file, so two PATHs or a folder are refused. The comparison of a source with its target
// ignores spelling, "a.txt" against ".\\A.TXT" and "данные\\" against "данные", while the message
// quotes the --refresh name as typed.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathsTargets,
    ::testing::Values(
        TargetsCase{"Files", {L"a.txt", L"sub"}, {L"a.txt", L"sub\\x.txt"}, L"", false, L""},
        TargetsCase{"StdinTakesNoFile", {L"-"}, {}, L"", false, L""},
        TargetsCase{"NothingOfThatName", {L"a.txt", L"нет"}, {}, L"", false, L"нет такого файла или папки: «нет»"},
        TargetsCase{"AnEmptyFolder",
                    {L"пусто"},
                    {},
                    L"",
                    false,
                    L"нечего делать: в названной папке нет файлов по маске «*.txt;*.msg;*.sve»"},
        TargetsCase{"FoldersWithoutSuchFiles",
                    {L"-r", L"-m", L"*.log", L"пусто", L"sub"},
                    {},
                    L"",
                    false,
                    L"нечего делать: в названных папках и вложенных в них нет файлов по маске «*.log»"},
        TargetsCase{"RefreshFromAFolder",
                    {L"--refresh", L"данные", L"a.txt", L"sub"},
                    {L"a.txt", L"sub\\x.txt"},
                    L"данные",
                    true,
                    L""},
        TargetsCase{"RefreshFromAFile", {L"--refresh", L"отчёт.txt", L"a.txt"}, {L"a.txt"}, L"отчёт.txt", false, L""},
        TargetsCase{"RefreshFromNothing",
                    {L"--refresh", L"новые", L"a.txt"},
                    {},
                    L"",
                    false,
                    L"нет такого файла или папки: «новые» (новые оригиналы, --refresh)"},
        TargetsCase{"RefreshFromAFileForTwoPaths",
                    {L"--refresh", L"отчёт.txt", L"a.txt", L"b.msg"},
                    {},
                    L"",
                    false,
                    L"новый оригинал «отчёт.txt» — файл: он годится, только когда назван один файл, который "
                    L"обновляется"},
        TargetsCase{"RefreshFromAFileForAFolder",
                    {L"--refresh", L"отчёт.txt", L"данные"},
                    {},
                    L"",
                    false,
                    L"новый оригинал «отчёт.txt» — файл: он годится, только когда назван один файл, который "
                    L"обновляется"},
        TargetsCase{"RefreshFromTheFileItself",
                    {L"--refresh", L"a.txt", L".\\A.TXT"},
                    {},
                    L"",
                    false,
                    L"файл «a.txt» назван и новым оригиналом, и файлом, который обновляется"},
        TargetsCase{"RefreshFromTheFolderItself",
                    {L"--refresh", L"данные\\", L"данные"},
                    {},
                    L"",
                    false,
                    L"папка «данные\\» названа и папкой новых оригиналов, и папкой файлов, которые обновляются"}),
    [](const ::testing::TestParamInfo<TargetsCase>& info) { return std::string(info.param.name); });

// The order, the files only, hidden files taken, and the way into subfolders.
TEST_F(PathsTest, FindFilesSortsOrdinallyWithoutCaseOwnFilesFirst) {
    const std::wstring r = Dir() + L"порядок\\";
    MakeDir(r);
    for (const wchar_t* name : {L"b.txt", L"A.txt", L"a2.txt", L"Б.txt", L"а.txt", L"_x.txt", L"скрытый.txt"})
        test::WriteBytes(r + name, "t");
    ASSERT_TRUE(SetFileAttributesW((r + L"скрытый.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // The folder z.txt fits the mask by its name and must still be missing from the results. Sub1
    // comes before Sub1\\inner, because MakeDir makes one level.
    for (const wchar_t* folder : {L"z.txt", L"sub2", L"Sub1", L"Sub1\\inner", L"системная"}) MakeDir(r + folder);
    ASSERT_TRUE(SetFileAttributesW((r + L"системная").c_str(), FILE_ATTRIBUTE_SYSTEM));
    for (const wchar_t* name : {L"sub2\\c.txt", L"Sub1\\d.txt", L"Sub1\\inner\\e.txt", L"системная\\s.txt"})
        test::WriteBytes(r + name, "t");
    const std::wstring dir = r.substr(0, r.size() - 1);
    // Names compare as if in upper case: "_" is 0x5F, above "B" (0x42) but below "b" (0x62), so
    // its place after b.txt shows which way the case is folded. The hidden file is listed, since
    // only folders are left out for their attributes.
    EXPECT_EQ(Show(plat::FindFiles(dir, L"*.txt", false)),
              Show({r + L"A.txt", r + L"a2.txt", r + L"b.txt", r + L"_x.txt", r + L"а.txt", r + L"Б.txt",
                    r + L"скрытый.txt"}));
    // Sub1 comes before sub2, its own file before the one in inner. The file in the folder marked
    // as system doesn't appear.
    EXPECT_EQ(Show(plat::FindFiles(dir, L"*.txt", true)),
              Show({r + L"A.txt", r + L"a2.txt", r + L"b.txt", r + L"_x.txt", r + L"а.txt", r + L"Б.txt",
                    r + L"скрытый.txt", r + L"Sub1\\d.txt", r + L"Sub1\\inner\\e.txt", r + L"sub2\\c.txt"}));
}

// The folders "папка." and "папка" lie side by side. A search that lost the dot on the way down
// would read папка twice and miss внутри.txt, so both files must appear, each under its own
// folder.
TEST_F(PathsTest, NamesTheSystemWouldTrimAreFoundAndKept) {
    const std::wstring v = L"\\\\?\\" + Dir() + L"обрезка\\";
    MakeDir(v.substr(0, v.size() - 1));
    MakeDir(v + L"папка.");
    MakeDir(v + L"папка");
    for (const wchar_t* name : {L"точка.", L"пробел ", L"папка.\\внутри.txt", L"папка\\другой.txt"})
        test::WriteBytes(v + name, "t");
    const std::vector<std::wstring> found = plat::FindFiles(Dir() + L"обрезка", L"*.*", true);
    const std::wstring r = Dir() + L"обрезка\\";
    EXPECT_EQ(Show(found), Show({r + L"пробел ", r + L"точка.", r + L"папка\\другой.txt", r + L"папка.\\внутри.txt"}));
    EXPECT_TRUE(EachIsAFile(found));
}

TEST_F(PathsTest, AFolderThatIsNotThereIsSaidSo) {
    try {
        plat::FindFiles(Dir() + L"нет", L"*.*", false);
        FAIL() << "no error";
    } catch (const plat::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, ERROR_PATH_NOT_FOUND);
        // The details carry the folder that was searched, without the mask.
        EXPECT_EQ(test::Narrow(e.Details()), test::Narrow(Dir() + L"нет"));
    }
    // ExpandWildcards reports the missing folder as an error, whereas ResolvePaths turns the same
    // pattern into its message that no file matches.
    try {
        plat::ExpandWildcards(Dir() + L"нет\\*.txt");
        FAIL() << "no error";
    } catch (const plat::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, ERROR_PATH_NOT_FOUND);
    }
}

TEST(Paths, WildcardsAreTakenInTheLastComponentOnly) {
    struct Case {
        const wchar_t* name;
        bool last, folder;
    };
    const Case cases[] = {
        {L"a.txt", false, false},
        {L"*.txt", true, false},
        {L"?", true, false},
        {L"dir\\a?.txt", true, false},
        {L"dir/a*.txt", true, false},
        {L"C:*.txt", true, false},
        {L"d*\\a.txt", false, true},
        {L"d?r/x/*.txt", true, true},
        {L"\\\\?\\C:\\dir\\a.txt", false, false},
        {L"\\\\?\\C:\\dir\\*.txt", true, false},
        {L"\\\\?\\C:\\d*r\\a.txt", false, true},
        {L"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::HasWildcards(c.name), c.last) << test::Narrow(c.name);
        EXPECT_EQ(plat::HasWildcardsInFolder(c.name), c.folder) << test::Narrow(c.name);
    }
}

}  // namespace
