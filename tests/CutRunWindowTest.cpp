// A run cut in a folder (the program ended halfway: End task, a power cut) is finished
// by the window: at its start, for the folder on view, and at the start of a run, for
// the run's folder. Each time one box says so.

#include <windows.h>

#include "core/Options.h"
#include "tests/CutRun.h"
#include "tests/ProgramFixture.h"
#include "tests/Trash.h"
#include "ui/Unit1.h"

using vrnl::Form1;

namespace {

const std::string kText = "a\r\n";
const std::string kDoubled = "#a\r\na\r\n";

class CutRunTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        test::ProgramFixture::SetUp();
        test::WriteBytes(L"a.txt", kDoubled);  // the cut run had replaced it
        test::WriteBytes(L"b.txt", kText);
    }
    // The cut run's folder has gone to the Recycle Bin with the old text it kept.
    void ExpectRecycled(const std::wstring& folder) {
        EXPECT_FALSE(test::Exists(folder));
        const auto items = test::TrashedFrom(Here());
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].fromPath, folder);
        const std::wstring inTrash = test::TrashFolder() + L"\\files\\" + items[0].name + L"\\";
        EXPECT_EQ(test::ListFiles(inTrash), (std::vector<std::wstring>{L"a.txt"}));
        EXPECT_EQ(test::ReadBytes(inTrash + L"a.txt"), kText);
    }
};

TEST_F(CutRunTest, AtItsStartTheWindowFinishesACutRunInTheFolderOnView) {
    const std::wstring folder = test::MakeCutRun(Here(), {{L"a.txt", kText}});
    test::BoxWatcher watcher(test::Answer::Enter);
    bool windowShown = false;
    watcher.onFirst = [&] { windowShown = IsWindowVisible(Form1->Handle()) != 0; };
    Start();
    ASSERT_TRUE(test::WaitUntil([&] { return watcher.boxes > 0; }));
    EXPECT_TRUE(windowShown) << "the box came before the window";
    EXPECT_EQ(watcher.seen.owner, Form1->Handle());
    EXPECT_EQ(watcher.seen.texts, (std::vector<std::wstring>{test::CutRunFinished(Here(), 1)}));
    EXPECT_EQ(watcher.boxes, 1);
    ExpectRecycled(folder);
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
}

TEST_F(CutRunTest, ARunFinishesACutRunInItsFolderBeforeItStarts) {
    Start();
    test::Pump();
    // Cut by another program of ours while this window was open.
    const std::wstring folder = test::MakeCutRun(Here(), {{L"a.txt", kText}});
    vrnl::Options.ConfirmRun = 0;
    for (int i = 0; i < Form1->FileListBox1->Count(); ++i)
        Form1->FileListBox1->SetSelected(i, Form1->FileListBox1->ItemText(i) == L"b.txt");
    test::BoxWatcher watcher(test::Answer::Enter);
    bool running = true;
    watcher.onFirst = [&] { running = Form1->Running(); };
    SendMessageW(Form1->BitBtn1->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return watcher.boxes > 0 && !Form1->Running(); }, 30000));
    EXPECT_FALSE(running) << "the run started before the box was answered";
    EXPECT_EQ(watcher.seen.texts, (std::vector<std::wstring>{test::CutRunFinished(Here(), 1)}));
    EXPECT_EQ(test::ReadBytes(L"b.txt"), kDoubled) << "the run after it";
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kDoubled);
    // The old text the cut run kept is in the Recycle Bin, and so is this run's.
    EXPECT_FALSE(test::Exists(folder));
    EXPECT_EQ(test::TrashedFrom(Here()).size(), 2u);
}

}  // namespace
