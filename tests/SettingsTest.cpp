/*
 * Tests how the program's settings file is read and written: five flags, an extension and a last
 * folder, one to a line. The tests share the global Options, which the fixture wipes before each
 * test, and a file in a fresh folder; most write raw bytes and load them, or save and compare the
 * bytes. SaveSettingsChecked reports a failed write by throwing, while SaveSettings keeps quiet,
 * and both are held to leaving the old file as it was. Further groups cover the code page a line
 * is written in, lines too long to be a value, and a disk with no room for a new file.
 */
#include <windows.h>
#include <psapi.h>

#include <cstdlib>

#include "core/Options.h"
#include "platform/io/IoError.h"
#include "settings/Settings.h"
#include "tests/IoErrorCheck.h"
#include "tests/TestFolder.h"
#include "tests/TestProcess.h"

using namespace std::string_literals;
using vrnl::Options;

namespace {

// What Options must hold after a load. A flag the file gives no usable line for is expected as 1
// and the extension as "vnl", since those are the defaults.
struct Expected {
    int flags[5];  // SkipEmpty, SkipHashed, ToSource, RememberDir, ConfirmRun
    const wchar_t* outExt;
    const wchar_t* lastDir;
};

// Uses EXPECT throughout, so one run shows each field that differs. The text fields compare by
// content, because the left side of each is a std::wstring.
void ExpectOptions(const Expected& e) {
    EXPECT_EQ(Options.SkipEmpty, e.flags[0]);
    EXPECT_EQ(Options.SkipHashed, e.flags[1]);
    EXPECT_EQ(Options.ToSource, e.flags[2]);
    EXPECT_EQ(Options.RememberDir, e.flags[3]);
    EXPECT_EQ(Options.ConfirmRun, e.flags[4]);
    EXPECT_EQ(Options.OutExt.str(), e.outExt);
    EXPECT_EQ(Options.LastDir, e.lastDir);
}

class SettingsTest : public test::FolderTest {
protected:
    void SetUp() override {
        // The base goes first: the path below is built from the folder it sets up.
        test::FolderTest::SetUp();
        // The state before the main window is made: all zero and empty.
        Options = vrnl::TOptions{};
        path = Dir() + L"vrnl.dat";
    }
    std::wstring path;
};

// ---- Reading -----------------------------------------------------------------------

struct LoadCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // A std::string, so that a case can hold a NUL byte; such a case needs the s suffix on its
    // literal, or the text would end at the NUL.
    std::string bytes;
    Expected expected;
};

class SettingsLoadTest : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

// The result is true even for junk or an empty file: it tells that a file was there, not that its
// lines were good. As the fixture leaves Options all zero, each expected 1 and "vnl" shows that
// the load itself sets the defaults.
TEST_P(SettingsLoadTest, ReadsWhatItCanAndKeepsDefaultsForTheRest) {
    test::WriteBytes(path, GetParam().bytes);
    EXPECT_TRUE(vrnl::LoadSettings(path));
    ExpectOptions(GetParam().expected);
}

// A flag is cleared only by a line that is exactly "0"; "0 ", " 0", "00", "2" and "-1" all leave
// it at 1. CR LF or a lone CR ends a line, but a lone LF does not: the LF-only file is one long
// first line, which is not "0", so everything stays at its default. Lines count by position, so a
// bad one costs its own value and does not shift those after it.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsLoadTest,
    ::testing::Values(
        LoadCase{"AllSeven",
                 "0\r\n1\r\n0\r\n0\r\n1\r\ntxt\r\nC:\\Data\\msgs\r\n",
                 {{0, 1, 0, 0, 1}, L"txt", L"C:\\Data\\msgs"}},
        LoadCase{"TwoZeros", "0\r\n0\r\n", {{0, 0, 1, 1, 1}, L"vnl", L""}},
        LoadCase{"JunkOnLine1", "yes\r\n0\r\n", {{1, 0, 1, 1, 1}, L"vnl", L""}},
        LoadCase{"ZeroAndASpace", "0 \r\n 0\r\n00\r\n2\r\n-1\r\n", {{1, 1, 1, 1, 1}, L"vnl", L""}},
        LoadCase{
            "SixCharactersOnLine6", "1\r\n1\r\n1\r\n1\r\n1\r\nabcdef\r\nD:\\\r\n", {{1, 1, 1, 1, 1}, L"abc", L"D:\\"}},
        LoadCase{"EmptyLine6", "1\r\n1\r\n0\r\n1\r\n1\r\n\r\nC:\\\r\n", {{1, 1, 0, 1, 1}, L"vnl", L"C:\\"}},
        LoadCase{"EmptyLine7", "1\r\n1\r\n1\r\n1\r\n1\r\nmsg\r\n\r\n", {{1, 1, 1, 1, 1}, L"msg", L""}},
        LoadCase{"LfOnlyIsOneLine", "0\n0\n0\n0\n0\nxyz\nC:\\x\n", {{1, 1, 1, 1, 1}, L"vnl", L""}},
        LoadCase{"CutAfterLine3", "0\r\n0\r\n0\r\n", {{0, 0, 0, 1, 1}, L"vnl", L""}},
        LoadCase{"LoneCrLines", "0\r0\r0\r0\r0\rab\rC:\\y\r", {{0, 0, 0, 0, 0}, L"ab", L"C:\\y"}},
        LoadCase{"LinesAfterTheSeventhIgnored",
                 "1\r\n1\r\n1\r\n1\r\n1\r\nvnl\r\nC:\\a\r\nC:\\b\r\n0\r\n",
                 {{1, 1, 1, 1, 1}, L"vnl", L"C:\\a"}},
        LoadCase{"EmptyFile", "", {{1, 1, 1, 1, 1}, L"vnl", L""}},
        // A line 6 that cannot be an extension keeps "vnl"; the lines after it still count.
        LoadCase{"NulOnLine6", "0\r\n0\r\n0\r\n0\r\n0\r\na\0b\r\nC:\\d\r\n"s, {{0, 0, 0, 0, 0}, L"vnl", L"C:\\d"}},
        LoadCase{"ControlCharacterOnLine6",
                 "0\r\n0\r\n0\r\n0\r\n0\r\na\x01"
                 "b\r\nC:\\d\r\n",
                 {{0, 0, 0, 0, 0}, L"vnl", L"C:\\d"}},
        LoadCase{"TabOnLine6", "0\r\n0\r\n0\r\n0\r\n0\r\n\tx\r\nC:\\d\r\n", {{0, 0, 0, 0, 0}, L"vnl", L"C:\\d"}},
        LoadCase{"ColonOnLine6", "0\r\n0\r\n0\r\n0\r\n0\r\na:b\r\nC:\\d\r\n", {{0, 0, 0, 0, 0}, L"vnl", L"C:\\d"}},
        LoadCase{"NameCharactersOnLine6", "0\r\n0\r\n0\r\n0\r\n0\r\nx<>\r\n", {{0, 0, 0, 0, 0}, L"vnl", L""}},
        LoadCase{"BackslashOnLine6", "0\r\n0\r\n0\r\n0\r\n0\r\n..\\\r\n", {{0, 0, 0, 0, 0}, L"vnl", L""}},
        LoadCase{"WildcardsOnLine6", "0\r\n0\r\n0\r\n0\r\n0\r\n*?|\r\n", {{0, 0, 0, 0, 0}, L"vnl", L""}},
        LoadCase{"SlashAndQuoteOnLine6", "0\r\n0\r\n0\r\n0\r\n0\r\n/\"\r\n", {{0, 0, 0, 0, 0}, L"vnl", L""}},
        // Only the three characters that become OutExt matter.
        LoadCase{"ABadCharacterPastTheThird", "0\r\n0\r\n0\r\n0\r\n0\r\nbak*\r\n", {{0, 0, 0, 0, 0}, L"bak", L""}},
        LoadCase{"DotsAndSpacesAreNames", "0\r\n0\r\n0\r\n0\r\n0\r\na.b\r\n", {{0, 0, 0, 0, 0}, L"a.b", L""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is three UTF-16 units, not three characters. With "ab" and an emoji the third unit
// would be the first half of a surrogate pair, so it is dropped and two units remain; "a" and an
// emoji fill the three exactly.
TEST(Settings, TheExtensionKeepsThreeUnitsAndNeverHalfACharacter) {
    const struct {
        std::wstring assigned;
        std::wstring kept;
    } cases[] = {
        {L"vnl", L"vnl"},
        {L"backup", L"bac"},
        {L"", L""},
        {L"ab\U0001F600", L"ab"},  // the emoji's two units do not fit the third place
        {L"a\U0001F600", L"a\U0001F600"},
        {L"\U0001F600xy", L"\U0001F600x"},
        {L"abc\U0001F600", L"abc"},
        {L"ab\xD83D", L"ab"},  // what a box of three units keeps of "ab" and that emoji
    };
    for (const auto& c : cases) {
        vrnl::ShortString3 s;
        s = c.assigned;
        EXPECT_EQ(s.str(), c.kept) << test::Narrow(c.assigned);
    }
}

TEST_F(SettingsTest, NoFileGivesTheDefaultsAndSaysSo) {
    EXPECT_FALSE(vrnl::LoadSettings(path));
    ExpectOptions({{1, 1, 1, 1, 1}, L"vnl", L""});
}

// A folder counts as no file, the same answer as when nothing has that name.
TEST_F(SettingsTest, AFolderOfThatNameIsNoSettingsFile) {
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    EXPECT_FALSE(vrnl::LoadSettings(path));
}

TEST_F(SettingsTest, AnUnreadableFileGivesTheDefaults) {
    test::WriteBytes(path, "0\r\n0\r\n0\r\n0\r\n0\r\nabc\r\nC:\\\r\n");
    // Share mode 0 refuses every other open while this object lives. The load still answers true,
    // since the file exists, but gives the defaults and not the zeros inside it.
    test::HeldFile locked(path, GENERIC_READ | GENERIC_WRITE, 0);
    EXPECT_TRUE(vrnl::LoadSettings(path));
    ExpectOptions({{1, 1, 1, 1, 1}, L"vnl", L""});
}

TEST_F(SettingsTest, LoadingKeepsALastDirTheFileDoesNotGive) {
    Options.LastDir = L"C:\\before";
    test::WriteBytes(path, "1\r\n");
    vrnl::LoadSettings(path);
    EXPECT_EQ(Options.LastDir, L"C:\\before");
}

// ---- Writing -----------------------------------------------------------------------

TEST_F(SettingsTest, SavedSettingsReadBackTheSame) {
    // Needed because the fixture leaves Options all zero with an empty extension; the tests below
    // change single fields from the defaults.
    vrnl::SetDefaultOptions();
    Options.SkipHashed = 0;
    Options.RememberDir = 0;
    Options.OutExt = L"bak";
    vrnl::SaveSettingsChecked(path, L"C:\\Messages\\in", vrnl::Options);
    // RememberDir 0 does not keep LastDir out of the file.
    EXPECT_EQ(test::ReadBytes(path), "1\r\n0\r\n1\r\n0\r\n1\r\nbak\r\nC:\\Messages\\in\r\n");
    // Saving also puts the given folder into the global Options, not only into the file.
    EXPECT_EQ(Options.LastDir, L"C:\\Messages\\in");

    // Wiped so that what is compared next can only have come from the file.
    Options = vrnl::TOptions{};
    EXPECT_TRUE(vrnl::LoadSettings(path));
    ExpectOptions({{1, 0, 1, 0, 1}, L"bak", L"C:\\Messages\\in"});
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"vrnl.dat"}));
}

TEST_F(SettingsTest, FlagsOtherThanOneAreSavedAsZeroAndAnEmptyExtensionComesBackAsVnl) {
    vrnl::SetDefaultOptions();
    Options.SkipEmpty = 7;
    Options.OutExt = L"";
    vrnl::SaveSettings(path, L"C:\\");
    EXPECT_EQ(test::ReadBytes(path), "0\r\n1\r\n1\r\n1\r\n1\r\n\r\nC:\\\r\n");
    vrnl::LoadSettings(path);
    EXPECT_EQ(Options.OutExt.str(), L"vnl");
}

TEST_F(SettingsTest, TheExitSaveReplacesAnOldFileWhole) {
    // Longer than the 25 bytes saved over it, so any part of the old file left at the end would
    // show.
    test::WriteBytes(path, std::string(500, 'x'));
    vrnl::SetDefaultOptions();
    vrnl::SaveSettings(path, L"C:\\");
    EXPECT_EQ(test::ReadBytes(path), "1\r\n1\r\n1\r\n1\r\n1\r\nvnl\r\nC:\\\r\n");
}

TEST_F(SettingsTest, TheDialogSaveOnAReadOnlyFileIsAccessDeniedAndKeepsTheFile) {
    const std::string old = "0\r\n0\r\n0\r\n0\r\n0\r\nold\r\nC:\\old\r\n";
    test::WriteBytes(path, old);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    vrnl::SetDefaultOptions();
    const auto e = test::IoErrorOf([&] { vrnl::SaveSettingsChecked(path, L"C:\\new", vrnl::Options); });
    ASSERT_TRUE(e) << "no exception";
    // 5 is the Windows code for access denied.
    EXPECT_EQ(e->ErrorCode, 5);
    EXPECT_EQ(e->Message(), L"File access denied");
    EXPECT_EQ(test::ReadBytes(path), old);
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"vrnl.dat"})) << "the temporary file is removed";
}

TEST_F(SettingsTest, TheExitSaveOnAReadOnlyFileIsSilent) {
    const std::string old = "0\r\n0\r\n0\r\n0\r\n0\r\nold\r\nC:\\old\r\n";
    test::WriteBytes(path, old);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    vrnl::SetDefaultOptions();
    EXPECT_NO_THROW(vrnl::SaveSettings(path, L"C:\\new"));
    EXPECT_EQ(test::ReadBytes(path), old);
    // The folder is taken into Options even though the write failed.
    EXPECT_EQ(Options.LastDir, L"C:\\new");
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"vrnl.dat"}));
}

TEST_F(SettingsTest, ATemporaryNameTakenByAFolderIsPassedOver) {
    // A folder holds this name, so no file can be created there; the save must still succeed.
    ASSERT_TRUE(CreateDirectoryW((Dir() + L"vrnl.tmp").c_str(), nullptr));
    vrnl::SetDefaultOptions();
    vrnl::SaveSettingsChecked(path, L"C:\\", vrnl::Options);
    EXPECT_EQ(test::ReadBytes(path), "1\r\n1\r\n1\r\n1\r\n1\r\nvnl\r\nC:\\\r\n");
}

// ---- Text encodings ------------------------------------------------------------------

class SettingsEncodingTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The entry run under the Russian locale says which code page it must have.
        if (const char* acp = std::getenv("VRNL_EXPECT_ACP")) {
            // Without the variable nothing is checked. With it, a wrong locale fails here, before
            // the test's body; otherwise the tests that need code page 1251 would merely skip and
            // the run would look good.
            ASSERT_EQ(GetACP(), std::strtoul(acp, nullptr, 10));
        }
    }
    // The same path three times: as text, in code page 1251, and in UTF-8 without a mark.
    const std::wstring cyrillic = L"C:\\Данные\\Сообщения";
    const std::string in1251 = "C:\\\xc4\xe0\xed\xed\xfb\xe5\\\xd1\xee\xee\xe1\xf9\xe5\xed\xe8\xff";
    const std::string inUtf8 =
        "C:\\\xd0\x94\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5\\\xd0\xa1\xd0\xbe\xd0\xbe\xd0\xb1\xd1\x89\xd0\xb5\xd0\xbd"
        "\xd0\xb8\xd1\x8f";
};

TEST_F(SettingsEncodingTest, ACyrillicLastDirIsWrittenInTheCodePageThatHoldsIt) {
    vrnl::SetDefaultOptions();
    vrnl::SaveSettingsChecked(path, cyrillic, vrnl::Options);
    // The bytes depend on the machine: plain 1251 or plain UTF-8 where that is the code page, and
    // elsewhere UTF-8 behind the mark EF BB BF. The mark stands at the start of the line it
    // applies to, not at the start of the file.
    const std::string expected = GetACP() == 1251 ? in1251 : GetACP() == CP_UTF8 ? inUtf8 : "\xEF\xBB\xBF" + inUtf8;
    EXPECT_EQ(test::ReadBytes(path), "1\r\n1\r\n1\r\n1\r\n1\r\nvnl\r\n" + expected + "\r\n")
        << "code page " << GetACP();
    Options = vrnl::TOptions{};
    vrnl::LoadSettings(path);
    EXPECT_EQ(Options.LastDir, cyrillic);
}

TEST_F(SettingsEncodingTest, AMarkedUtf8LastDirReadsOnAnyCodePage) {
    test::WriteBytes(path, "1\r\n1\r\n1\r\n1\r\n1\r\nvnl\r\n\xEF\xBB\xBF" + inUtf8 + "\r\n");
    vrnl::LoadSettings(path);
    EXPECT_EQ(Options.LastDir, cyrillic);
}

TEST_F(SettingsEncodingTest, AMarkedLineThatIsNotUtf8IsABadLine) {
    test::WriteBytes(path,
                     "1\r\n1\r\n1\r\n1\r\n1\r\n\xEF\xBB\xBF\xFF\r\n\xEF\xBB\xBF"
                     "C:\\\xC0\r\n");
    vrnl::LoadSettings(path);
    EXPECT_EQ(Options.OutExt.str(), L"vnl");
    EXPECT_EQ(Options.LastDir, L"");
}

// Texts that are valid UTF-8 too are still read in the ANSI code page: "Лё" is CB B8
// in code page 1251, which is also the UTF-8 of one other character.
TEST_F(SettingsEncodingTest, AnUnmarkedLineIsAlwaysAnsiOnCodePage1251) {
    if (GetACP() != 1251) GTEST_SKIP() << "needs the Russian code page 1251; the ru_RU entry runs it";
    test::WriteBytes(path, "1\r\n1\r\n1\r\n1\r\n1\r\n\xCB\xB8\r\nC:\\\xCB\xB8\r\n");
    vrnl::LoadSettings(path);
    EXPECT_EQ(Options.OutExt.str(), L"Лё");
    EXPECT_EQ(Options.LastDir, L"C:\\Лё");
}

// Every text the program may hold comes back as it went, in whatever code page.
TEST_F(SettingsEncodingTest, EveryTextReadsBackAsItWasWritten) {
    // 284 units, more than the classic path limit of 260.
    const std::wstring longPath = L"C:\\" + std::wstring(140, L'д') + L"\\" + std::wstring(140, L'z');
    const struct {
        const wchar_t* ext;
        std::wstring dir;
    } cases[] = {
        {L"Лё", L"C:\\Лё"},
        {L"ёж", L"C:\\Ёжик"},
        {L"日本", L"C:\\日本語\\フォルダ"},
        {L"\U0001F4C1", L"C:\\\U0001F4C1 files"},  // an emoji: two UTF-16 units
        {L"éЖ", L"C:\\Data\\Ёжик-日本-é-\U0001F600"},
        {L"п»ї", L"C:\\п»ї"},  // in code page 1251 the bytes of the UTF-8 mark
        {L"\uFEFF", L"\uFEFF\\x"},
        {L"abc", longPath},
    };
    // Each text must survive the choice between plain and marked bytes. The hard case is "п»ї":
    // written plainly in code page 1251 it would be EF BB BF, which reads back as a mark with
    // nothing after it.
    for (const auto& c : cases) {
        vrnl::SetDefaultOptions();
        Options.OutExt = c.ext;
        vrnl::SaveSettingsChecked(path, c.dir, vrnl::Options);
        Options = vrnl::TOptions{};
        vrnl::LoadSettings(path);
        EXPECT_EQ(Options.OutExt.str(), c.ext) << test::Narrow(c.dir) << ", code page " << GetACP();
        EXPECT_EQ(Options.LastDir, c.dir) << test::Narrow(c.dir) << ", code page " << GetACP();
    }
}

TEST_F(SettingsEncodingTest, AnAnsiLastDirReadsInTheAnsiCodePageOnCodePage1251) {
    if (GetACP() != 1251) GTEST_SKIP() << "needs the Russian code page 1251; the ru_RU entry runs it";
    test::WriteBytes(path, "1\r\n1\r\n1\r\n1\r\n1\r\nvnl\r\n" + in1251 + "\r\n");
    vrnl::LoadSettings(path);
    EXPECT_EQ(Options.LastDir, cyrillic);
}

TEST_F(SettingsEncodingTest, PlainAsciiIsTheSameInEveryEncoding) {
    EXPECT_EQ(vrnl::EncodeSettingText(L"C:\\Data"), "C:\\Data");
    std::wstring text;
    EXPECT_TRUE(vrnl::DecodeSettingText("C:\\Data", text));
    EXPECT_EQ(text, L"C:\\Data");
}

// ---- Long lines ------------------------------------------------------------------------

TEST_F(SettingsTest, TheLongestPathReadsAndALongerLineIsABadOne) {
    // 32,767 UTF-16 units, each three bytes in UTF-8: the longest line a value makes.
    const std::wstring longest = L"C:\\" + std::wstring(32764, L'日');
    vrnl::SetDefaultOptions();
    vrnl::SaveSettingsChecked(path, longest, vrnl::Options);
    Options = vrnl::TOptions{};
    vrnl::LoadSettings(path);
    EXPECT_EQ(Options.LastDir, longest);

    // 98,307 bytes. The longest value needs at most 32,767 × 3 = 98,301, or 98,304 with a mark, so
    // no line a save can make is this long.
    std::string tooLong = "C:\\" + std::string(98304, 'x');
    test::WriteBytes(path, "0\r\n0\r\n0\r\n0\r\n0\r\n" + tooLong + "\r\n" + tooLong + "\r\n");
    Options = vrnl::TOptions{};
    vrnl::LoadSettings(path);
    ExpectOptions({{0, 0, 0, 0, 0}, L"vnl", L""});

    test::WriteBytes(path, tooLong + "\r\n0\r\n0\r\n0\r\n0\r\nbak\r\nC:\\x\r\n");
    Options = vrnl::TOptions{};
    vrnl::LoadSettings(path);
    ExpectOptions({{1, 0, 0, 0, 0}, L"bak", L"C:\\x"});  // the lines after a long one still count
}

// Runs in a process of its own, since the peak is a high mark for the whole process: measured in
// the test process, it would include whatever earlier tests had used.
const test::HelperRegistration loadSettingsHelper(L"load-settings", [](const std::vector<std::wstring>& args) {
    vrnl::LoadSettings(args.at(0));
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    // If this call fails, the zeros in pmc stay and the helper reports 0, which the test below
    // checks for in its first run.
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return static_cast<int>(pmc.PeakWorkingSetSize / 1024);
});

// The peak working set of a new process that loads `file`, in KiB.
DWORD PeakKibLoading(const std::wstring& file) { return test::RunHelper(L"load-settings", {file}); }

// Two new processes load a small file and a huge one; the difference cancels what any such process
// uses just to start.
TEST_F(SettingsTest, AHugeLineIsReadInBoundedMemory) {
    test::WriteBytes(L"valid.dat", "0\r\n0\r\n0\r\n0\r\n0\r\nbak\r\nC:\\x\r\n");
    {
        // 100 MiB and no line end: one first line.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const std::string block(1 << 20, '1');
        for (int i = 0; i < 100; ++i) {
            DWORD put = 0;
            ASSERT_TRUE(WriteFile(h, block.data(), static_cast<DWORD>(block.size()), &put, nullptr));
        }
        // The handle shares nothing, so it must be closed before the helper runs; otherwise the
        // helper could not open the file and would measure a load that read none of it.
        CloseHandle(h);
    }
    const DWORD valid = PeakKibLoading(Dir() + L"valid.dat");
    const DWORD huge = PeakKibLoading(path);
    ASSERT_GT(valid, 0u) << "the helper reports its peak";
    // Signed, because the huge load may peak slightly lower than the small one and an unsigned
    // difference would wrap round. The bound is 1 MiB, against a line of 100 MiB.
    EXPECT_LT(static_cast<long>(huge) - static_cast<long>(valid), 1024) << valid << " KiB, then " << huge << " KiB";
    vrnl::LoadSettings(path);
    ExpectOptions({{1, 1, 1, 1, 1}, L"vnl", L""});
}

// ---- No room for the temporary file ----------------------------------------------------

// Drive Q: of the test session is a small disk with few inodes (root only).
class FullDiskSettingsTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // A marker file tells the small disk from any other drive Q:. Skipping here leaves out the
        // test's body, but TearDown still runs, with no fillers to delete.
        if (!test::Exists(L"Q:\\vrnl-small-disk"))
            GTEST_SKIP() << "no small disk mounted as Q: (mounting a tmpfs needs root); not run";
        path = L"Q:\\vrnl.dat";
        // Must come before the filling, while the disk can still take a new file.
        test::WriteBytes(path, old);
        // Take every inode that is left, so that no new file can be made.
        for (int i = 0; i < 10000; ++i) {
            std::wstring name = L"Q:\\fill" + std::to_wstring(i);
            // CREATE_NEW fails on a name that exists, so the list holds only files made here and
            // TearDown deletes no others.
            HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE) break;
            CloseHandle(h);
            fillers.push_back(name);
        }
    }
    void TearDown() override {
        // Gives the inodes back, so that the next test on this disk can write its old file.
        for (const auto& f : fillers) DeleteFileW(f.c_str());
        DeleteFileW(L"Q:\\vrnl.dat");
        SettingsTest::TearDown();
    }
    const std::string old = "0\r\n0\r\n0\r\n0\r\n0\r\nold\r\nC:\\old\r\n";
    std::vector<std::wstring> fillers;
};

TEST_F(FullDiskSettingsTest, SavesThatCannotMakeTheirTemporaryFileKeepTheOldFile) {
    // With no filler made, the disk was not filled by this test and the checks below would prove
    // nothing.
    ASSERT_FALSE(fillers.empty());
    vrnl::SetDefaultOptions();
    EXPECT_NO_THROW(vrnl::SaveSettings(path, L"C:\\new"));
    EXPECT_EQ(test::ReadBytes(path), old);
    // Same full disk, other entry point: the failure is thrown here, where the save above kept
    // quiet.
    EXPECT_THROW(vrnl::SaveSettingsChecked(path, L"C:\\new", vrnl::Options), plat::EInOutError);
    EXPECT_EQ(test::ReadBytes(path), old);
}

}  // namespace
