// A run on a thread of its own, seen through the main window: the window stays the
// user's to look at but takes no input, a long run shows its window and can be
// stopped, and an error or the window's close ends it cleanly.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>

#include "core/KeptFolders.h"
#include "core/RunJob.h"
#include "core/Options.h"
#include "platform/io/IoError.h"
#include "platform/win/Application.h"
#include "platform/win/Ui.h"
#include "tests/ProgramFixture.h"
#include "tests/Reference.h"
#include "tests/TestProcess.h"
#include "tests/Trash.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/RunWindow.h"

using plat::Application;
using vrnl::Form1;
using vrnl::Options;

namespace {

const std::string kText = "a\r\n\r\n#b\r\n";
const std::string kDoubled = "#a\r\na\r\n\r\n#b\r\n";

// Holds the run at file `file` once `bytes` of it have been read (on the thread that
// composes it, which may be some files ahead of the one put in place), or with 0, as it
// starts to be put in place (on the run's thread: the files before it are in place),
// until released or asked to stop. The test waits on that state instead of hoping that
// a run is long enough. A hold that does not heed the stop keeps the run going after it
// has been asked to stop, until released.
class Hold {
public:
    Hold(std::size_t file, std::uint64_t bytes, bool heedStop = true)
        : file_(file), bytes_(bytes), heedStop_(heedStop) {
        event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~Hold() { CloseHandle(event_); }
    std::function<void(std::size_t, std::uint64_t, const vrnl::StopSignal&)> Hook() {
        return [this](std::size_t k, std::uint64_t read, const vrnl::StopSignal& stop) {
            if (k != file_ || passed_ || (bytes_ == 0 ? read != 0 : read < bytes_)) return;
            holding = true;
            while (!(heedStop_ && stop()) && WaitForSingleObject(event_, 5) == WAIT_TIMEOUT) {
            }
            passed_ = true;
            holding = false;
        };
    }
    void Release() { SetEvent(event_); }
    std::atomic<bool> holding{false};

private:
    std::size_t file_;
    std::uint64_t bytes_;
    bool heedStop_;
    HANDLE event_;
    std::atomic<bool> passed_{false};
};

class RunTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        test::ProgramFixture::SetUp();
        for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.txt"}) test::WriteBytes(n, kText);
    }
    void StartHeld(Hold& hold) {
        vrnl::RunJob::Hooks hooks;
        hooks.fill = hold.Hook();
        // The runs' threads, as they end: how many ran, and that the last one is done.
        hooks.ended = [this] { ++runsEnded; };
        Start({}, hooks);
        Options.ConfirmRun = 0;
        // The progress window, as the test looks at it: every time it is shown.
        SetWindowSubclass(Progress(), CountShows, 1, reinterpret_cast<DWORD_PTR>(&shows));
    }
    static HWND Progress() { return Form1->Progress().Handle(); }
    void Select(std::initializer_list<const wchar_t*> names) {
        for (int i = 0; i < Form1->FileListBox1->Count(); ++i)
            for (const wchar_t* n : names)
                if (Form1->FileListBox1->ItemText(i) == n) Form1->FileListBox1->SetSelected(i, true);
    }
    static void Click() { SendMessageW(Form1->BitBtn1->Handle(), BM_CLICK, 0, 0); }
    static bool Ended() { return !Form1->Running(); }
    static LRESULT CALLBACK CountShows(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR counter) {
        if (msg == WM_SHOWWINDOW && wp) ++*reinterpret_cast<int*>(counter);
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
    // The ticks of the main window's run timer, as they come: how many times the run's
    // window had been shown, and how many runs had ended, when each had been handled.
    struct Ticks {
        const int* shows;
        const std::atomic<int>* ended;
        std::vector<std::pair<int, int>> seen;  // shows, runs ended
    };
    static LRESULT CALLBACK WatchTicks(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
        if (msg != WM_TIMER || wp != 1) return DefSubclassProc(hwnd, msg, wp, lp);
        auto* t = reinterpret_cast<Ticks*>(data);
        const int ended = t->ended->load();
        const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
        t->seen.emplace_back(*t->shows, ended);
        return r;
    }
    std::vector<std::wstring> TempFiles() {
        std::vector<std::wstring> temps;
        for (const auto& n : test::ListFiles(Dir()))
            if (n.size() > 4 && n.substr(n.size() - 4) == L".tmp") temps.push_back(n);
        return temps;
    }
    int shows = 0;
    std::atomic<int> runsEnded{0};
};

TEST_F(RunTest, AShortRunShowsNoWindowAndEndsAsBefore) {
    Hold none(99, 0);
    StartHeld(none);
    Select({L"a.txt", L"c.txt"});
    Click();
    // No message handled yet, so no tick of the run's timer: wait for the run's thread
    // itself; the first tick then finds the run ended, before any delay is over.
    ASSERT_TRUE(test::WaitFor([this] { return runsEnded == 1; }, 20000));
    ASSERT_TRUE(test::WaitUntil(Ended));
    EXPECT_EQ(shows, 0) << "a run that ends sooner shows nothing";
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kDoubled);
    EXPECT_EQ(test::ReadBytes(L"c.txt"), kDoubled);
    EXPECT_TRUE(IsWindowEnabled(Form1->Handle()));
    EXPECT_TRUE(Form1->BitBtn1->Focused()) << "the focus is back on the button";
}

TEST_F(RunTest, ALongRunShowsItsWindowAfterTheDelayAndTakesNoInput) {
    Hold hold(0, 1);
    StartHeld(hold);
    Select({L"a.txt", L"b.txt"});
    Ticks ticks{&shows, &runsEnded, {}};
    SetWindowSubclass(Form1->Handle(), WatchTicks, 2, reinterpret_cast<DWORD_PTR>(&ticks));
    Click();
    EXPECT_FALSE(IsWindowEnabled(Form1->Handle())) << "the main window takes no input while the run goes on";
    EXPECT_EQ(shows, 0) << "not at once";
    ASSERT_TRUE(test::WaitUntil([&] { return hold.holding && IsWindowVisible(Progress()); }, 20000));
    RemoveWindowSubclass(Form1->Handle(), WatchTicks, 2);
    // Shown by the tick that ends the delay, none before it: the state the ticks read
    // before then shows nothing.
    const auto shown = std::find_if(ticks.seen.begin(), ticks.seen.end(), [](const auto& t) { return t.first > 0; });
    ASSERT_NE(shown, ticks.seen.end()) << "shown outside a tick of the run's timer";
    EXPECT_EQ(shown - ticks.seen.begin() + 1, static_cast<std::ptrdiff_t>(vrnl::RunJob::kReadingsBeforeProgress)) << "shown at another tick";
    vrnl::RunWindow& w = Form1->Progress();
    EXPECT_EQ(test::WindowText(Progress()), L"Дублирование строк");
    EXPECT_EQ(GetWindow(Progress(), GW_OWNER), Form1->Handle()) << "owned by the main window";
    EXPECT_EQ(w.fileLabel->Text(), Dir() + L"a.txt");
    EXPECT_EQ(w.numberLabel->Text(), L"файл 1 из 2");
    EXPECT_EQ(w.cancelButton->Text(), L"Отмена");
    EXPECT_TRUE(IsWindowEnabled(Progress()));

    // A second press, as a queued click would make it: nothing starts.
    Click();
    EXPECT_TRUE(Form1->Running());
    hold.Release();
    ASSERT_TRUE(test::WaitUntil(Ended, 20000));
    EXPECT_EQ(runsEnded, 1) << "the press started a second run";
    EXPECT_FALSE(IsWindowVisible(Progress()));
    EXPECT_TRUE(IsWindowEnabled(Form1->Handle()));
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kDoubled) << "doubled once";
    EXPECT_EQ(test::ReadBytes(L"b.txt"), kDoubled);
    EXPECT_EQ(SendMessageW(Form1->FileListBox1->Handle(), LB_GETSELCOUNT, 0, 0), 0) << "both done, so deselected";
}

TEST_F(RunTest, AClickOnTheDisabledWindowStartsNothing) {
    Hold hold(0, 1);
    StartHeld(hold);
    Select({L"a.txt"});
    ASSERT_TRUE(test::WaitUntil([] { return GetForegroundWindow() == Form1->Handle(); }));
    Click();
    ASSERT_TRUE(test::WaitUntil([&] { return hold.holding.load(); }, 20000));
    // A real click on the button while the run goes on.
    RECT r;
    GetWindowRect(Form1->BitBtn1->Handle(), &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
    // Handled (and dropped) once this thread's queue holds no mouse button message.
    ASSERT_TRUE(test::WaitUntil([] { return HIWORD(GetQueueStatus(QS_MOUSEBUTTON)) == 0; }));
    test::Pump();
    hold.Release();
    ASSERT_TRUE(test::WaitUntil(Ended, 20000));
    test::Pump();
    EXPECT_FALSE(Form1->Running()) << "the click started no second run";
    EXPECT_EQ(runsEnded, 1) << "the click started a second run";
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kDoubled) << "doubled once";
}

// Stopping at several moments, by each of the three ways: the file in hand stays as it
// was and its temporary file goes; the files before it are done, those after it untouched.
struct CancelCase {
    const char* name;
    std::size_t file;      // held at this file (of a.txt, big.txt, c.txt)
    std::uint64_t bytes;   // once this much of it is read (0: as it starts)
    int how;               // 0: the button, 1: Esc, 2: closing the window
    std::vector<bool> doubled;
};

class RunCancelTest : public RunTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(RunCancelTest, TheFileInHandStaysAsItWas) {
    const CancelCase& c = GetParam();
    std::string big;
    while (big.size() < 3 * 1024 * 1024) big += "a line of a big file\r\n";
    test::WriteBytes(L"big.txt", big);
    const std::string before[] = {kText, big, kText};
    Hold hold(c.file, c.bytes);
    StartHeld(hold);
    Select({L"a.txt", L"big.txt", L"c.txt"});
    Click();
    vrnl::RunWindow& w = Form1->Progress();
    // Held as a file starts, the window still shows the one before it. Held within a
    // file, the files before it are put in place meanwhile, and the window comes to it.
    const std::size_t shown = c.bytes == 0 && c.file > 0 ? c.file : c.file + 1;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return hold.holding && IsWindowVisible(Progress()) && w.numberLabel->Text() == vrnl::FileNumberText(shown, 3);
        },
        20000))
        << test::Narrow(w.numberLabel->Text());
    if (c.file == 1 && c.bytes > 0) {
        EXPECT_GT(w.bar->Position(), 0) << "the bar has moved within the big file";
    }
    if (c.how == 0) SendMessageW(w.cancelButton->Handle(), BM_CLICK, 0, 0);
    if (c.how == 1) test::PressKey(w.cancelButton->Handle(), VK_ESCAPE);
    if (c.how == 2) PostMessageW(Progress(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::WaitUntil(Ended, 20000));
    const wchar_t* names[] = {L"a.txt", L"big.txt", L"c.txt"};
    for (int i = 0; i < 3; ++i) {
        const std::string doubled = i == 1 ? test::ReferenceDoubled(big, true, true) : kDoubled;
        EXPECT_EQ(test::ReadBytes(names[i]) == doubled, c.doubled[i]) << test::Narrow(names[i]);
        if (!c.doubled[i]) {
            EXPECT_EQ(test::ReadBytes(names[i]), before[i]) << test::Narrow(names[i]);
        }
    }
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(IsWindowVisible(Progress()));
    EXPECT_TRUE(IsWindowEnabled(Form1->Handle()));
    EXPECT_TRUE(test::VisibleBoxes().empty()) << "nothing reports the end";
    // What was doubled before the stop is kept, and went to the Recycle Bin; a stop
    // before anything was replaced keeps nothing.
    std::vector<std::wstring> doubled;
    for (int i = 0; i < 3; ++i)
        if (c.doubled[i]) doubled.push_back(names[i]);
    const auto recycled = test::TrashedFrom(Here());
    if (doubled.empty()) {
        EXPECT_TRUE(recycled.empty());
    } else {
        ASSERT_EQ(recycled.size(), 1u);
        const std::wstring kept = test::TrashFolder() + L"\\files\\" + recycled[0].name + L"\\";
        EXPECT_EQ(test::ListFiles(kept), doubled);
        for (int i = 0; i < 3; ++i) {
            if (c.doubled[i]) {
                EXPECT_EQ(test::ReadBytes(kept + names[i]), before[i]) << test::Narrow(names[i]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Run, RunCancelTest,
    ::testing::Values(CancelCase{"FirstFileByTheButton", 0, 1, 0, {false, false, false}},
                      CancelCase{"MiddleOfABigFileByTheButton", 1, 1024 * 1024, 0, {true, false, false}},
                      CancelCase{"MiddleOfABigFileByEsc", 1, 1024 * 1024, 1, {true, false, false}},
                      CancelCase{"MiddleOfABigFileByClosingTheWindow", 1, 1024 * 1024, 2, {true, false, false}},
                      CancelCase{"BetweenFiles", 2, 0, 0, {true, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// Closed while the run still goes on (a file is being flushed, say), the run's window
// stays until the run has ended: gone before, it would leave the disabled main window
// no way to take the activation back.
TEST_F(RunTest, TheRunsWindowClosedStaysUntilTheRunHasEnded) {
    Hold hold(0, 1, false);
    StartHeld(hold);
    Select({L"a.txt"});
    Click();
    ASSERT_TRUE(test::WaitUntil([&] { return hold.holding && IsWindowVisible(Progress()); }, 20000));
    SendMessageW(Progress(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindowVisible(Progress())) << "gone before the run";
    EXPECT_FALSE(Form1->Progress().cancelButton->Enabled()) << "the stop was asked for";
    EXPECT_TRUE(Form1->Running());
    hold.Release();
    ASSERT_TRUE(test::WaitUntil(Ended, 20000));
    EXPECT_FALSE(IsWindowVisible(Progress()));
    EXPECT_TRUE(IsWindowEnabled(Form1->Handle()));
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kText) << "stopped before the replace";
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(RunTest, AnErrorEndsTheRunWithTheBoxOwnedByTheMainWindow) {
    Hold none(99, 0);
    StartHeld(none);
    Select({L"a.txt", L"b.txt", L"c.txt"});
    test::HeldFile editor(Dir() + L"b.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    test::BoxWatcher watcher(test::Answer::Enter);
    bool stoppedBeforeTheBox = false;
    watcher.onFirst = [&] { stoppedBeforeTheBox = !Form1->Running(); };
    Click();
    ASSERT_TRUE(test::WaitUntil([&] { return watcher.boxes > 0 && Ended(); }, 20000));
    EXPECT_TRUE(stoppedBeforeTheBox) << "the box came while the run's thread went on";
    EXPECT_EQ(watcher.seen.caption, L"Varnel 1.0");
    EXPECT_EQ(watcher.seen.owner, Form1->Handle());
    EXPECT_EQ(watcher.seen.texts, (std::vector<std::wstring>{L"I/O error 32.\nФайл открыт другой программой: b.txt.\n" +
                                                             Dir() + L"b.txt\nОбработано файлов: 1 из 3"}));
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kDoubled);
    EXPECT_EQ(test::ReadBytes(L"b.txt"), kText) << "the file that failed, as it was";
    EXPECT_EQ(test::ReadBytes(L"c.txt"), kText);
    EXPECT_TRUE(IsWindowEnabled(Form1->Handle()));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(watcher.boxes, 1) << "the error alone: what was done went to the Recycle Bin";
    const auto recycled = test::TrashedFrom(Here());
    ASSERT_EQ(recycled.size(), 1u);
    EXPECT_EQ(test::ReadBytes(test::TrashFolder() + L"\\files\\" + recycled[0].name + L"\\a.txt"), kText);
}

// Where the drive has no Recycle Bin, the old texts stay in the run's folder beside the
// files, and one box of the main window's says where.
TEST_F(RunTest, WithoutARecycleBinOneBoxNamesTheFolderOfTheOldTexts) {
    Hold none(99, 0);
    StartHeld(none);
    Select({L"a.txt", L"c.txt"});
    test::NoRecycleBin noBin;
    test::BoxWatcher watcher(test::Answer::Enter);
    Click();
    ASSERT_TRUE(test::WaitUntil([&] { return watcher.boxes > 0 && Ended(); }, 20000));
    EXPECT_EQ(watcher.boxes, 1);
    EXPECT_EQ(watcher.seen.owner, Form1->Handle());
    EXPECT_EQ(watcher.seen.caption, L"Varnel 1.0");
    ASSERT_EQ(watcher.seen.texts.size(), 1u);
    const std::wstring folder = test::KeptFolderIn(Dir());
    ASSERT_FALSE(folder.empty()) << "no folder of old texts beside the files";
    EXPECT_EQ(watcher.seen.texts[0], vrnl::KeptMessage(folder.substr(0, folder.size() - 1)));
    EXPECT_EQ(test::ListFiles(folder), (std::vector<std::wstring>{L"a.txt", L"c.txt"}));
    EXPECT_EQ(test::ReadBytes(folder + L"a.txt"), kText);
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kDoubled);
}

// An error box of the main window's (a repaint's, say) that is open when the run ends:
// the window stays disabled under it, and the run's end comes once it is answered.
TEST_F(RunTest, ARunThatEndsUnderABoxWaitsForTheBox) {
    Hold hold(0, 1);
    StartHeld(hold);
    Select({L"a.txt"});
    Click();
    ASSERT_TRUE(test::WaitUntil([&] { return hold.holding.load(); }, 20000));
    static Hold* held = nullptr;
    static Ticks* watched = nullptr;
    static bool disabledAfterTheEnd = false;
    static int step = 0;
    Ticks ticks{&shows, &runsEnded, {}};
    SetWindowSubclass(Form1->Handle(), WatchTicks, 2, reinterpret_cast<DWORD_PTR>(&ticks));
    held = &hold;
    watched = &ticks;
    step = 0;
    disabledAfterTheEnd = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) CALLBACK {
        const auto boxes = test::VisibleBoxes();
        if (boxes.empty()) return;
        if (step == 0) {
            held->Release();  // the run ends while the box is open
            step = 1;
        } else if (step == 1 && !watched->seen.empty() && watched->seen.back().second == 1) {
            // A tick of the run's timer has read the run's end meanwhile.
            step = 2;
            disabledAfterTheEnd = !IsWindowEnabled(Form1->Handle());
            PostMessageW(boxes.front(), WM_COMMAND, IDOK, 0);
        }
    });
    plat::ShowException(plat::Exception(L"A folder on view has gone"), Form1->Handle());
    KillTimer(nullptr, timer);
    RemoveWindowSubclass(Form1->Handle(), WatchTicks, 2);
    EXPECT_EQ(step, 2) << "the box was answered before the run's end was read";
    EXPECT_TRUE(disabledAfterTheEnd) << "the main window was enabled under its own box";
    ASSERT_TRUE(test::WaitUntil(Ended, 20000));
    EXPECT_TRUE(IsWindowEnabled(Form1->Handle()));
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kDoubled);
}

TEST_F(RunTest, ClosingTheMainWindowDuringARunStopsItThenClosesAsEver) {
    for (const bool endOfSession : {false, true}) {
        Hold hold(0, 1);
        StartHeld(hold);
        Select({L"a.txt"});
        Click();
        ASSERT_TRUE(test::WaitUntil([&] { return hold.holding.load(); }, 20000));
        if (endOfSession) {
            SendMessageW(Form1->Handle(), WM_ENDSESSION, TRUE, 0);
            EXPECT_FALSE(Form1->Running());
        } else {
            PostMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
            ASSERT_TRUE(test::WaitUntil([] { return Application.Terminated(); }, 20000));
        }
        EXPECT_EQ(test::ReadBytes(L"a.txt"), kText) << "the file in hand as it was";
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_EQ(test::ReadBytes(settings).substr(0, 3), "1\r\n") << "the settings saved";
        Application.DestroyForms();
        DeleteFileW(settings.c_str());
    }
}

}  // namespace
