// The file routines: names, paths and existence tests.

#include <windows.h>

#include "platform/io/Encoding.h"
#include "platform/io/FileUtil.h"
#include "platform/io/Names.h"
#include "platform/io/IoError.h"
#include "platform/io/LongPath.h"
#include "platform/io/Plural.h"
#include "tests/TestFolder.h"

namespace {

using FileRoutinesTest = test::FolderTest;

TEST(FileRoutines, ChangeFileExtLooksAtTheLastDotBackslashOrColon) {
    struct {
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {L"readme.txt", L"readme.vnl"},
        {L"a.b.txt", L"a.b.vnl"},
        {L"noext", L"noext.vnl"},
        {L".profile", L".vnl"},
        {L"dir.d\\file", L"dir.d\\file.vnl"},
        {L"c:name", L"c:name.vnl"},
        {L"c:\\x.y\\a.txt", L"c:\\x.y\\a.vnl"},
        {L"", L".vnl"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::ChangeFileExt(c.name, L".vnl"), c.expected) << test::Narrow(c.name);
}

// What follows each failure of a hard link: a file held for a moment is tried again, a
// volume that has no links is done without (the old text copied first), and anything
// else is a failure. Only NTFS-like volumes have links; Wine's ext4 always does, so the
// volumes without are tested as the codes they give.
TEST(FileRoutines, EachFailureOfAHardLinkHasItsNextStep) {
    using plat::LinkStep;
    const struct {
        unsigned long code;
        LinkStep step;
    } cases[] = {
        {ERROR_SHARING_VIOLATION, LinkStep::Retry},   {ERROR_ACCESS_DENIED, LinkStep::Retry},
        {ERROR_LOCK_VIOLATION, LinkStep::Retry},      {ERROR_INVALID_FUNCTION, LinkStep::NoLinks},
        {ERROR_NOT_SUPPORTED, LinkStep::NoLinks},     {ERROR_CALL_NOT_IMPLEMENTED, LinkStep::NoLinks},
        {ERROR_INVALID_PARAMETER, LinkStep::NoLinks}, {ERROR_TOO_MANY_LINKS, LinkStep::NoLinks},
        {ERROR_ALREADY_EXISTS, LinkStep::Fail},       {ERROR_DISK_FULL, LinkStep::Fail},
        {ERROR_FILE_NOT_FOUND, LinkStep::Fail},       {ERROR_PATH_NOT_FOUND, LinkStep::Fail},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::AfterLinkFailed(c.code), c.step) << c.code;
}

TEST(FileRoutines, AConversionTheSystemRefusesRaises) {
    EXPECT_THROW(plat::ToCodePage(54321, L"vnl"), plat::EInOutError) << "no such code page";
    EXPECT_EQ(plat::ToCodePage(CP_UTF8, L"Ё"), "\xD0\x81");
    EXPECT_EQ(plat::ToCodePage(CP_UTF8, L""), "");
}

// The one spelling every file call gives the system: plain where the system takes the
// name as it is, "\\?\" and the full path where it would trim a component's dot or space
// or the path is too long for some call (248 characters and more: making a folder stops
// there), "\\?\UNC\" for a share; a "\\?\" name is the very name already.
TEST_F(FileRoutinesTest, SystemNameIsPlainUnlessTheSystemWouldMisreadIt) {
    const std::wstring here = Dir();      // the current folder, with its separator
    const std::wstring drive = here.substr(0, 2);  // its drive, "C:"
    const std::wstring v = L"\\\\?\\";
    const std::wstring longName = L"C:\\" + std::wstring(250, L'я');
    std::wstring deep;  // relative, over 300 characters once full
    while (here.size() + deep.size() < 300) deep += L"папка\\";
    deep += L"a.txt";
    const struct {
        std::wstring name, spelled;
    } cases[] = {
        // Plain names the system reads as they are stay as they are, relative ones too.
        {L"C:\\Messages\\a.txt", L"C:\\Messages\\a.txt"},
        {L"C:\\", L"C:\\"},
        {L"C:/Messages/a.txt", L"C:/Messages/a.txt"},
        {L"a.txt", L"a.txt"},
        {L"sub\\..\\a.txt", L"sub\\..\\a.txt"},
        {L".", L"."},
        {L"..\\a.txt", L"..\\a.txt"},
        {L"\\\\server\\share\\msg\\a.txt", L"\\\\server\\share\\msg\\a.txt"},
        {L"C:\\" + std::wstring(244, L'я'), L"C:\\" + std::wstring(244, L'я')},  // 247 characters
        // A component ending in a dot or a space, last or in the middle.
        {L"C:\\Messages\\a.", v + L"C:\\Messages\\a."},
        {L"C:\\b ", v + L"C:\\b "},
        {L"C:\\Messages\\c..", v + L"C:\\Messages\\c.."},
        {L"C:\\Messages\\...", v + L"C:\\Messages\\..."},
        {L"C:\\dir.\\b.txt", v + L"C:\\dir.\\b.txt"},
        {L"C:\\dir \\b.txt", v + L"C:\\dir \\b.txt"},
        {L"C:/dir./b.txt", v + L"C:\\dir.\\b.txt"},
        {L"C:\\Messages\\sub\\..\\a.", v + L"C:\\Messages\\a."},
        // Relative names are made full first: "/" and ".." read, the rest kept.
        {L"a.", v + here + L"a."},
        {L"sub/../b ", v + here + L"b "},
        {L"sub.\\x.txt", v + here + L"sub.\\x.txt"},
        {L".\\a.", v + here + L"a."},
        // Relative to the current folder of the drive, and to the drive's root.
        {drive + L"a.", v + here + L"a."},
        {L"\\a.", v + drive + L"\\a."},
        // Shares.
        {L"\\\\server\\share\\msg\\c..", v + L"UNC\\server\\share\\msg\\c.."},
        {L"\\\\server\\share\\dir.\\a.txt", v + L"UNC\\server\\share\\dir.\\a.txt"},
        {L"\\\\server\\share\\" + std::wstring(250, L'я'), v + L"UNC\\server\\share\\" + std::wstring(250, L'я')},
        // Past the length some call takes.
        {L"C:\\" + std::wstring(245, L'я'), v + L"C:\\" + std::wstring(245, L'я')},  // 248 characters
        {longName, v + longName},
        {longName + L"\\..\\a.txt", L"C:\\a.txt"},
        {deep, v + here + deep},
        // A "\\?\" name, or a device, is the very name already; "" is no name.
        {L"\\\\?\\C:\\Messages\\a.", L"\\\\?\\C:\\Messages\\a."},
        {L"\\\\?\\C:\\Messages\\a.txt", L"\\\\?\\C:\\Messages\\a.txt"},
        {L"\\\\?\\UNC\\server\\share\\b.", L"\\\\?\\UNC\\server\\share\\b."},
        {L"\\\\?\\Volume{0}\\b.", L"\\\\?\\Volume{0}\\b."},
        {L"\\\\.\\COM1", L"\\\\.\\COM1"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(test::Narrow(plat::SystemName(c.name)), test::Narrow(c.spelled));
}

// The full path a name as written stands for, which the program keeps and shows: made
// full as the system would, but with every component as it was written.
TEST_F(FileRoutinesTest, FullNameKeepsEachComponentAsWritten) {
    const std::wstring here = Dir();
    const std::wstring drive = here.substr(0, 2);
    const struct {
        std::wstring name, full;
    } cases[] = {
        {L"a.", here + L"a."},
        {L"sub\\..\\a. ", here + L"a. "},
        {L"./sub/", here + L"sub\\"},
        {L"sub.\\\\x.txt", here + L"sub.\\x.txt"},
        {L".", Here()},
        {drive, Here()},
        {drive + L"x.", here + L"x."},
        {L"\\", drive + L"\\"},
        {L"\\x\\y.", drive + L"\\x\\y."},
        {L"C:\\Messages\\a.", L"C:\\Messages\\a."},
        {L"C:\\a\\..\\..\\b", L"C:\\b"},
        {L"\\\\server\\share\\x\\..\\y.", L"\\\\server\\share\\y."},
        {L"\\\\?\\C:\\Messages\\a.", L"C:\\Messages\\a."},
        {L"\\\\?\\UNC\\server\\share\\a.", L"\\\\server\\share\\a."},
        {L"\\\\?\\Volume{0}\\a.", L"\\\\?\\Volume{0}\\a."},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(test::Narrow(plat::FullName(c.name)), test::Narrow(c.full)) << test::Narrow(c.name);
    // A folder by itself: only a drive's root keeps its separator.
    EXPECT_EQ(plat::FullDirectory(L""), Here());
    EXPECT_EQ(plat::FullDirectory(L"sub.\\"), here + L"sub.");
    EXPECT_EQ(plat::FullDirectory(L"C:\\"), L"C:\\");
    EXPECT_EQ(plat::FullDirectory(L"\\\\?\\C:\\Messages\\"), L"C:\\Messages");
    EXPECT_EQ(plat::FullDirectory(L"\\\\server\\share\\"), L"\\\\server\\share");
    // Two spellings of one name are one file; a dot at the end makes another name.
    EXPECT_TRUE(plat::SameFileName(L"a.txt", here + L"sub\\..\\A.TXT"));
    EXPECT_FALSE(plat::SameFileName(L"a.", L"a"));
}

// A search gives its pattern as it is ("*." is the system's wildcard for names without
// an extension); the folder decides the spelling, the pattern's length counted.
TEST(FileRoutines, SystemPatternSpellsTheFolderAlone) {
    const std::wstring folder = L"C:\\" + std::wstring(240, L'я');
    EXPECT_EQ(plat::SystemPattern(L"C:\\Messages", L"*."), L"C:\\Messages\\*.");
    EXPECT_EQ(plat::SystemPattern(L"C:\\", L"*"), L"C:\\*");
    EXPECT_EQ(plat::SystemPattern(L"C:\\dir.", L"*"), L"\\\\?\\C:\\dir.\\*");
    EXPECT_EQ(plat::SystemPattern(L"\\\\server\\share\\dir ", L"*.txt"), L"\\\\?\\UNC\\server\\share\\dir \\*.txt");
    EXPECT_EQ(plat::SystemPattern(folder, L"*"), folder + L"\\*");
    EXPECT_EQ(plat::SystemPattern(folder, L"vrnl*.tmp"), L"\\\\?\\" + folder + L"\\vrnl*.tmp");
}

TEST(FileRoutines, ExtractFilePathKeepsTheSeparator) {
    EXPECT_EQ(plat::ExtractFilePath(L"C:\\Program Files\\vrnl.exe"), L"C:\\Program Files\\");
    EXPECT_EQ(plat::ExtractFilePath(L"D:vrnl.exe"), L"D:");
    EXPECT_EQ(plat::ExtractFilePath(L"vrnl.exe"), L"");
}

TEST_F(FileRoutinesTest, ExistenceTestsTellFilesFromFolders) {
    test::WriteBytes(L"f.txt", "");
    CreateDirectoryW(L"sub", nullptr);
    EXPECT_TRUE(plat::FileExists(L"f.txt"));
    EXPECT_FALSE(plat::FileExists(L"sub"));
    EXPECT_FALSE(plat::FileExists(L"none"));
    EXPECT_TRUE(plat::DirectoryExists(L"sub"));
    EXPECT_FALSE(plat::DirectoryExists(L"f.txt"));
}

TEST_F(FileRoutinesTest, NamesInAnyScriptWork) {
    const std::wstring name = L"Сообщения-日本.txt";
    test::WriteBytes(name, "x");
    EXPECT_TRUE(plat::FileExists(name));
    EXPECT_TRUE(plat::SameFileName(name, L"СООБЩЕНИЯ-日本.TXT"));
}

// The one plural rule every message takes: 1, 21, 101 one form; 2 to 4 (but 12 to 14)
// another; the rest the third.
TEST(FileRoutines, PluralIsTheFormRussianGivesAWordAfterANumber) {
    const struct {
        std::uint64_t n;
        const wchar_t* word;
    } cases[] = {{0, L"файлов"},  {1, L"файл"},    {2, L"файла"},   {4, L"файла"},   {5, L"файлов"},
                 {11, L"файлов"}, {12, L"файлов"}, {14, L"файлов"}, {21, L"файл"},   {22, L"файла"},
                 {25, L"файлов"}, {101, L"файл"},  {111, L"файлов"}, {112, L"файлов"}, {1004, L"файла"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(plat::Plural(c.n, L"файл", L"файла", L"файлов")), c.word) << c.n;
}

}  // namespace
