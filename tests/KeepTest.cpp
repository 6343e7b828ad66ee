// A run keeps what it replaces: the old texts go to a folder of the run beside the
// files, which goes to the Recycle Bin when the run ends (the session's XDG trash under
// Wine), or stays where it is when there is no Recycle Bin.

#include <windows.h>

#include "core/KeptFolders.h"
#include "core/RunPlan.h"
#include "core/Options.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "platform/io/RecycleBin.h"
#include "tests/IoErrorCheck.h"
#include "tests/RunAndWait.h"
#include "tests/TestFolder.h"
#include "tests/Trash.h"

namespace {

class Entries : public vrnl::FileEntries {
public:
    explicit Entries(std::vector<std::wstring> selected) : names_(std::move(selected)) {}
    int Count() const override { return static_cast<int>(names_.size()); }
    bool Selected(int) const override { return true; }
    std::wstring Item(int i) const override { return names_[i]; }

private:
    std::vector<std::wstring> names_;
};

const std::string kOld = "x\r\n";
const std::string kNew = "#x\r\nx\r\n";

class KeepTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        vrnl::SetDefaultOptions();
        vrnl::Options.ConfirmRun = 0;
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) test::WriteBytes(name, kOld);
    }
    // Runs over `names` as the run button does, here and now; the folder where the old
    // texts stay, or "" when they went to the Recycle Bin.
    static std::wstring Run(std::vector<std::wstring> names) {
        const auto end = test::RunSelected(Entries(std::move(names)), [](const std::wstring&) { return true; });
        return end && !end->stay.empty() ? end->stay.front() : L"";
    }
    // The folders in the test's folder.
    std::vector<std::wstring> Folders() const {
        std::vector<std::wstring> found;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((Dir() + L"*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return found;
        do {
            const std::wstring n = fd.cFileName;
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && n != L"." && n != L"..") found.push_back(n);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return found;
    }
    // The one thing the Recycle Bin holds from this test's folder: the run's folder of
    // old texts, with the files in it and where it was.
    struct Recycled {
        std::wstring from;
        std::vector<std::wstring> files;
        std::wstring path;  // in the trash
    };
    ::testing::AssertionResult OneRecycled(Recycled& r) const {
        const auto items = test::TrashedFrom(Here());
        if (items.size() != 1) return ::testing::AssertionFailure() << items.size() << " items recycled from the folder";
        r.from = items[0].fromPath;
        r.path = test::TrashFolder() + L"\\files\\" + items[0].name;
        r.files = test::ListFiles(r.path + L"\\");
        return ::testing::AssertionSuccess();
    }
};

TEST(KeepFolder, TheFolderIsNamedForTheMomentTheRunStarted) {
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 12, t.wDay = 7, t.wHour = 9, t.wMinute = 2, t.wSecond = 5;
    EXPECT_EQ(vrnl::KeptFolderName(t), L"Varnel \u2014 исходные файлы 2026-12-07 09.02.05");
}

TEST_F(KeepTest, ASecondRunInTheSameSecondAndNamesDifferingInCaseGetPlacesOfTheirOwn) {
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 12, t.wDay = 17, t.wHour = 10, t.wMinute = 42, t.wSecond = 5;
    vrnl::KeptNames names;
    // A folder of a case-sensitive system can hold both; the run's temporary files take
    // their names in the folder.
    const std::vector<std::pair<std::wstring, std::wstring>> given = {
        {L"a.txt", L"a.txt"},      {L"A.TXT", L"A (2).TXT"},        {L"noext", L"noext"},
        {L"NoExt", L"NoExt (2)"},  {L"vrnl.tmp", L"vrnl (2).tmp"},  {L"VRNL12.TMP", L"VRNL12 (2).TMP"},
        {L"vrnl01.tmp", L"vrnl01.tmp"}, {L"vrnl.tmp.txt", L"vrnl.tmp.txt"}};
    for (const auto& [file, place] : given) EXPECT_EQ(names.For(Here() + L"\\" + file), place) << test::Narrow(file);
    EXPECT_EQ(names.For(Here() + L"\\sub\\a.txt"), L"a.txt") << "a folder of its own";
    vrnl::KeptFolders first(t), second(t);
    const std::wstring folder = Here() + L"\\Varnel \u2014 исходные файлы 2026-12-17 10.42.05";
    EXPECT_EQ(first.PlaceIn(Here(), L"a.txt"), folder + L"\\a.txt");
    EXPECT_EQ(second.PlaceIn(Dir(), L"a.txt"), folder + L" (2)\\a.txt") << "the same folder, named with its separator";
    EXPECT_EQ(first.PlaceIn(Dir(), L"A (2).TXT"), folder + L"\\A (2).TXT");
    vrnl::KeptFolders unused(t);
    EXPECT_TRUE(unused.PutAway(nullptr).empty());
    EXPECT_TRUE(first.PutAway(nullptr).empty()) << "empty, so gone";
    EXPECT_TRUE(second.PutAway(nullptr).empty());
    EXPECT_TRUE(Folders().empty());
}

TEST_F(KeepTest, InPlaceTheOldTextsGoToTheRecycleBinInTheRunsFolder) {
    ASSERT_TRUE(SetFileAttributesW(L"c.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(Run({L"a.txt", L"c.txt"}), L"");
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kNew);
    EXPECT_EQ(test::ReadBytes(L"c.txt"), kNew);
    EXPECT_TRUE(Folders().empty()) << "the folder went to the Recycle Bin";
    Recycled r;
    ASSERT_TRUE(OneRecycled(r));
    EXPECT_TRUE(r.from.starts_with(Here() + L"\\Varnel \u2014 исходные файлы ")) << test::Narrow(r.from);
    EXPECT_EQ(r.files, (std::vector<std::wstring>{L"a.txt", L"c.txt"}));
    EXPECT_EQ(test::ReadBytes(r.path + L"\\a.txt"), kOld);
    EXPECT_EQ(test::ReadBytes(r.path + L"\\c.txt"), kOld);
    // The rewritten file is archive alone; the kept one has the attributes it had.
    EXPECT_EQ(GetFileAttributesW(L"c.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesW((r.path + L"\\c.txt").c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    SetFileAttributesW((r.path + L"\\c.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(KeepTest, ToASiblingOnlyASiblingThatWasThereIsKept) {
    test::WriteBytes(L"a.vnl", "my translation\r\n");
    vrnl::Options.ToSource = 0;
    EXPECT_EQ(Run({L"a.txt", L"c.txt"}), L"");
    EXPECT_EQ(test::ReadBytes(L"a.vnl"), kNew);
    EXPECT_EQ(test::ReadBytes(L"c.vnl"), kNew);
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kOld);
    Recycled r;
    ASSERT_TRUE(OneRecycled(r));
    EXPECT_EQ(r.files, (std::vector<std::wstring>{L"a.vnl"}));
    EXPECT_EQ(test::ReadBytes(r.path + L"\\a.vnl"), "my translation\r\n");
}

TEST_F(KeepTest, ARunThatReplacesNothingMakesNoFolder) {
    vrnl::Options.ToSource = 0;
    EXPECT_EQ(Run({L"a.txt", L"c.txt"}), L"");
    EXPECT_EQ(test::ReadBytes(L"c.vnl"), kNew);
    EXPECT_TRUE(Folders().empty());
    EXPECT_TRUE(test::TrashedFrom(Here()).empty());
}

// The first failure ends the run: what was done before it is kept, and put away.
TEST_F(KeepTest, AnErrorInTheMiddleOfABatchPutsAwayWhatWasDone) {
    EXPECT_EQ(test::IoErrorCode([&] { Run({L"a.txt", L"gone.txt", L"c.txt"}); }), 2);
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kNew);
    EXPECT_EQ(test::ReadBytes(L"c.txt"), kOld);
    Recycled r;
    ASSERT_TRUE(OneRecycled(r));
    EXPECT_EQ(r.files, (std::vector<std::wstring>{L"a.txt"}));
    EXPECT_EQ(test::ReadBytes(r.path + L"\\a.txt"), kOld);
    EXPECT_TRUE(Folders().empty());
}

TEST_F(KeepTest, WithoutARecycleBinTheFolderStaysBesideTheFiles) {
    std::wstring kept;
    {
        test::NoRecycleBin none;
        kept = Run({L"a.txt", L"b.txt"});
    }
    ASSERT_FALSE(kept.empty()) << "said to be in the Recycle Bin";
    EXPECT_EQ(plat::ExtractFilePath(kept), Dir());
    EXPECT_EQ(Folders(), (std::vector<std::wstring>{plat::ExtractFileName(kept)}));
    EXPECT_EQ(test::ListFiles(kept + L"\\"), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
    EXPECT_EQ(test::ReadBytes(kept + L"\\a.txt"), kOld);
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kNew);
    EXPECT_TRUE(test::TrashedFrom(Here()).empty());
    EXPECT_NE(vrnl::KeptMessage(kept).find(kept), std::wstring::npos) << "the message names the folder";
}

// A folder whose name ends in a dot is not given to the shell, which would trim the dot
// and recycle the folder without it: it stays where it is, and so does the other one.
// (Wine's shell does not trim, so what is tested is the refusal.)
TEST_F(KeepTest, AFolderNamedWithADotAtItsEndIsNotRecycled) {
    const std::wstring dotted = Dir() + L"msgs.", plain = Dir() + L"msgs";
    const std::wstring inDotted = L"\\\\?\\" + dotted + L"\\x.txt";
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + dotted).c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(CreateDirectoryW(plain.c_str(), nullptr));
    test::WriteBytes(inDotted, kOld);
    test::WriteBytes(plain + L"\\y.txt", kOld);
    EXPECT_FALSE(plat::SendToRecycleBin(dotted, nullptr));
    EXPECT_EQ(test::ReadBytes(inDotted), kOld);
    EXPECT_EQ(test::ReadBytes(plain + L"\\y.txt"), kOld);
    EXPECT_TRUE(test::TrashedFrom(Here()).empty());
    // The plain one beside it still goes.
    EXPECT_TRUE(plat::SendToRecycleBin(plain, nullptr));
    EXPECT_FALSE(test::Exists(plain + L"\\"));
    EXPECT_EQ(test::ReadBytes(inDotted), kOld);
    DeleteFileW(inDotted.c_str());
    RemoveDirectoryW((L"\\\\?\\" + dotted).c_str());
}

// A read-only sibling is not written over: the run stops at it, and its new text, made
// ahead and given what the sibling had, goes with the run's folder.
TEST_F(KeepTest, AReadOnlySiblingStopsTheRunAndLeavesNothingOfIt) {
    test::WriteBytes(L"a.vnl", "my translation\r\n");
    ASSERT_TRUE(SetFileAttributesW(L"a.vnl", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    vrnl::Options.ToSource = 0;
    EXPECT_EQ(test::IoErrorCode([&] { Run({L"a.txt", L"b.txt"}); }), ERROR_ACCESS_DENIED);
    SetFileAttributesW(L"a.vnl", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(test::ReadBytes(L"a.vnl"), "my translation\r\n");
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"a.txt", L"a.vnl", L"b.txt", L"c.txt"}));
    EXPECT_TRUE(Folders().empty());
    EXPECT_TRUE(test::TrashedFrom(Here()).empty());
}

// Stopped at the first file (the folder already holds its temporary file), or failing
// there: nothing was replaced, and no folder is left, beside the files or recycled.
TEST_F(KeepTest, ARunThatFailsAtItsFirstFileLeavesNoFolder) {
    // Refused once it has been read and its result written: a Ctrl+Z with more after it.
    test::WriteBytes(L"z.txt", "x\r\n\x1Alost\r\n");
    EXPECT_THROW(Run({L"z.txt", L"a.txt"}), plat::Exception);
    EXPECT_EQ(test::ReadBytes(L"z.txt"), "x\r\n\x1Alost\r\n");
    EXPECT_TRUE(Folders().empty());
    EXPECT_TRUE(test::TrashedFrom(Here()).empty());
}

// Files of the user's named as the run's temporary files are: each keeps its own text,
// and its old one is kept under its own name, beside the temporary files of the run.
TEST_F(KeepTest, FilesNamedAsTheRunsTemporaryFilesKeepTheirTexts) {
    const std::vector<std::wstring> names = {L"vrnl.tmp", L"vrnl1.tmp", L"vrnl2.tmp", L"a.txt"};
    for (std::size_t i = 0; i < names.size(); ++i) test::WriteBytes(names[i], std::to_string(i) + "\r\n");
    EXPECT_EQ(Run(names), L"");
    Recycled r;
    ASSERT_TRUE(OneRecycled(r));
    EXPECT_EQ(r.files.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string old = std::to_string(i) + "\r\n";
        EXPECT_EQ(test::ReadBytes(names[i]), "#" + old + old) << test::Narrow(names[i]);
        // Under its own name or, where a temporary file had it, under "name (2).tmp".
        const std::wstring& n = names[i];
        const std::wstring other = n.substr(0, n.size() - 4) + L" (2)" + n.substr(n.size() - 4);
        const std::wstring kept = test::Exists(r.path + L"\\" + n) ? n : other;
        EXPECT_EQ(test::ReadBytes(r.path + L"\\" + kept), old) << test::Narrow(n);
    }
}

// The run's folder adds its name to every path: a folder whose path is long already
// still has its files rewritten, and their old texts kept.
TEST_F(KeepTest, FilesInADeepFolderAreRewrittenAndKept) {
    std::wstring deep = Here();
    while (deep.size() < 215) {
        deep += L"\\" + std::wstring(20, L'd');
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << GetLastError();
    }
    ASSERT_TRUE(SetCurrentDirectoryW(deep.c_str()));
    test::WriteBytes(L"long name of a message file.txt", kOld);
    const std::wstring stays = Run({L"long name of a message file.txt"});
    EXPECT_EQ(test::ReadBytes(L"long name of a message file.txt"), kNew);
    // In the Recycle Bin, or, where a name that long cannot go there, beside the file.
    if (!stays.empty()) {
        EXPECT_EQ(test::ReadBytes(plat::SystemName(stays + L"\\long name of a message file.txt")), kOld);
    } else {
        EXPECT_EQ(test::TrashedFrom(deep).size(), 1u);
    }
    SetCurrentDirectoryW(Dir().c_str());
}

// A run told to keep nothing (a tree under version control) gives the old texts up:
// no folder is made, nothing goes to the Recycle Bin, and no temporary file stays.
TEST_F(KeepTest, ARunThatKeepsNothingMakesNoFolder) {
    test::WriteBytes(L"a.vnl", "my translation\r\n");
    for (const int toSource : {1, 0}) {
        vrnl::Options.ToSource = static_cast<vrnl::Flag>(toSource);
        vrnl::RunPlan plan = vrnl::PlanRun({{0, L"a.txt", L"a.txt"}, {1, L"b.txt", L"b.txt"}}, vrnl::Options, false);
        EXPECT_TRUE(test::RunAndWait(std::move(plan)).stay.empty());
    }
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kNew);
    EXPECT_EQ(test::ReadBytes(L"a.vnl"), "#x\r\n" + kNew) << "a.txt doubled once more, written over a.vnl, its old text given up";
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"a.txt", L"a.vnl", L"b.txt", L"b.vnl", L"c.txt"}));
    EXPECT_TRUE(Folders().empty());
    EXPECT_TRUE(test::TrashedFrom(Here()).empty());
}

}  // namespace
