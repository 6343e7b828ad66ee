// The file routines: names, paths and existence tests.

#include <windows.h>

#include <algorithm>
#include <vector>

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
    const std::wstring here = Dir();               // the current folder, with its separator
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
    for (const auto& c : cases)
        EXPECT_EQ(test::Narrow(plat::FullName(c.name)), test::Narrow(c.full)) << test::Narrow(c.name);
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
    // A drive alone is its current folder, as a long search of it reads it too.
    const std::wstring here = plat::GetCurrentDir();
    EXPECT_EQ(plat::SystemPattern(here.substr(0, 2), L"*"), here + L"\\*");
}

// Each file call takes a name as the program keeps it (plain, full or relative) and
// reaches that very file: one ending in a dot or a space, one in a folder whose name ends
// so, one past 300 characters. What each call did is looked at through "\\?\" directly,
// and the file of the name the system's trimming would give is left as it was.
TEST_F(FileRoutinesTest, EachFileCallReachesANameAsWritten) {
    std::wstring deep = L"длинная\\";
    while (Dir().size() + deep.size() < 300) deep += std::wstring(40, L'ж') + L"\\";
    const struct {
        std::wstring folder;  // relative, made by the calls ("" for the test's own)
        std::wstring name;    // in it
    } cases[] = {
        {L"", L"a."}, {L"", L"b "}, {L"папка.", L"c.txt"}, {L"пробел ", L"d.."}, {deep, L"e.txt"},
    };
    const std::wstring v = L"\\\\?\\" + Dir();
    test::WriteBytes(L"a", "other");
    test::WriteBytes(L"b", "other");
    ASSERT_TRUE(CreateDirectoryW(L"папка", nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(c.folder + c.name));
        const std::wstring folder = plat::FullDirectory(c.folder);
        std::vector<std::wstring> made;  // each folder on the way, outermost first
        for (std::size_t at = 0; at < c.folder.size();) {
            const std::size_t end = std::min(c.folder.find(L'\\', at), c.folder.size());
            made.push_back(c.folder.substr(0, end));
            at = end + 1;
        }
        for (const std::wstring& f : made) {
            ASSERT_TRUE(plat::MakeFolder(f)) << GetLastError();
            ASSERT_TRUE(plat::DirectoryExists(f));
            ASSERT_NE(GetFileAttributesW((v + f).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << "not that very folder";
        }
        const std::wstring name = plat::Join(folder, c.name), exact = plat::Join(v + c.folder, c.name);
        {
            const plat::UniqueFile file = plat::OpenFile(name, GENERIC_WRITE, 0, CREATE_NEW);
            ASSERT_TRUE(file) << GetLastError();
            DWORD put = 0;
            ASSERT_TRUE(WriteFile(file.get(), "one", 3, &put, nullptr));
        }
        EXPECT_EQ(test::ReadBytes(exact), "one");
        EXPECT_TRUE(plat::FileExists(name));
        EXPECT_EQ(plat::FileSizeOf(name), 3u);

        // Replaced, linked, copied and moved to names of the same kind.
        const std::wstring next = name + L".new.", link = name + L" link ", copy = name + L" copy.";
        test::WriteBytes(exact + L".new.", "two");
        plat::ReplaceFileAtomic(next, name);
        EXPECT_EQ(test::ReadBytes(exact), "two");
        EXPECT_FALSE(test::Exists(exact + L".new."));
        ASSERT_TRUE(plat::MakeLink(name, link));
        EXPECT_EQ(test::ReadBytes(exact + L" link "), "two");
        EXPECT_TRUE(plat::CopyToNew(name, copy));
        EXPECT_FALSE(plat::CopyToNew(name, copy)) << "over a name that is taken";
        EXPECT_TRUE(plat::MoveToNew(copy, copy + L"moved "));
        EXPECT_EQ(test::ReadBytes(exact + L" copy.moved "), "two");
        EXPECT_TRUE(plat::FileSetAttr(name, FILE_ATTRIBUTE_HIDDEN));
        EXPECT_EQ(plat::FileGetAttr(name) & FILE_ATTRIBUTE_HIDDEN, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
        EXPECT_EQ(GetFileAttributesW(exact.c_str()) & FILE_ATTRIBUTE_HIDDEN, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));

        // Listed in its folder under its own name.
        std::vector<std::wstring> listed;
        WIN32_FIND_DATAW fd;
        if (const plat::UniqueFind find = plat::FindFirst(folder, L"*", fd)) do
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) listed.push_back(fd.cFileName);
            while (FindNextFileW(find.get(), &fd));
        for (const std::wstring& n : {c.name, c.name + L" link ", c.name + L" copy.moved "})
            EXPECT_NE(std::find(listed.begin(), listed.end(), n), listed.end()) << test::Narrow(n);

        // And gone again, the folders with it.
        for (const std::wstring& n : {name, link, copy + L"moved "}) EXPECT_TRUE(plat::DeleteFileQuiet(n));
        EXPECT_FALSE(plat::FileExists(name));
        for (auto f = made.rbegin(); f != made.rend(); ++f) EXPECT_TRUE(plat::RemoveFolder(*f)) << GetLastError();
    }
    EXPECT_EQ(test::ReadBytes(L"a"), "other");
    EXPECT_EQ(test::ReadBytes(L"b"), "other");
    EXPECT_TRUE(plat::DirectoryExists(L"папка"));
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"a", L"b"}));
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
