// Files and folders named to the program, on its command line or dropped on its window:
// the browser opens their folder with exactly those files selected, and says what it
// left out.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "core/Options.h"
#include "platform/win/Application.h"
#include "settings/Settings.h"
#include "tests/ProgramFixture.h"
#include "tests/TestProcess.h"
#include "ui/NamedFiles.h"
#include "ui/Unit1.h"

using vrnl::Form1;

namespace {

const std::string kText = "a\r\n";

class NamedTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        test::ProgramFixture::SetUp();
        CreateDirectoryW(L"msg", nullptr);
        CreateDirectoryW(L"other", nullptr);
        for (const wchar_t* n : {L"msg\\a.txt", L"msg\\b.txt", L"msg\\c.msg", L"msg\\d.ini", L"other\\e.txt"})
            test::WriteBytes(n, kText);
    }
    std::vector<std::wstring> Selected() const {
        std::vector<std::wstring> names;
        for (int i = 0; i < Form1->FileListBox1->Count(); ++i)
            if (Form1->FileListBox1->Selected(i)) names.push_back(Form1->FileListBox1->ItemText(i));
        return names;
    }
    // A drop as the shell makes it: a DROPFILES block with the names, wide, behind it.
    static HGLOBAL Drop(const std::vector<std::wstring>& names) {
        std::wstring list;
        for (const std::wstring& n : names) list += n + L'\0';
        list += L'\0';
        const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GHND, bytes);
        auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        return memory;
    }
    std::wstring Msg() const { return Here() + L"\\msg"; }
};

TEST_F(NamedTest, WhatIsNamedOpensTheFolderOfTheFirstFile) {
    const std::wstring msg = Msg(), other = Here() + L"\\other";
    const struct {
        const char* what;
        std::vector<std::wstring> names;
        std::wstring folder;
        std::vector<std::wstring> files, missing, elsewhere;
    } cases[] = {
        {"two files of one folder", {msg + L"\\b.txt", msg + L"\\a.txt"}, msg, {L"b.txt", L"a.txt"}, {}, {}},
        {"a folder alone, with its backslash", {msg + L"\\"}, msg, {}, {}, {}},
        {"a folder, then a file of another", {other, msg + L"\\a.txt"}, msg, {L"a.txt"}, {}, {other}},
        {"files of two folders", {msg + L"\\a.txt", other + L"\\e.txt"}, msg, {L"a.txt"}, {}, {other + L"\\e.txt"}},
        {"a name of nothing", {msg + L"\\gone.txt", msg + L"\\c.msg"}, msg, {L"c.msg"}, {msg + L"\\gone.txt"}, {}},
        {"a name relative to the current folder", {L"msg\\c.msg"}, msg, {L"c.msg"}, {}, {}},
        {"nothing that exists", {L"Z:\\no\\such\\file.txt"}, L"", {}, {L"Z:\\no\\such\\file.txt"}, {}},
        // Linux tools make such names: the system would trim the dot, and name "a".
        {"a name ending in a dot", {msg + L"\\a."}, msg, {L"a."}, {}, {}},
    };
    test::WriteBytes(L"\\\\?\\" + msg + L"\\a.", kText);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const vrnl::NamedFiles named = vrnl::SortNamed(c.names);
        EXPECT_EQ(named.folder, c.folder);
        EXPECT_EQ(named.files, c.files);
        EXPECT_EQ(named.missing, c.missing);
        EXPECT_EQ(named.elsewhere, c.elsewhere);
    }
}

TEST_F(NamedTest, TheCommandLineOpensTheFolderWithExactlyTheNamedFilesSelected) {
    // The last folder is somewhere else: the command line goes before it.
    test::WriteBytes(settings, "1\r\n1\r\n1\r\n1\r\n1\r\nvnl\r\n" + test::Narrow(Here() + L"\\other") + "\r\n");
    test::BoxWatcher watcher(test::Answer::Enter);
    Start({Msg() + L"\\c.msg", Msg() + L"\\A.TXT"});
    EXPECT_EQ(Form1->FileListBox1->Directory(), Msg());
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), Msg());
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{L"a.txt", L"c.msg"}));
    test::Pump();
    EXPECT_EQ(watcher.boxes, 0) << "nothing was left out";
    EXPECT_FALSE(Form1->Running()) << "nothing runs before the button is pressed";
    EXPECT_EQ(test::ReadBytes(Msg() + L"\\c.msg"), kText) << "nothing was doubled";
}

TEST_F(NamedTest, AFileTheMaskWouldHideShowsEveryFile) {
    Start({Msg() + L"\\d.ini"});
    EXPECT_EQ(Form1->FilterComboBox1->Mask(), L"*.*");
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{L"d.ini"}));
}

TEST_F(NamedTest, WhatWasLeftOutIsToldOnceTheWindowIsShown) {
    test::BoxWatcher watcher(test::Answer::Enter);
    bool windowShown = false;
    watcher.onFirst = [&] { windowShown = IsWindowVisible(Form1->Handle()) != 0; };
    Start({Msg() + L"\\a.txt", Msg() + L"\\gone.txt", Here() + L"\\other\\e.txt"});
    ASSERT_TRUE(test::WaitUntil([&] { return watcher.boxes > 0; }));
    EXPECT_TRUE(windowShown) << "the box came before the window";
    EXPECT_EQ(watcher.seen.owner, Form1->Handle());
    EXPECT_EQ(watcher.seen.texts,
              (std::vector<std::wstring>{L"Открыта папка " + Msg() + L". Не открыто:\n" + Msg() +
                                         L"\\gone.txt (нет такого файла или папки)\n" + Here() +
                                         L"\\other\\e.txt (в другой папке)"}));
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{L"a.txt"}));
}

// Dropped on the window, files do what the command line's do; during a run a drop is
// refused.
TEST_F(NamedTest, ADropOpensItsFolderAndIsRefusedDuringARun) {
    // The run, when it comes, held at its first file.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> holding{false};
    vrnl::RunJob::Hooks hold;
    hold.fill = [&](std::size_t, std::uint64_t, const vrnl::StopSignal&) {
        holding = true;
        WaitForSingleObject(release, 20000);
    };
    Start({}, hold);
    SendMessageW(Form1->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(Drop({Msg() + L"\\b.txt"})), 0);
    EXPECT_EQ(Form1->FileListBox1->Directory(), Msg());
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{L"b.txt"}));
    EXPECT_TRUE(GetWindowLongW(Form1->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

    vrnl::Options.ConfirmRun = 0;
    SendMessageW(Form1->BitBtn1->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return holding.load(); }, 20000));
    EXPECT_FALSE(GetWindowLongW(Form1->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) << "drops are taken during a run";
    SendMessageW(Form1->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(Drop({Here() + L"\\other\\e.txt"})), 0);
    EXPECT_EQ(Form1->FileListBox1->Directory(), Msg()) << "the drop moved the browser during a run";
    SetEvent(release);
    ASSERT_TRUE(test::WaitUntil([] { return !Form1->Running(); }, 20000));
    CloseHandle(release);
    EXPECT_TRUE(GetWindowLongW(Form1->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) << "drops taken again after the run";
    EXPECT_EQ(test::ReadBytes(Msg() + L"\\b.txt"), "#a\r\na\r\n");
}

// ---- Where the options are kept ---------------------------------------------------------

TEST_F(NamedTest, TheOptionsFollowTheUserWhereTheProgramsFolderCannotBeWritten) {
    CreateDirectoryW(L"program", nullptr);
    CreateDirectoryW(L"user", nullptr);
    const std::wstring program = Here() + L"\\program", user = Here() + L"\\user\\Varnel";
    // A folder that can be written: beside the program, as ever.
    vrnl::SettingsFiles files = vrnl::FindSettingsFiles(program, user);
    EXPECT_EQ(files.read, program + L"\\vrnl.dat");
    EXPECT_EQ(files.write, program + L"\\vrnl.dat");
    EXPECT_TRUE(test::ListFiles(program + L"\\").empty()) << "the probe of the folder is removed";
    // One that cannot (here a folder that is not there stands in for it: as root, under
    // Wine, every folder can be written; the end-to-end test runs as another user).
    const std::wstring locked = Here() + L"\\locked";
    files = vrnl::FindSettingsFiles(locked, user);
    EXPECT_EQ(files.write, user + L"\\vrnl.dat");
    EXPECT_EQ(files.read, locked + L"\\vrnl.dat") << "none of the user's yet: the one beside the program";
    vrnl::Options.ConfirmRun = 0;
    vrnl::SaveSettingsChecked(files.write, Here(), vrnl::Options);
    EXPECT_TRUE(test::Exists(user + L"\\vrnl.dat")) << "its folder is made when first needed";
    files = vrnl::FindSettingsFiles(locked, user);
    EXPECT_EQ(files.read, user + L"\\vrnl.dat") << "saved there, so read from there";
    EXPECT_FALSE(vrnl::CanWriteIn(locked));
    EXPECT_TRUE(vrnl::CanWriteIn(program));
    // A folder that can be written again (the program moved out of Program Files): the
    // user's file until there is one beside the program.
    files = vrnl::FindSettingsFiles(program, user);
    EXPECT_EQ(files.read, user + L"\\vrnl.dat");
    EXPECT_EQ(files.write, program + L"\\vrnl.dat");
    test::WriteBytes(program + L"\\vrnl.dat", "0\r\n");
    EXPECT_EQ(vrnl::FindSettingsFiles(program, user).read, program + L"\\vrnl.dat");
}

}  // namespace
