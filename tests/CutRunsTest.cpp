// A run's record, and a cut run finished by the next one: each state a cut can leave,
// made as a small folder, and what the next run makes of it. The user's own files and
// folders that look like ours are never touched.

#include <windows.h>

#include <functional>

#include "core/CutRuns.h"
#include "core/KeptFolders.h"
#include "core/RunRecord.h"
#include "tests/TestFolder.h"
#include "tests/Trash.h"

namespace {

TEST(RunRecord, WhatIsWrittenReadsBack) {
    vrnl::RunRecordEntries entries;
    entries.started = L"2026-12-17 10.42.05";
    entries.keep = false;
    entries.names = {{L"A (2).TXT", L"A.TXT"}, {L"отчёт (2).msg", L"Отчёт.msg"}};
    entries.attributes = {{L"a.txt", L"a.txt", 0x21}, {L"vrnl3.tmp", L"б.txt", 0x7}};
    const std::string bytes = vrnl::FormatRunRecord(entries);
    EXPECT_EQ(vrnl::ParseRunRecord(bytes), entries);
    EXPECT_TRUE(bytes.starts_with("Varnel: запись о запуске 1\r\nstarted=2026-12-17 10.42.05\r\nkeep=0\r\n"))
        << test::Printable(bytes);
    EXPECT_NE(bytes.find("\r\nattributes=vrnl3.tmp|б.txt|00000007\r\n"), std::string::npos) << test::Printable(bytes);
}

TEST(RunRecord, OnlyARecordOfOursIsReadAndOnlyItsWholeLines) {
    vrnl::RunRecordEntries entries;
    entries.started = L"2026-12-17 10.42.05";
    const std::string whole = vrnl::FormatRunRecord(entries);
    const std::string line = vrnl::FormatAttributesLine({L"a.txt", L"a.txt", 0x21});
    const struct {
        const char* name;
        std::string bytes;
        bool ours;
        std::size_t attributes;
    } cases[] = {
        {"a record", whole, true, 0},
        {"a line appended", whole + line, true, 1},
        {"a line cut while it was written", whole + line.substr(0, line.size() - 5), true, 0},
        {"a line without its CR LF", whole + line.substr(0, line.size() - 2), true, 0},
        {"attributes that are not hex", whole + "attributes=a.txt|a.txt|0000002G\r\n", true, 0},
        {"a line of a later version", whole + "later=1\r\n" + line, true, 1},
        {"empty", "", false, 0},
        {"another first line", "Varnel: something else 1\r\nkeep=1\r\n", false, 0},
        {"no word of keeping", "Varnel: запись о запуске 1\r\nstarted=x\r\n", false, 0},
        {"cut before its first line ended", "Varnel: запись о запус", false, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = vrnl::ParseRunRecord(c.bytes);
        EXPECT_EQ(parsed.has_value(), c.ours) << c.name;
        if (parsed) {
            EXPECT_EQ(parsed->attributes.size(), c.attributes) << c.name;
        }
    }
}

constexpr char kOld[] = "old\r\n";
constexpr char kNew[] = "#old\r\nold\r\n";
constexpr DWORD kUser = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class CutRunsTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        folder = Here() + L"\\" + vrnl::kKeptFolderPrefix + L"2026-12-17 10.42.05";
        work = Here() + L"\\" + vrnl::kWorkFolderPrefix + L"2026-12-17 10.42.05";
    }
    void TearDown() override {
        for (const std::wstring& f : test::ListFiles(Dir()))
            SetFileAttributesW((Dir() + f).c_str(), FILE_ATTRIBUTE_NORMAL);
        test::FolderTest::TearDown();
    }
    static vrnl::RunRecordEntries Record(bool keep = true, std::vector<vrnl::RunRecordEntries::Renamed> names = {},
                                         std::vector<vrnl::RunRecordEntries::Attributes> attributes = {}) {
        vrnl::RunRecordEntries entries;
        entries.keep = keep;
        entries.names = std::move(names);
        entries.attributes = std::move(attributes);
        return entries;
    }
    // The run's folder with its record, as the run wrote it before anything else.
    void MakeRunFolder(const std::wstring& path, vrnl::RunRecordEntries entries) {
        ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        entries.started = L"2026-12-17 10.42.05";
        test::WriteBytes(path + L"\\" + vrnl::kRunRecordName, vrnl::FormatRunRecord(entries));
    }
    std::wstring In(const std::wstring& f, const wchar_t* name) const { return f + L"\\" + name; }
    static void Link(const std::wstring& existing, const std::wstring& link) {
        ASSERT_TRUE(CreateHardLinkW(link.c_str(), existing.c_str(), nullptr)) << GetLastError();
    }
    std::vector<vrnl::CutRunEnd> Finish() { return vrnl::FinishCutRuns(Here(), nullptr); }
    // What went to the Recycle Bin from here: the files of the one folder recycled.
    std::vector<std::wstring> Recycled() const {
        const auto items = test::TrashedFrom(Here());
        if (items.size() != 1) return {L"(" + std::to_wstring(items.size()) + L" items recycled)"};
        return test::ListFiles(test::TrashFolder() + L"\\files\\" + items[0].name + L"\\");
    }
    std::wstring folder, work;
};

// Each state a cut of a run that keeps its old texts can leave, between the steps of a
// file's replace, and what is made of it: every file whole under its name, nothing of
// the run's left beside the files, and the old texts of files replaced in the Recycle
// Bin with the folder.
TEST_F(CutRunsTest, EachStateACutLeavesIsFinished) {
    const struct Case {
        const char* name;
        std::function<void()> make;          // a.txt holds kOld until this runs
        std::string after;                   // a.txt's bytes afterwards
        DWORD attributes;                    // a.txt's own
        std::vector<std::wstring> recycled;  // the folder's files, recycled ({}: the folder went away)
        DWORD keptAttributes;                // the kept a.txt's own, where it was recycled
        std::wstring message;
    } cases[] = {
        {"cut while composing: its temporary files",
         [this] {
             MakeRunFolder(folder, Record());
             test::WriteBytes(In(folder, L"vrnl.tmp"), "#ol");
             test::WriteBytes(In(folder, L"vrnl1.tmp"), kNew);
         },
         kOld,
         0,
         {},
         0,
         L"его временные файлы удалены."},
        {"cut after the link, before the rename",
         [this] {
             MakeRunFolder(folder, Record());
             test::WriteBytes(In(folder, L"vrnl.tmp"), kNew);
             Link(Dir() + L"a.txt", In(folder, L"a.txt"));
         },
         kOld,
         0,
         {},
         0,
         L"его временные файлы удалены."},
        {"cut after the rename",
         [this] {
             MakeRunFolder(folder, Record());
             test::WriteBytes(In(folder, L"a.txt"), kOld);
             test::WriteBytes(Dir() + L"a.txt", kNew);
         },
         kNew,
         0,
         {L"a.txt"},
         0,
         L"прежние тексты файлов (1) помещены в Корзину."},
        {"where the volume has no links: cut after the copy, before the rename",
         [this] {
             MakeRunFolder(folder, Record());
             test::WriteBytes(In(folder, L"a.txt"), kOld);
             test::WriteBytes(In(folder, L"vrnl.tmp"), kNew);
         },
         kOld,
         0,
         {},
         0,
         L"его временные файлы удалены."},
        {"a read-only file, cut once the record was told, before read-only came off",
         [this] {
             MakeRunFolder(folder, Record(true, {}, {{L"a.txt", L"a.txt", FILE_ATTRIBUTE_READONLY}}));
             SetFileAttributesW((Dir() + L"a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
         },
         kOld,
         FILE_ATTRIBUTE_READONLY,
         {},
         0,
         L"его временные файлы удалены."},
        {"a read-only file, cut after read-only came off and the link",
         [this] {
             MakeRunFolder(folder,
                           Record(true, {}, {{L"a.txt", L"a.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}));
             SetFileAttributesW((Dir() + L"a.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
             Link(Dir() + L"a.txt", In(folder, L"a.txt"));
         },
         kOld,
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
         {},
         0,
         L"его временные файлы удалены."},
        {"a read-only file, cut after the rename, before its kept text got read-only back",
         [this] {
             MakeRunFolder(folder, Record(true, {}, {{L"a.txt", L"a.txt", FILE_ATTRIBUTE_READONLY}}));
             test::WriteBytes(In(folder, L"a.txt"), kOld);
             test::WriteBytes(Dir() + L"a.txt", kNew);
         },
         kNew,
         0,
         {L"a.txt"},
         FILE_ATTRIBUTE_READONLY,
         L"прежние тексты файлов (1) помещены в Корзину."},
        {"a name left empty (a replace of two renames, cut between them)",
         [this] {
             MakeRunFolder(folder, Record());
             MoveFileW((Dir() + L"a.txt").c_str(), In(folder, L"a.txt").c_str());
             test::WriteBytes(In(folder, L"vrnl.tmp"), kNew);
         },
         kOld,
         0,
         {},
         0,
         L"его временные файлы удалены. Файлов, получивших прежний текст обратно: 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(L"a.txt", kOld);
        test::WriteBytes(L"b.txt", kNew);
        c.make();
        const auto ends = Finish();
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(
            test::Narrow(vrnl::CutRunMessage(ends[0])),
            test::Narrow(L"Прерванный запуск от 2026-12-17 10.42.05 в папке " + Here() + L" завершён: " + c.message));
        EXPECT_EQ(test::ReadBytes(L"a.txt"), c.after);
        EXPECT_EQ(GetFileAttributesW(L"a.txt") & kUser, c.attributes);
        EXPECT_EQ(test::ReadBytes(L"b.txt"), kNew) << "a file the run had not come to";
        EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
        EXPECT_FALSE(test::Exists(folder)) << "the run's folder stayed";
        if (c.recycled.empty()) {
            EXPECT_TRUE(test::TrashedFrom(Here()).empty());
        } else {
            EXPECT_EQ(Recycled(), c.recycled);
            const auto items = test::TrashedFrom(Here());
            const std::wstring kept = test::TrashFolder() + L"\\files\\" + items[0].name + L"\\a.txt";
            EXPECT_EQ(test::ReadBytes(kept), kOld);
            EXPECT_EQ(GetFileAttributesW(kept.c_str()) & kUser, c.keptAttributes);
            SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
            test::RemoveTree(test::TrashFolder() + L"\\files\\" + items[0].name + L"\\");
            DeleteFileW((test::TrashFolder() + L"\\info\\" + items[0].name + L".trashinfo").c_str());
        }
        SetFileAttributesW(L"a.txt", FILE_ATTRIBUTE_NORMAL);
    }
}

// A kept text whose name is not its file's ("vrnl (2).tmp" for the user's vrnl.tmp, as
// KeptNames gives it) goes back to the file's own name; the folder's own temporary files
// go, never the user's files of that name beside it.
TEST_F(CutRunsTest, AKeptTextUnderAnotherNameGoesBackToItsOwn) {
    test::WriteBytes(L"vrnl1.tmp", "the user's own");
    MakeRunFolder(folder, Record(true, {{L"vrnl (2).tmp", L"vrnl.tmp"}}));
    test::WriteBytes(In(folder, L"vrnl (2).tmp"), kOld);
    test::WriteBytes(In(folder, L"vrnl1.tmp"), kNew);
    const auto ends = Finish();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].restored, 1u);
    EXPECT_EQ(test::ReadBytes(L"vrnl.tmp"), kOld);
    EXPECT_EQ(test::ReadBytes(L"vrnl1.tmp"), "the user's own");
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"vrnl.tmp", L"vrnl1.tmp"}));
    EXPECT_FALSE(test::Exists(folder));
}

// A run that keeps nothing: its work folder holds its temporary files and, for a moment,
// the old text of the file in hand under a passing name. It all goes, and so does the
// folder, whatever the moment.
TEST_F(CutRunsTest, ARunThatKeepsNothingLeavesNothing) {
    const struct {
        const char* name;
        bool replaced;
    } cases[] = {{"cut before the rename", false}, {"cut after the rename", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(L"a.txt", kOld);
        MakeRunFolder(work, Record(false));
        test::WriteBytes(In(work, L"vrnl.tmp"), "#o");
        if (c.replaced) {
            test::WriteBytes(In(work, L"vrnl1.tmp"), kOld);
            test::WriteBytes(L"a.txt", kNew);
        } else {
            Link(Dir() + L"a.txt", In(work, L"vrnl1.tmp"));
        }
        const auto ends = Finish();
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_FALSE(ends[0].keep);
        EXPECT_EQ(test::Narrow(vrnl::CutRunMessage(ends[0])),
                  test::Narrow(L"Прерванный запуск от 2026-12-17 10.42.05 в папке " + Here() +
                               L" завершён: его временные файлы удалены."));
        EXPECT_EQ(test::ReadBytes(L"a.txt"), c.replaced ? kNew : kOld);
        EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"a.txt"}));
        EXPECT_FALSE(test::Exists(work));
        EXPECT_TRUE(test::TrashedFrom(Here()).empty());
    }
}

// Where the drive has no Recycle Bin, the folder stays beside the files, and the line
// says where.
TEST_F(CutRunsTest, WithoutARecycleBinTheFolderStaysAndIsNamed) {
    test::WriteBytes(L"a.txt", kNew);
    MakeRunFolder(folder, Record());
    test::WriteBytes(In(folder, L"a.txt"), kOld);
    std::vector<vrnl::CutRunEnd> ends;
    {
        test::NoRecycleBin none;
        ends = Finish();
    }
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(test::Narrow(vrnl::CutRunMessage(ends[0])),
              test::Narrow(L"Прерванный запуск от 2026-12-17 10.42.05 в папке " + Here() +
                           L" завершён: прежние тексты файлов (1) остались в папке " + folder + L"."));
    EXPECT_EQ(test::ListFiles(folder + L"\\"), (std::vector<std::wstring>{L"a.txt"})) << "the record went";
    EXPECT_TRUE(Finish().empty()) << "a folder without its record is the user's now";
}

// What looks like ours and is not: a folder of our name without a record, one whose
// record is not ours, and one whose run is still going (it holds its record). Nothing
// in them is touched, and nothing is said.
TEST_F(CutRunsTest, WhatIsNotACutRunOfOursIsNeverTouched) {
    test::WriteBytes(L"a.txt", kOld);
    const std::wstring bare = folder, alien = work, going = Here() + L"\\" + vrnl::kKeptFolderPrefix + L"going";
    ASSERT_TRUE(CreateDirectoryW(bare.c_str(), nullptr));
    test::WriteBytes(In(bare, L"vrnl.tmp"), "mine");
    test::WriteBytes(In(bare, L"a.txt"), "mine too");
    ASSERT_TRUE(CreateDirectoryW(alien.c_str(), nullptr));
    test::WriteBytes(In(alien, L"vrnl.run"), "a run of something else\r\nkeep=1\r\n");
    test::WriteBytes(In(alien, L"vrnl.tmp"), "mine");
    ASSERT_TRUE(CreateDirectoryW(going.c_str(), nullptr));
    {
        const vrnl::RunRecord record(going, Record());
        test::WriteBytes(In(going, L"vrnl.tmp"), kNew);
        EXPECT_TRUE(Finish().empty());
        EXPECT_EQ(test::ReadBytes(In(going, L"vrnl.tmp")), kNew) << "a run that goes on lost its temporary file";
    }
    EXPECT_EQ(test::ReadBytes(In(bare, L"vrnl.tmp")), "mine");
    EXPECT_EQ(test::ReadBytes(In(bare, L"a.txt")), "mine too");
    EXPECT_EQ(test::ReadBytes(In(alien, L"vrnl.tmp")), "mine");
    EXPECT_EQ(test::ReadBytes(In(alien, L"vrnl.run")), "a run of something else\r\nkeep=1\r\n");
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kOld);
    // Once that run has let go of its record (it was cut), its folder is finished.
    const auto ends = Finish();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].folder, going);
    EXPECT_FALSE(test::Exists(going));
    EXPECT_TRUE(test::Exists(In(bare, L"vrnl.tmp")));
}

}  // namespace
