// The file routines: names, paths and existence tests.

#include <windows.h>

#include "platform/io/Encoding.h"
#include "platform/io/FileUtil.h"
#include "platform/io/Names.h"
#include "platform/io/IoError.h"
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

// A name the system would trim is joined through "\\?\": then it is that very name.
TEST(FileRoutines, JoinExactKeepsANameTheSystemWouldTrim) {
    const struct {
        const wchar_t* dir;
        const wchar_t* name;
        const wchar_t* joined;
    } cases[] = {
        {L"C:\\Messages", L"a.txt", L"C:\\Messages\\a.txt"},
        {L"C:\\", L"a.txt", L"C:\\a.txt"},
        {L"C:\\Messages", L"a.", L"\\\\?\\C:\\Messages\\a."},
        {L"C:\\", L"b ", L"\\\\?\\C:\\b "},
        {L"\\\\server\\share\\msg", L"c..", L"\\\\?\\UNC\\server\\share\\msg\\c.."},
        {L"\\\\?\\C:\\Messages", L"a.", L"\\\\?\\C:\\Messages\\a."},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::JoinExact(c.dir, c.name), c.joined) << test::Narrow(c.name);
    EXPECT_EQ(plat::FullPathName(L"\\\\?\\C:\\Messages\\a."), L"\\\\?\\C:\\Messages\\a.") << "not trimmed";
    EXPECT_EQ(plat::FullPathName(L"C:\\Messages\\a."), L"C:\\Messages\\a");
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
