// The replace that puts a file's new text at its name: the old text given a second name
// first, then one rename. What the new file is given of the old one (FileIdentity), and
// the line each failure is shown with.

#include <windows.h>

#include "platform/io/FileIdentity.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/SafeReplace.h"
#include "tests/IoErrorCheck.h"
#include "tests/TestFolder.h"
#include "tests/TestProcess.h"

namespace {

// What the old file is beyond its text is carried only where the new one lacks it. Wine
// keeps no creation time, ACL, stream or compression of its own on its disks, so this is
// the decision as a function of what the two files have; the calls that read and give
// them are the system's.
TEST(Identity, WhatIsCarriedIsWhatTheNewFileLacks) {
    using plat::AttributeRule;
    constexpr std::uint32_t A = FILE_ATTRIBUTE_ARCHIVE, R = FILE_ATTRIBUTE_READONLY, H = FILE_ATTRIBUTE_HIDDEN,
                            S = FILE_ATTRIBUTE_SYSTEM, C = FILE_ATTRIBUTE_COMPRESSED, N = FILE_ATTRIBUTE_NORMAL;
    const std::vector<unsigned char> acl1 = {1, 2, 3}, acl2 = {1, 2, 4};
    const struct {
        const char* name;
        plat::FileIdentity old, fresh;
        AttributeRule rule;
        std::optional<std::uint32_t> attributes;
        std::optional<std::uint64_t> creation;
        bool dacl;
        std::vector<std::wstring> streams;
        bool compress;
    } cases[] = {
        {"nothing to carry", {A, 5, acl1, {}}, {A, 5, acl1, {}}, AttributeRule::ArchiveAlone, {}, {}, false, {}, false},
        {"in place: archive alone, whatever it had",
         {R | H | S | A, 5, {}, {}},
         {A, 5, {}, {}},
         AttributeRule::ArchiveAlone,
         {},
         {},
         false,
         {},
         false},
        {"in place: archive where the new file has none",
         {H, 5, {}, {}},
         {N, 5, {}, {}},
         AttributeRule::ArchiveAlone,
         A,
         {},
         false,
         {},
         false},
        {"written over: what it had",
         {H | A, 5, {}, {}},
         {A, 5, {}, {}},
         AttributeRule::AsBefore,
         H | A,
         {},
         false,
         {},
         false},
        {"written over: none at all", {N, 5, {}, {}}, {A, 5, {}, {}}, AttributeRule::AsBefore, N, {}, false, {}, false},
        {"written over: never read-only",
         {R | H, 5, {}, {}},
         {A, 5, {}, {}},
         AttributeRule::AsBefore,
         H,
         {},
         false,
         {},
         false},
        {"the creation time", {A, 5, {}, {}}, {A, 9, {}, {}}, AttributeRule::ArchiveAlone, {}, 5, false, {}, false},
        {"no creation time known",
         {A, 0, {}, {}},
         {A, 9, {}, {}},
         AttributeRule::ArchiveAlone,
         {},
         {},
         false,
         {},
         false},
        {"another DACL", {A, 5, acl1, {}}, {A, 5, acl2, {}}, AttributeRule::ArchiveAlone, {}, {}, true, {}, false},
        {"no DACL read", {A, 5, {}, {}}, {A, 5, acl2, {}}, AttributeRule::ArchiveAlone, {}, {}, false, {}, false},
        {"the streams it lacks, names compared without case",
         {A, 5, {}, {L":a:$DATA", L":B:$DATA"}},
         {A, 5, {}, {L":b:$DATA"}},
         AttributeRule::ArchiveAlone,
         {},
         {},
         false,
         {L":a:$DATA"},
         false},
        {"compressed", {A | C, 5, {}, {}}, {A, 5, {}, {}}, AttributeRule::ArchiveAlone, {}, {}, false, {}, true},
        {"compressed already",
         {A | C, 5, {}, {}},
         {A | C, 5, {}, {}},
         AttributeRule::ArchiveAlone,
         {},
         {},
         false,
         {},
         false},
    };
    for (const auto& c : cases) {
        const plat::IdentityCarry carry = plat::WhatToCarry(c.old, c.fresh, c.rule);
        EXPECT_EQ(carry.attributes, c.attributes) << c.name;
        EXPECT_EQ(carry.creation, c.creation) << c.name;
        EXPECT_EQ(carry.dacl, c.dacl) << c.name;
        EXPECT_EQ(carry.streams, c.streams) << c.name;
        EXPECT_EQ(carry.compress, c.compress) << c.name;
        EXPECT_EQ(carry.Nothing(), !c.attributes && !c.creation && !c.dacl && c.streams.empty() && !c.compress)
            << c.name;
    }
}

// The line below a failure's message: its cause, naming the file (a folder by its path).
TEST(Causes, EachCodeSaysWhatItMeansForTheFile) {
    constexpr std::uint32_t kNone = INVALID_FILE_ATTRIBUTES;
    const struct {
        int code;
        const wchar_t* file;
        std::uint32_t attributes;
        const wchar_t* line;
    } cases[] = {
        {32, L"C:\\m\\a.txt", FILE_ATTRIBUTE_ARCHIVE, L"Файл открыт другой программой: a.txt."},
        {33, L"C:\\m\\a.txt", FILE_ATTRIBUTE_ARCHIVE, L"Файл открыт другой программой: a.txt."},
        {112, L"C:\\m\\vrnl.tmp", FILE_ATTRIBUTE_ARCHIVE, L"На диске нет места."},
        {39, L"C:\\m\\vrnl.tmp", FILE_ATTRIBUTE_ARCHIVE, L"На диске нет места."},
        {5, L"C:\\m\\a.vnl", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, L"Файл только для чтения: a.vnl."},
        {5, L"C:\\m\\a.txt", FILE_ATTRIBUTE_ARCHIVE, L"Нет доступа к файлу: a.txt."},
        {5, L"C:\\m", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, L"Запись в папку запрещена: C:\\m."},
        {5, L"C:\\m\\Varnel \u2014 исходные файлы 2026-12-17 10.42.05", kNone, L"Запись в папку запрещена: C:\\m."},
        {5, L"\\\\?\\C:\\m\\new.txt", kNone, L"Запись в папку запрещена: C:\\m."},
        {5, L"C:\\new.txt", kNone, L"Запись в папку запрещена: C:\\."},
        {2, L"C:\\m\\gone.txt", kNone, L"Файл не найден: gone.txt."},
        {3, L"C:\\m\\gone\\a.txt", kNone, L"Папка не найдена: C:\\m\\gone."},
        {21, L"A:\\a.txt", kNone, L"Диск не готов: a.txt."},
        {19, L"E:\\a.txt", FILE_ATTRIBUTE_ARCHIVE, L"Диск защищён от записи."},
        {233, L"«стандартный вывод»", kNone, L"Канал закрыт с другой стороны: «стандартный вывод»."},
        {232, L"«стандартный вывод»", kNone, L"Канал закрыт с другой стороны: «стандартный вывод»."},
        {109, L"«стандартный вывод»", kNone, L"Канал закрыт с другой стороны: «стандартный вывод»."},
        {87, L"C:\\m\\a.txt", FILE_ATTRIBUTE_ARCHIVE, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::Narrow(plat::CauseLine(c.code, c.file, c.attributes)), test::Narrow(c.line))
            << c.code << " " << test::Narrow(c.file);
}

TEST(Causes, TheCauseFollowsTheMessageAndTheFirstFileNamedIsTheOne) {
    plat::EInOutError e(112, L"C:\\m\\vrnl.tmp");
    e.About(L"C:\\m\\a.txt");
    e.AddDetail(L"C:\\m\\a.txt");
    e.AddDetail(L"Обработано файлов: 0 из 1");
    EXPECT_EQ(test::Narrow(plat::FailureText(e)),
              test::Narrow(L"I/O error 112.\nНа диске нет места.\nC:\\m\\a.txt\nОбработано файлов: 0 из 1"));
    EXPECT_STREQ(e.what(), "I/O error 112") << "what() stays the message";
    plat::EInOutError unnamed(87);
    EXPECT_EQ(plat::FailureText(unnamed), L"I/O error 87.") << "no file, no cause";
}

class SafeReplaceTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        ASSERT_TRUE(CreateDirectoryW(L"run", nullptr));
        test::WriteBytes(L"a.txt", "old\r\n");
        test::WriteBytes(L"run\\new.tmp", "#old\r\nold\r\n");
    }
    void TearDown() override {
        for (const wchar_t* name : {L"a.txt", L"a.vnl", L"run\\a.txt", L"run\\new.tmp"})
            SetFileAttributesW(name, FILE_ATTRIBUTE_NORMAL);
        test::FolderTest::TearDown();
    }
    // Replaces with the old text linked into the run's folder, as a run keeps it; what
    // is told before the attributes change is recorded with what the files held then.
    void Replace(const std::wstring& target, const std::wstring& keepAs, plat::AttributeRule rule) {
        plat::OldTextAt old;
        if (!keepAs.empty()) old.name = [this, keepAs] { return Dir() + keepAs; };
        old.beforeAttributes = [&](const std::wstring& name, std::uint32_t attributes) {
            told.push_back({name, attributes, test::ReadBytes(target), test::Exists(name)});
        };
        plat::ReplaceWithOldAt(Dir() + L"run\\new.tmp", Dir() + target, old, rule);
    }
    struct Told {
        std::wstring name;
        std::uint32_t attributes;
        std::string targetHeld;
        bool secondThere;
    };
    std::vector<Told> told;
};

constexpr std::uint32_t kUser = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

TEST_F(SafeReplaceTest, InPlaceTheOldTextIsKeptWithItsAttributesAndTheNewOneIsArchiveAlone) {
    ASSERT_TRUE(SetFileAttributesW(L"a.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    Replace(L"a.txt", L"run\\a.txt", plat::AttributeRule::ArchiveAlone);
    EXPECT_EQ(test::ReadBytes(L"a.txt"), "#old\r\nold\r\n");
    EXPECT_EQ(test::ReadBytes(L"run\\a.txt"), "old\r\n");
    EXPECT_EQ(GetFileAttributesW(L"a.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesW(L"run\\a.txt") & kUser,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(test::ListFiles(Dir() + L"run\\"), (std::vector<std::wstring>{L"a.txt"}));
    // Told once, before anything changed: the file still held its old text, and its
    // second name was not there yet.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].name, Dir() + L"run\\a.txt");
    EXPECT_EQ(told[0].attributes & kUser, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(told[0].targetHeld, "old\r\n");
    EXPECT_FALSE(told[0].secondThere);
}

TEST_F(SafeReplaceTest, AFileThatIsNotReadOnlyIsReplacedWithoutAWordToTheRecord) {
    Replace(L"a.txt", L"run\\a.txt", plat::AttributeRule::ArchiveAlone);
    EXPECT_EQ(test::ReadBytes(L"a.txt"), "#old\r\nold\r\n");
    EXPECT_EQ(test::ReadBytes(L"run\\a.txt"), "old\r\n");
    EXPECT_TRUE(told.empty());
}

TEST_F(SafeReplaceTest, AFileWrittenOverKeepsWhatItHadAndOneThatIsReadOnlyIsRefused) {
    test::WriteBytes(L"a.vnl", "translated\r\n");
    ASSERT_TRUE(SetFileAttributesW(L"a.vnl", FILE_ATTRIBUTE_HIDDEN));
    Replace(L"a.vnl", L"run\\a.vnl", plat::AttributeRule::AsBefore);
    EXPECT_EQ(test::ReadBytes(L"a.vnl"), "#old\r\nold\r\n");
    EXPECT_EQ(GetFileAttributesW(L"a.vnl") & kUser, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(test::ReadBytes(L"run\\a.vnl"), "translated\r\n");

    test::WriteBytes(L"run\\new.tmp", "new\r\n");
    ASSERT_TRUE(SetFileAttributesW(L"a.vnl", FILE_ATTRIBUTE_READONLY));
    const auto e = test::IoErrorOf([&] { Replace(L"a.vnl", L"run\\second.vnl", plat::AttributeRule::AsBefore); });
    ASSERT_TRUE(e) << "a read-only file was written over";
    EXPECT_EQ(e->ErrorCode, 5);
    EXPECT_EQ(test::Narrow(e->Cause()), test::Narrow(L"Файл только для чтения: a.vnl."));
    EXPECT_EQ(test::ReadBytes(L"a.vnl"), "#old\r\nold\r\n");
    EXPECT_EQ(GetFileAttributesW(L"a.vnl") & kUser, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(test::Exists(L"run\\second.vnl"));
    EXPECT_TRUE(told.empty());
}

// A file another program holds cannot be renamed over: after the last attempt the file
// has its old text and its attributes, it has no second name, and the failure says that
// the file is held. A holder that lets the file be deleted (as indexers open files) lets
// its second name be made and taken away again; one that does not (an editor) is met
// before anything changes.
TEST_F(SafeReplaceTest, AFileHeldForGoodIsLeftAsItWasWithoutASecondName) {
    const plat::ReplaceRetryPause pause = plat::SetReplaceRetryPause([](int) {});
    const struct {
        const char* name;
        DWORD share;
        std::size_t told;
    } cases[] = {
        {"a holder that lets it be deleted", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 1},
        {"a holder that does not", FILE_SHARE_READ | FILE_SHARE_WRITE, 0},
    };
    for (const auto& c : cases) {
        told.clear();
        ASSERT_TRUE(SetFileAttributesW(L"a.txt", FILE_ATTRIBUTE_READONLY));
        {
            test::HeldFile holder(Dir() + L"a.txt", GENERIC_READ, c.share);
            const auto e =
                test::IoErrorOf([&] { Replace(L"a.txt", L"run\\a.txt", plat::AttributeRule::ArchiveAlone); });
            ASSERT_TRUE(e) << c.name << ": replaced under its holder";
            EXPECT_TRUE(e->ErrorCode == ERROR_ACCESS_DENIED || e->ErrorCode == ERROR_SHARING_VIOLATION)
                << c.name << ": " << e->ErrorCode;
            EXPECT_EQ(test::Narrow(e->Cause()), test::Narrow(L"Файл открыт другой программой: a.txt.")) << c.name;
        }
        EXPECT_EQ(test::ReadBytes(L"a.txt"), "old\r\n") << c.name;
        EXPECT_EQ(GetFileAttributesW(L"a.txt") & kUser, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) << c.name;
        EXPECT_EQ(test::ListFiles(Dir() + L"run\\"), (std::vector<std::wstring>{L"new.tmp"})) << c.name;
        EXPECT_EQ(told.size(), c.told) << c.name;
    }
    plat::SetReplaceRetryPause(pause);
}

// A passing second name (a run that keeps nothing) goes once the new text is in place;
// one that is taken already is passed over, and what holds it is not touched.
TEST_F(SafeReplaceTest, APassingSecondNameGoesAndOneTakenIsPassedOver) {
    test::WriteBytes(L"run\\vrnl.tmp", "the user's own");
    int asked = 0;
    plat::OldTextAt old;
    old.name = [&] { return Dir() + (asked++ == 0 ? L"run\\vrnl.tmp" : L"run\\vrnl1.tmp"); };
    old.giveUp = true;
    plat::ReplaceWithOldAt(Dir() + L"run\\new.tmp", Dir() + L"a.txt", old, plat::AttributeRule::ArchiveAlone);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(test::ReadBytes(L"a.txt"), "#old\r\nold\r\n");
    EXPECT_EQ(test::ReadBytes(L"run\\vrnl.tmp"), "the user's own");
    EXPECT_EQ(test::ListFiles(Dir() + L"run\\"), (std::vector<std::wstring>{L"vrnl.tmp"}));
}

// A file of the user's that has another name (a hard link of theirs) gives up only the
// passing name of its old text: the other name still holds that text, whole.
TEST_F(SafeReplaceTest, AnOldTextGivenUpKeepsTheUsersOtherNameWhole) {
    ASSERT_TRUE(CreateHardLinkW(L"mirror.txt", L"a.txt", nullptr)) << GetLastError();
    plat::OldTextAt old;
    old.name = [this] { return Dir() + L"run\\vrnl.tmp"; };
    old.giveUp = true;
    plat::ReplaceWithOldAt(Dir() + L"run\\new.tmp", Dir() + L"a.txt", old, plat::AttributeRule::ArchiveAlone);
    EXPECT_EQ(test::ReadBytes(L"a.txt"), "#old\r\nold\r\n");
    EXPECT_EQ(test::ReadBytes(L"mirror.txt"), "old\r\n") << "the user's other name lost its text";
    EXPECT_TRUE(test::ListFiles(Dir() + L"run\\").empty());
}

TEST_F(SafeReplaceTest, WithoutASecondNameTheRenameGivesTheOldTextUp) {
    plat::ReplaceWithOldAt(Dir() + L"run\\new.tmp", Dir() + L"a.txt", {}, plat::AttributeRule::ArchiveAlone);
    EXPECT_EQ(test::ReadBytes(L"a.txt"), "#old\r\nold\r\n");
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"a.txt"}));
    EXPECT_TRUE(test::ListFiles(Dir() + L"run\\").empty());
}

// Where a volume has no hard links, the old text is copied under a spare name, flushed,
// and only then renamed to its second name. Every volume of Wine's here has links, so
// the copy is made here by itself.
TEST_F(SafeReplaceTest, WithoutHardLinksTheOldTextIsCopiedWholeAndThenNamed) {
    plat::CopyAway(Dir() + L"a.txt", Dir() + L"run\\vrnl.tmp", Dir() + L"run\\a.txt");
    EXPECT_EQ(test::ReadBytes(L"run\\a.txt"), "old\r\n");
    EXPECT_EQ(test::ListFiles(Dir() + L"run\\"), (std::vector<std::wstring>{L"a.txt", L"new.tmp"}));
    // A name that is taken is not written over, and the spare goes.
    test::WriteBytes(L"a.txt", "other\r\n");
    EXPECT_NE(
        test::IoErrorCode([&] { plat::CopyAway(Dir() + L"a.txt", Dir() + L"run\\vrnl.tmp", Dir() + L"run\\a.txt"); }),
        0);
    EXPECT_EQ(test::ReadBytes(L"run\\a.txt"), "old\r\n");
    EXPECT_EQ(test::ListFiles(Dir() + L"run\\"), (std::vector<std::wstring>{L"a.txt", L"new.tmp"}));
}

}  // namespace
