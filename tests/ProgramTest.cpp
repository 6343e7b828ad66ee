/*
 * Runs the program's main window and options dialog inside the test process and checks what they
 * leave on disk, in the lists and in message boxes. A test writes its files and any settings,
 * calls Start, selects names or sends window messages, and then reads the files back. Settings
 * must be written before Start, which reads them into the shared Options; changes made straight to
 * Options come after it. A BoxWatcher has to be in scope before the step that shows a box, because
 * that step doesn't return until the box is answered. Two derived fixtures add a list of drives
 * under the test's control and folders with long listings.
 */
#include <windows.h>
#include <dbt.h>

#include <utility>

#include "core/Options.h"
#include "platform/win/Application.h"
#include "platform/win/GdiObject.h"
#include "platform/io/FileUtil.h"
#include "settings/Settings.h"
#include "tests/ProgramFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

using plat::Application;
using vrnl::Form1;
using vrnl::Form2;
using vrnl::Options;

namespace {

// The two texts show the rule of a run under the default options: the line "a" gets a copy marked
// "#" before it, while the empty line and the line that starts with "#" already stay single. So
// three lines become four.
const std::string kText = "a\r\n\r\n#b\r\n";
const std::string kDoubled = "#a\r\na\r\n\r\n#b\r\n";

class ProgramTest : public test::ProgramFixture {
protected:
    // The settings file is read by position: the fourth line is the switch for remembering the
    // folder, the sixth the extension, the seventh the last folder.
    // ClosingTheWindowSavesTheSettings expects the same seven lines to be written back. This has
    // to run before Start.
    void WriteSettings(const std::string& lastDir, int rememberDir = 1) {
        std::string lines = "1\r\n1\r\n1\r\n";
        lines += std::to_string(rememberDir) + "\r\n1\r\nvnl\r\n" + lastDir + "\r\n";
        test::WriteBytes(settings, lines);
    }
    // Adds to the selection and doesn't clear it. Names must match the list's text exactly, and
    // one that isn't listed is passed over in silence, so a file made after Start needs the list
    // read again first.
    void Select(std::initializer_list<const wchar_t*> names) {
        for (int i = 0; i < Form1->FileListBox1->Count(); ++i)
            for (const wchar_t* n : names)
                if (Form1->FileListBox1->ItemText(i) == n) Form1->FileListBox1->SetSelected(i, true);
    }
    // Presses the run button and waits until the run it starts, on its own thread, has
    // ended and the window is the user's again (boxes it shows answered by a watcher).
    static void PressRun() {
        // SendMessageW returns once the click's handler has, questions included, so an unanswered
        // box would hold the test here. If the answer starts no run, Running is already false and
        // the wait ends at once.
        SendMessageW(Form1->BitBtn1->Handle(), BM_CLICK, 0, 0);
        EXPECT_TRUE(test::WaitUntil([] { return !Form1->Running(); }, 30000)) << "the run ends";
    }
};

std::string Narrow(const std::wstring& s) { return test::Narrow(s); }

// ---- Start-up ----------------------------------------------------------------------

TEST_F(ProgramTest, WithoutSettingsTheDefaultsAndTheCurrentDirectory) {
    test::WriteBytes(L"one.txt", kText);
    // This name lies outside the first filter's mask, so the count of one below shows that the
    // mask is at work.
    test::WriteBytes(L"two.doc", kText);
    Start();
    EXPECT_EQ(Options.SkipEmpty, 1);
    EXPECT_EQ(Options.OutExt.str(), L"vnl");
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), Here());
    EXPECT_EQ(Form1->FileListBox1->Count(), 1);
    EXPECT_EQ(Form1->FileListBox1->ItemText(0), L"one.txt");
    EXPECT_EQ(test::WindowText(Form1->Handle()), L"Varnel 1.0");
    EXPECT_FALSE(Form2->Visible());
}

TEST_F(ProgramTest, WithSettingsTheBrowserReturnsToLastDir) {
    CreateDirectoryW(L"sub", nullptr);
    test::WriteBytes(L"sub\\inner.msg", kText);
    WriteSettings(Narrow(Here()) + "\\sub");
    Start();
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), Here() + L"\\sub");
    EXPECT_EQ(Form1->FileListBox1->Directory(), Here() + L"\\sub");
    // The process's current directory moves along with the lists.
    EXPECT_EQ(plat::GetCurrentDir(), Here() + L"\\sub");
    ASSERT_EQ(Form1->FileListBox1->Count(), 1);
    EXPECT_EQ(Form1->FileListBox1->ItemText(0), L"inner.msg");
}

TEST_F(ProgramTest, ALastDirThatHasGoneLeavesTheDirectoryButSetsTheDrive) {
    // Only the last part of the path is missing. The directory list stays where it is, and the
    // drive box takes the letter from the remembered path, which is the current drive here.
    WriteSettings(Narrow(Here()) + "\\gone");
    Start();
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), Here());
    EXPECT_EQ(Form1->DriveComboBox1->Drive(), Here()[0]);
}

TEST_F(ProgramTest, ALastDirOnAnotherDriveThatHasGoneMovesToThatDrive) {
    // The drive exists and the folder doesn't. Only the drive's letter is compared below, because
    // the place on Z: where the browser lands isn't part of the rule.
    WriteSettings("Z:\\vrnl-no-such-folder");
    Start();
    EXPECT_EQ(Form1->DriveComboBox1->Drive(), L'Z');
    EXPECT_EQ(Form1->DirectoryListBox1->Directory().substr(0, 2), L"Z:");
    EXPECT_EQ(Form1->FileListBox1->Directory().substr(0, 2), L"Z:");
}

TEST_F(ProgramTest, RememberDirOffStaysInTheStartDirectory) {
    CreateDirectoryW(L"sub", nullptr);
    // The remembered folder exists, so nothing but the switch set to 0 can keep the browser from
    // going there.
    WriteSettings(Narrow(Here()) + "\\sub", 0);
    Start();
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), Here());
}

TEST_F(ProgramTest, AnEmptyLastDirMovesNothing) {
    // The file stops after two lines and so has no last folder. SkipEmpty being 0 shows that the
    // short file was read, since the default is 1.
    test::WriteBytes(settings, "0\r\n0\r\n");
    Start();
    EXPECT_EQ(Options.SkipEmpty, 0);
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), Here());
}

TEST_F(ProgramTest, ALastDirOnADriveThatIsNotReadyIsReportedAtStartUp) {
    // Drive R: of the test session points at nothing.
    WriteSettings("R:\\messages");
    // The box comes up inside Start, so the watcher must be waiting before the call.
    test::BoxWatcher watcher(test::Answer::Enter);
    Start();
    ASSERT_TRUE(watcher.seen.shown);
    EXPECT_EQ(watcher.seen.caption, L"Varnel 1.0");
    ASSERT_EQ(watcher.seen.texts.size(), 1u);
    const std::wstring& shown = watcher.seen.texts[0];
    // The box holds two lines: the message before the line break and the path after it. The error
    // the system gives for a drive that isn't ready varies, which is why three messages are
    // accepted.
    const std::wstring text = shown.substr(0, shown.find(L'\n'));
    EXPECT_TRUE(text == L"File not found." || text == L"Invalid filename." || text == L"I/O error 21.") << Narrow(text);
    EXPECT_EQ(shown.substr(shown.find(L'\n') + 1), L"R:\\") << "the folder it could not open";
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), Here());
    EXPECT_EQ(Form1->FileListBox1->Directory(), Here());
}

// ---- The window ---------------------------------------------------------------------

TEST_F(ProgramTest, TheWindowIsAsDesigned) {
    Start();
    // The figures below are scaled by Dpi(), so a window at another scale would fail each of them;
    // this stops the test with the actual cause.
    ASSERT_EQ(plat::DpiOf(Form1->Handle()), Dpi());
    RECT client;
    GetClientRect(Form1->Handle(), &client);
    EXPECT_EQ(client.right, Px(513));
    EXPECT_EQ(client.bottom, Px(330));
    // The order of the rows counts as well as their numbers, because the loop takes it for the tab
    // order. The RECT is borrowed to hold width and height in right and bottom.
    struct {
        plat::Control* control;
        RECT place;  // left, top, width, height
    } expected[] = {
        {Form1->FileListBox1, {288, 8, 217, 241}},    {Form1->FilterComboBox1, {288, 264, 217, 21}},
        {Form1->DirectoryListBox1, {8, 8, 249, 241}}, {Form1->DriveComboBox1, {8, 264, 249, 19}},
        {Form1->BitBtn1, {8, 296, 497, 25}},
    };
    HWND tab = nullptr;
    for (const auto& e : expected) {
        RECT r;
        GetWindowRect(e.control->Handle(), &r);
        // Turns both corners from screen to client coordinates in one call, since the designed
        // places are relative to the window's client area.
        MapWindowPoints(nullptr, Form1->Handle(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, Px(e.place.left));
        EXPECT_EQ(r.top, Px(e.place.top));
        EXPECT_EQ(r.right - r.left, Px(e.place.right));
        // A closed combo box takes its height from its font and not from the size it is given, so
        // heights may differ a little.
        EXPECT_NEAR(r.bottom - r.top, Px(e.place.bottom), Px(2));
        // Starting from null gives the first control of the tab order, and after that each one
        // leads to the next.
        tab = GetNextDlgTabItem(Form1->Handle(), tab, FALSE);
        EXPECT_EQ(tab, e.control->Handle()) << "tab order";
    }
    EXPECT_EQ(Form1->BitBtn1->Text(), L"Дублировать строки");
    // The icons at this scale, each drawn at its own size.
    for (const bool small : {true, false}) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(Form1->Handle(), WM_GETICON, small ? ICON_SMALL : ICON_BIG, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        // A monochrome icon has no colour bitmap, so its mask is measured instead. GetIconInfo
        // hands over copies of both bitmaps that the caller must delete, and that has to wait
        // until the size has been read.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        EXPECT_EQ(bitmap.bmWidth, plat::SystemMetricAt(small ? SM_CXSMICON : SM_CXICON, Dpi())) << "small " << small;
        EXPECT_EQ(bitmap.bmWidth, Px(small ? 16 : 32)) << "small " << small;
    }
    EXPECT_EQ(Form1->FilterComboBox1->ItemText(0), L"Message files (*.TXT,*.MSG;*.SVE)");
    EXPECT_EQ(Form1->FileListBox1->Mask(), L"*.txt;*.msg;*.sve");

    HMENU bar = GetMenu(Form1->Handle());
    const wchar_t* tops[] = {L"&Файл", L"&Настройки", L"&Помощь"};
    // Other tests depend on these positions and letters: Menu(2, 0) is the About box, Menu(0, 2)
    // is the exit, and AccessKeys::Press types the letters that follow the ampersands.
    const std::vector<std::wstring> items[] = {
        {L"&Обновить по новым оригиналам...", L"&Состояние перевода...", L"&Выход"}, {L"&Опции..."}, {L"&О программе"}};
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    for (int i = 0; i < 3; ++i) {
        wchar_t text[64];
        GetMenuStringW(bar, i, text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, tops[i]);
        std::vector<std::wstring> shown;
        for (int k = 0; k < GetMenuItemCount(GetSubMenu(bar, i)); ++k) {
            GetMenuStringW(GetSubMenu(bar, i), k, text, 64, MF_BYPOSITION);
            shown.push_back(text);
        }
        EXPECT_EQ(shown, items[i]);
    }
}

TEST_F(ProgramTest, TheAboutBox) {
    Start();
    test::BoxWatcher watcher(test::Answer::Enter);
    Menu(2, 0);
    ASSERT_TRUE(watcher.seen.shown);
    EXPECT_EQ(watcher.seen.caption, L"Varnel 1.0");
    EXPECT_EQ(watcher.seen.buttons, (std::vector<std::wstring>{L"OK"}));
    ASSERT_EQ(watcher.seen.texts.size(), 1u);
    // rfind with position 0 tests whether the text starts with this line; what follows it isn't
    // compared.
    EXPECT_EQ(watcher.seen.texts[0].rfind(L"      Вспомогательная утилита \"Varnel\" v 1.0", 0), 0u);
}

// ---- Runs -------------------------------------------------------------------------

TEST_F(ProgramTest, ARunOverTwoSelectedFilesAsksOnceAndDoublesBoth) {
    for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.txt"}) test::WriteBytes(n, kText);
    Start();
    // The file between the two is left out, so that its unchanged text shows the run keeps to the
    // selection.
    Select({L"a.txt", L"c.txt"});
    test::BoxWatcher watcher(test::Answer::Enter);
    PressRun();
    EXPECT_EQ(watcher.boxes, 1);
    EXPECT_EQ(watcher.seen.caption, L"Confirm");
    EXPECT_EQ(watcher.seen.texts, (std::vector<std::wstring>{L"Дублировать строки в 2 файлах ?"}));
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kDoubled);
    EXPECT_EQ(test::ReadBytes(L"b.txt"), kText);
    EXPECT_EQ(test::ReadBytes(L"c.txt"), kDoubled);
}

// Files a look finds doubled already (a translation, say) or no text: one question of the
// program's own before anything is touched, even with the confirmation off, its default
// Нет (the others only); Да doubles them too, Отмена nothing.
TEST_F(ProgramTest, FilesDoubledAlreadyAskFirst) {
    const std::string translated = "#Hello\r\nПривет\r\n";
    // Enter takes the default Нет: a.txt stays and b.txt is doubled. Escape leaves both alone. The
    // first button, Да, doubles a.txt as well: "#Hello" stays single because of its mark, and
    // "Привет" gets a marked copy before it, so two lines become three.
    const struct {
        test::Answer answer;
        std::string a, b;  // afterwards
    } cases[] = {
        {test::Answer::Enter, translated, kDoubled},
        {test::Answer::Escape, translated, kText},
        {test::Answer::ClickFirst, "#Hello\r\n#Привет\r\nПривет\r\n", kDoubled},
    };
    Start();
    // With the usual confirmation off, the one box counted below can only be the question about
    // files doubled already.
    Options.ConfirmRun = 0;
    for (const auto& c : cases) {
        test::WriteBytes(L"a.txt", translated);
        test::WriteBytes(L"b.txt", kText);
        // The forms stay open through the rounds while the files are written anew, so the list is
        // read again before the names are selected.
        Form1->FileListBox1->Update();
        Select({L"a.txt", L"b.txt"});
        test::BoxWatcher watcher(c.answer);
        PressRun();
        ASSERT_TRUE(test::WaitUntil([] { return !Form1->Running(); }, 20000));
        EXPECT_EQ(watcher.boxes, 1);
        EXPECT_EQ(watcher.seen.caption, L"Varnel 1.0");
        EXPECT_EQ(watcher.seen.buttons, (std::vector<std::wstring>{L"Да", L"Нет", L"Отмена"}));
        EXPECT_EQ(watcher.seen.defaultId, IDNO);
        EXPECT_TRUE(watcher.seen.hasIcon);
        EXPECT_EQ(watcher.seen.texts,
                  (std::vector<std::wstring>{L"Этот файл, похоже, дублировать не нужно:\na.txt \u2014 уже продублирован\n\n"
                                             L"Да \u2014 дублировать и его.\nНет \u2014 дублировать только остальные "
                                             L"(1), а этот оставить как есть.\nОтмена \u2014 ничего не делать."}));
        EXPECT_EQ(test::ReadBytes(L"a.txt"), c.a);
        EXPECT_EQ(test::ReadBytes(L"b.txt"), c.b);
    }
}

TEST_F(ProgramTest, CancelChangesNothing) {
    test::WriteBytes(L"a.txt", kText);
    Start();
    Select({L"a.txt"});
    test::BoxWatcher watcher(test::Answer::Escape);
    PressRun();
    // For a single file the question gives no number, unlike the one for two files above.
    EXPECT_EQ(watcher.seen.texts, (std::vector<std::wstring>{L"Дублировать строки в выделенном файле ?"}));
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kText);
}

TEST_F(ProgramTest, WithoutConfirmationNoQuestion) {
    test::WriteBytes(L"a.txt", kText);
    Start();
    // Set after Start, because start-up fills Options from the settings.
    Options.ConfirmRun = 0;
    Select({L"a.txt"});
    // Expected to see nothing. It is here so that an unwanted box would be answered and counted,
    // and the test would fail instead of hanging.
    test::BoxWatcher watcher(test::Answer::Enter);
    PressRun();
    EXPECT_EQ(watcher.boxes, 0);
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kDoubled);
}

TEST_F(ProgramTest, AFailingSecondFileStopsTheRunWithTheErrorBox) {
    for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.txt"}) test::WriteBytes(n, kText);
    Start();
    Options.ConfirmRun = 0;
    Select({L"a.txt", L"b.txt", L"c.txt"});
    // Deleted after the selection, so the list still offers the name and the run meets the missing
    // file as its second.
    DeleteFileW(L"b.txt");  // gone since the list was read
    {
        test::BoxWatcher watcher(test::Answer::Enter);
        PressRun();
        ASSERT_TRUE(watcher.seen.shown);
        EXPECT_EQ(watcher.seen.caption, L"Varnel 1.0");
        EXPECT_EQ(watcher.seen.texts, (std::vector<std::wstring>{L"File not found.\nФайл не найден: b.txt.\n" + Dir() +
                                                                 L"b.txt\nОбработано файлов: 1 из 3"}))
            << "the message, what it was and of which file, the file's full path, how far the run got";
    }
    // The run goes in the order of the list and undoes nothing: the file before the failure stays
    // doubled, the one after it is untouched. That matches the "1 из 3" in the box.
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kDoubled);
    EXPECT_EQ(test::ReadBytes(L"c.txt"), kText);
    // The window is usable again: the next run works.
    test::WriteBytes(L"b.txt", kText);
    Form1->FileListBox1->Update();
    Select({L"c.txt"});
    PressRun();
    EXPECT_EQ(test::ReadBytes(L"c.txt"), kDoubled);
}

TEST_F(ProgramTest, ARepaintKeepsTheSelectionForTheNextRun) {
    for (const wchar_t* n : {L"a.txt", L"b.txt"}) test::WriteBytes(n, kText);
    Start();
    Options.ConfirmRun = 0;
    Select({L"b.txt"});
    test::WriteBytes(L"new.txt", kText);
    // RDW_UPDATENOW paints before the call returns, so the list has been read again by the next
    // line. Without it the paint would wait for the message loop.
    RedrawWindow(Form1->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_EQ(Form1->FileListBox1->Count(), 3) << "the repaint re-read the list";
    PressRun();
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kText);
    EXPECT_EQ(test::ReadBytes(L"b.txt"), kDoubled);
    EXPECT_EQ(test::ReadBytes(L"new.txt"), kText);
}

TEST_F(ProgramTest, SiblingFilesShowOnlyWithAllFiles) {
    test::WriteBytes(L"a.txt", kText);
    Start();
    Options.ConfirmRun = 0;
    // Sends the result to a file beside the source, with the extension from the options, so a.txt
    // gives a.vnl.
    Options.ToSource = 0;
    Select({L"a.txt"});
    PressRun();
    EXPECT_EQ(test::ReadBytes(L"a.vnl"), kDoubled);
    // Reads the list again under the first filter, which has no *.vnl; the new file must stay out
    // until the second filter is chosen.
    Form1->FormPaint();
    EXPECT_EQ(Form1->FileListBox1->Count(), 1);
    Form1->FilterComboBox1->Choose(1);
    EXPECT_EQ(Form1->FileListBox1->Count(), 2);
    EXPECT_EQ(Form1->FileListBox1->ItemText(1), L"a.vnl");
}

// Enter held down on the run button: the button clicks as the key is released, so the
// question comes only once the key is up, and the repeats of the held key cannot answer
// it; a new press does. The keys are posted with the keyboard's bits (bit 30: a repeat),
// so that none can be lost; each step's keys have been handled when Pump returns.
TEST_F(ProgramTest, AnEnterHeldOnTheRunButtonAsksAtTheReleaseAndAnswersNothing) {
    test::WriteBytes(L"a.txt", kText);
    Start();
    Select({L"a.txt"});
    Form1->BitBtn1->SetFocus();
    ASSERT_TRUE(test::WaitUntil([] { return Form1->BitBtn1->Focused(); }));
    const HWND button = Form1->BitBtn1->Handle();
    // In place before the first key, so that a question asked too early would be counted by the
    // check for zero boxes.
    test::BoxWatcher watcher(test::Answer::Enter);  // a new press of its own
    // In the last argument, 1 is the repeat count and bit 30 is clear, which marks a first press;
    // the five posts after it set bit 30, as a held key does.
    PostMessageW(button, WM_KEYDOWN, VK_RETURN, 1);
    for (int i = 0; i < 5; ++i) PostMessageW(button, WM_KEYDOWN, VK_RETURN, 1 | (1 << 30));
    test::Pump();
    EXPECT_EQ(watcher.boxes, 0) << "asked while the key is held";
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kText);
    // Bits 31 and 30 together say that the key is going up and was down before; the low 1 is the
    // repeat count.
    PostMessageW(button, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001));
    EXPECT_TRUE(test::WaitUntil([&] { return watcher.boxes == 1 && !Form1->Running(); }, 20000));
    EXPECT_EQ(watcher.seen.caption, L"Confirm");
    EXPECT_EQ(test::ReadBytes(L"a.txt"), kDoubled) << "the new press answered OK, once";
}

// ---- Access keys ----------------------------------------------------------------------

// Alt with a menu's underlined letter opens it, the item's letter chooses. The system
// turns Alt+letter into SC_KEYMENU; the item's letter is typed once the menu is open,
// from a timer that the menu's own loop runs.
class AccessKeys {
public:
    // Opens the menu of `top`'s letter, then types `item`'s letter in it.
    static void Press(wchar_t top, wchar_t item) {
        // Set before the menu opens, because the SC_KEYMENU message below doesn't return until the
        // menu has closed. Only the timer can type the second letter in the meantime.
        item_ = item;
        // Without a window the system chooses the timer's number, so the returned value is needed
        // to stop it.
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, Tick);
        SendMessageW(Form1->Handle(), WM_SYSCOMMAND, SC_KEYMENU, top);
        KillTimer(nullptr, timer);
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        // Ticks that come before the menu is on screen do nothing, and so do those after the
        // letter has been typed.
        if (!item_ || !PopupOpen()) return;
        // The exchange clears the letter as it posts it, so later ticks can't type it a second
        // time into the open menu or the box that follows.
        PostMessageW(Form1->Handle(), WM_CHAR, std::exchange(item_, L'\0'), 1);
    }
    // Looks through this thread's top-level windows for a visible one of class "#32768", the
    // system's class for menu popups. The callback returns TRUE to go on through the rest, and the
    // answer travels back through the pointer in lp.
    static bool PopupOpen() {
        bool open = false;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM lp) CALLBACK -> BOOL {
                wchar_t cls[16] = L"";
                GetClassNameW(hwnd, cls, 16);
                if (wcscmp(cls, L"#32768") == 0 && IsWindowVisible(hwnd)) *reinterpret_cast<bool*>(lp) = true;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&open));
        return open;
    }
    // Static, because a timer procedure gets no pointer of the caller's through which it could
    // reach an object.
    static inline wchar_t item_ = L'\0';
};

TEST_F(ProgramTest, TheMenusOpenWithTheirAccessKeys) {
    Start();
    AccessKeys::Press(L'н', L'о');
    // The menu posts the command that was chosen, so it is handled only when messages are pumped
    // after Press has returned. The waits below are there for the same reason.
    test::Pump();
    EXPECT_TRUE(Form2->Visible()) << "Alt+Н, О: \"Опции...\"";
    SendMessageW(Form2->Button2->Handle(), BM_CLICK, 0, 0);
    {
        test::BoxWatcher watcher(test::Answer::Enter);
        AccessKeys::Press(L'п', L'о');
        EXPECT_TRUE(test::WaitUntil([&] { return watcher.boxes > 0; })) << "Alt+П, О: \"О программе\"";
    }
    {
        // Nothing selected: the box that says so.
        test::BoxWatcher watcher(test::Answer::Enter);
        AccessKeys::Press(L'ф', L'с');
        EXPECT_TRUE(test::WaitUntil([&] { return watcher.boxes > 0; })) << "Alt+Ф, С: \"Состояние перевода...\"";
        EXPECT_EQ(watcher.seen.texts,
                  (std::vector<std::wstring>{L"Выделите в списке файлы, состояние перевода которых нужно показать."}));
    }
    // Comes last, since it ends the program.
    AccessKeys::Press(L'ф', L'в');
    EXPECT_TRUE(test::WaitUntil([] { return Application.Terminated(); })) << "Alt+Ф, В: \"Выход\"";
}

TEST_F(ProgramTest, CtrlASelectsEveryFile) {
    for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.msg"}) test::WriteBytes(n, kText);
    Start();
    // SendInput types into whatever window is in front, so the main window has to be there before
    // the keys are sent.
    ASSERT_TRUE(test::WaitUntil([] { return GetForegroundWindow() == Form1->Handle(); }));
    Form1->FileListBox1->SetFocus();
    INPUT keys[4]{};
    for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
    // The four entries run Ctrl down, A down, A up, Ctrl up: the outer pair is Ctrl, the inner
    // pair is A, and the last two carry the key-up flag.
    keys[0].ki.wVk = keys[3].ki.wVk = VK_CONTROL;
    keys[1].ki.wVk = keys[2].ki.wVk = 'A';
    keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, keys, sizeof(INPUT));
    // The keys arrive through the input queue and not within the SendInput call, so the count of
    // selected lines is waited for.
    EXPECT_TRUE(test::WaitUntil([] { return SendMessageW(Form1->FileListBox1->Handle(), LB_GETSELCOUNT, 0, 0) == 3; }));
}

// ---- Drives that come and go -----------------------------------------------------------

// Wine lists no drive that comes or goes while it runs: the drive box takes its drives
// from the test here, and the test sends the system's message as Windows sends it.
class ProgramDrivesTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Begins with the real drives, so tests add or remove single letters. The source is in
        // place before a test calls Start, which makes the drive box take its first listing from
        // here too.
        drives = GetLogicalDrives();
        old_ = plat::DriveComboBox::SetDriveMaskSource([] { return drives; });
    }
    void TearDown() override {
        // The source is set for the class and not for one box, so it would outlive this fixture
        // and reach the tests after it if it weren't put back.
        plat::DriveComboBox::SetDriveMaskSource(old_);
        ProgramTest::TearDown();
    }
    // Plays a drive coming or going in two steps: the mask changes first and the message follows,
    // because the window reads the drives while it handles the message. For T: the bit is 1 << 19,
    // the distance from A.
    static void Change(WPARAM event, wchar_t letter) {
        const DWORD bit = 1u << (letter - L'A');
        drives = event == DBT_DEVICEARRIVAL ? drives | bit : drives & ~bit;
        DEV_BROADCAST_VOLUME volume{};
        volume.dbcv_size = sizeof volume;
        volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
        volume.dbcv_unitmask = bit;
        SendMessageW(Form1->Handle(), WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
    }
    static bool Listed(wchar_t letter) {
        for (int i = 0; i < Form1->DriveComboBox1->Count(); ++i)
            if (Form1->DriveComboBox1->ItemText(i)[0] == letter) return true;
        return false;
    }
    // The text of the chosen entry, so it needs a box with a choice made.
    static std::wstring Shown() {
        return Form1->DriveComboBox1->ItemText(Form1->DriveComboBox1->ItemIndex());
    }
    static inline DWORD drives = 0;

private:
    plat::DriveComboBox::DriveMaskSource old_ = nullptr;
};

TEST_F(ProgramDrivesTest, ADriveThatArrivesIsListedAndOneThatLeavesIsNot) {
    // If T: were real, its absence at the end would say nothing about the removal.
    ASSERT_FALSE(drives & (1u << (L'T' - L'A'))) << "the test's drive T: is not a real one";
    Start();
    const std::wstring shown = Shown();
    // An arrival adds an entry before or after the chosen one, so the choice is compared by its
    // text and not by its index.
    Change(DBT_DEVICEARRIVAL, L'T');
    EXPECT_TRUE(Listed(L'T'));
    EXPECT_EQ(Shown(), shown) << "the choice stays";
    EXPECT_EQ(Form1->FileListBox1->Directory(), Here());
    Change(DBT_DEVICEREMOVECOMPLETE, L'T');
    EXPECT_FALSE(Listed(L'T'));
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(Form1->FileListBox1->Directory(), Here()) << "a drive not on view leaves the lists alone";
}

TEST_F(ProgramDrivesTest, TheDriveOnViewLeavingSendsTheListsToTheFirstDrive) {
    ASSERT_TRUE(test::Exists(L"S:\\vrnl-removable")) << "drive S: of the test session is not there";
    Start();
    // Puts the lists on S: first, so that the removal hits the drive on view and not one in the
    // background, as in the test above.
    Form1->DriveComboBox1->SetDrive(L'S');
    ASSERT_EQ(Form1->FileListBox1->Directory().substr(0, 2), L"S:");
    Change(DBT_DEVICEREMOVECOMPLETE, L'S');
    // Asked after the removal, so this is the first of the drives that are left. The box, its text
    // and both lists must agree on it.
    const wchar_t first = Form1->DriveComboBox1->FirstDrive();
    ASSERT_NE(first, L'S');
    EXPECT_FALSE(Listed(L'S'));
    EXPECT_EQ(Form1->DriveComboBox1->Drive(), first);
    EXPECT_EQ(Shown()[0], first);
    EXPECT_EQ(Form1->DirectoryListBox1->Directory()[0], first);
    EXPECT_EQ(Form1->FileListBox1->Directory()[0], first);
}

// Drive R: of the test session points at nothing: a drive whose medium is out. Wine
// lists no such drive, so the test lists it.
TEST_F(ProgramDrivesTest, ADriveThatIsNotReadyIsReportedAndTheBoxGoesBack) {
    // Added before Start, so that the box lists R: from the beginning.
    drives |= 1u << (L'R' - L'A');
    Start();
    int r = -1;
    for (int i = 0; i < Form1->DriveComboBox1->Count(); ++i)
        if (Form1->DriveComboBox1->ItemText(i)[0] == L'R') r = i;
    ASSERT_GE(r, 0) << "drive R: of the test session (not ready)";
    const std::wstring shown = Form1->DriveComboBox1->ItemText(Form1->DriveComboBox1->ItemIndex());
    // The second round shows that a failed choice isn't kept: the box is back on the old drive, so
    // choosing R: again is a new attempt with a box of its own.
    for (int attempt = 0; attempt < 2; ++attempt) {
        test::BoxWatcher watcher(test::Answer::Enter);
        // The user's choice, as the drop-down tells its form of it.
        HWND box = Form1->DriveComboBox1->Handle();
        // CB_SETCURSEL changes the choice without telling the parent, so the notification a user's
        // click would cause is sent by hand on the next line.
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(r), 0);
        SendMessageW(Form1->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(box));
        EXPECT_EQ(watcher.boxes, 1) << "choosing it again tries again, attempt " << attempt;
        EXPECT_EQ(watcher.seen.owner, Form1->Handle());
        EXPECT_EQ(Form1->DriveComboBox1->Drive(), Here()[0]);
        EXPECT_EQ(Form1->DriveComboBox1->ItemText(Form1->DriveComboBox1->ItemIndex()), shown);
        EXPECT_EQ(Form1->FileListBox1->Directory(), Here());
        EXPECT_EQ(Form1->DirectoryListBox1->Directory(), Here());
    }
}

// ---- The browser's handlers ---------------------------------------------------------

TEST_F(ProgramTest, MovingTheHighlightReReadsTheFileListAndOpeningMovesIt) {
    CreateDirectoryW(L"sub", nullptr);
    test::WriteBytes(L"sub\\inner.txt", kText);
    test::WriteBytes(L"a.txt", kText);
    Start();
    // Written after the list was read. The count of two below is a.txt and this file, which shows
    // that moving the highlight reads the files again while the folder stays the same.
    test::WriteBytes(L"late.txt", kText);
    Form1->DirectoryListBox1->SetFocus();
    test::PressKey(Form1->DirectoryListBox1->Handle(), VK_DOWN);  // onto "sub"
    EXPECT_EQ(Form1->FileListBox1->Count(), 2) << "the new file shows";
    EXPECT_EQ(Form1->FileListBox1->Directory(), Here());
    // Return opens the highlighted folder, and now both lists and the process's current directory
    // move into it.
    test::PressKey(Form1->DirectoryListBox1->Handle(), VK_RETURN);
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), Here() + L"\\sub");
    EXPECT_EQ(Form1->FileListBox1->Directory(), Here() + L"\\sub");
    EXPECT_EQ(plat::GetCurrentDir(), Here() + L"\\sub");
    ASSERT_EQ(Form1->FileListBox1->Count(), 1);
    EXPECT_EQ(Form1->FileListBox1->ItemText(0), L"inner.txt");
}

TEST_F(ProgramTest, ChoosingADriveMovesBothLists) {
    Start();
    int z = -1;
    for (int i = 0; i < Form1->DriveComboBox1->Count(); ++i)
        if (Form1->DriveComboBox1->ItemText(i)[0] == L'Z') z = i;
    ASSERT_GE(z, 0);
    Form1->DriveComboBox1->Choose(z);
    EXPECT_EQ(Form1->DirectoryListBox1->Directory().substr(0, 2), L"Z:");
    // Both lists and the current directory must name the same place; which folder of Z: that is
    // doesn't matter here.
    EXPECT_EQ(Form1->FileListBox1->Directory(), Form1->DirectoryListBox1->Directory());
    EXPECT_EQ(plat::GetCurrentDir(), Form1->DirectoryListBox1->Directory());
}

TEST_F(ProgramTest, AFolderOnViewThatGoesIsReportedOnceAndTheBrowserMovesUp) {
    CreateDirectoryW(L"sub", nullptr);
    WriteSettings(Narrow(Here()) + "\\sub");
    test::WriteBytes(L"up.txt", kText);
    Start();
    ASSERT_EQ(Form1->DirectoryListBox1->Directory(), Here() + L"\\sub");
    // Start-up made sub the process's current directory, and Windows doesn't remove a folder that
    // is in use that way, so the process leaves it first.
    SetCurrentDirectoryW(Dir().c_str());
    RemoveDirectoryW(L"sub");
    // In the background, as a repaint finds it when another program is in front: the
    // box is still the main window's, which takes no input while it is shown.
    HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    test::BoxWatcher watcher(test::Answer::Enter);
    RedrawWindow(Form1->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    test::WaitUntil([&] { return watcher.boxes > 0; }, 2000);
    // A second repaint after the first report: by now the browser must be on the parent folder and
    // find nothing to complain of, so the count below stays at one.
    RedrawWindow(Form1->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    test::Pump();
    DestroyWindow(other);
    EXPECT_EQ(watcher.boxes, 1);
    EXPECT_EQ(watcher.seen.owner, Form1->Handle());
    EXPECT_FALSE(watcher.seen.ownerEnabled);
    EXPECT_EQ(Form1->DirectoryListBox1->Directory(), Here());
    EXPECT_EQ(Form1->FileListBox1->Directory(), Here());
    ASSERT_EQ(Form1->FileListBox1->Count(), 1);
    EXPECT_EQ(Form1->FileListBox1->ItemText(0), L"up.txt");
}

// ---- A selection belongs to its folder ------------------------------------------------

// Both folders hold alpha.txt and enough files to scroll; alpha.txt is selected, the
// list scrolled down and the caret set in the first one, then `move` takes the browser
// to the other. It arrives fresh there, and a run touches nothing.
class ProgramMoveTest : public ProgramTest {
protected:
    // The root of a drive ends in a backslash and other folders don't: "S:\\" gives
    // "S:\\alpha.txt" and "...\\sub" gives "...\\sub\\alpha.txt". The folder must not be empty,
    // because its last character is read.
    static std::wstring In(const std::wstring& folder, const std::wstring& name) {
        return folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
    }
    // Gives 41 names that are already in the list's order: alpha.txt at 0, then f100.txt to
    // f139.txt at 1 to 40. The numbers have three digits so that they sort as text; f120.txt is at
    // 21.
    static std::vector<std::wstring> Names() {
        std::vector<std::wstring> names{L"alpha.txt"};
        for (int i = 0; i < 40; ++i) names.push_back(L"f" + std::to_wstring(100 + i) + L".txt");
        return names;
    }
    void Fill(const std::wstring& folder) {
        // The result is left unchecked, because the callers also fill folders that exist, such as
        // the current one and the root of S:.
        CreateDirectoryW(folder.c_str(), nullptr);
        for (const auto& name : Names()) test::WriteBytes(In(folder, name), kText);
    }
    void SelectAndScroll() {
        // With the question off, a selection carried over by mistake would be doubled straight
        // away and show up in the files.
        Options.ConfirmRun = 0;
        Select({L"alpha.txt", L"f120.txt"});
        // The caret goes first, because setting it may scroll the list, and the top line is set
        // afterwards.
        SendMessageW(List(), LB_SETCARETINDEX, 30, FALSE);
        SendMessageW(List(), LB_SETTOPINDEX, 20, 0);
        // The tests that follow expect a top line of 0 after the move, which would prove nothing
        // if the list had never scrolled.
        ASSERT_GT(Form1->FileListBox1->TopIndex(), 0);
    }
    // Both folders hold these names at the same places, so a selection, caret or scroll position
    // carried over by name or by index would be seen here. The run at the end checks the same
    // thing from the files' side.
    void ExpectFreshIn(const std::wstring& folder) {
        EXPECT_EQ(Form1->FileListBox1->Directory(), folder);
        ASSERT_EQ(Form1->FileListBox1->ItemText(0), L"alpha.txt");
        EXPECT_EQ(SendMessageW(List(), LB_GETSELCOUNT, 0, 0), 0) << "nothing selected";
        EXPECT_EQ(SendMessageW(List(), LB_GETCARETINDEX, 0, 0), 0);
        EXPECT_EQ(SendMessageW(List(), LB_GETANCHORINDEX, 0, 0), 0);
        EXPECT_EQ(Form1->FileListBox1->TopIndex(), 0);
        PressRun();
        EXPECT_EQ(test::ReadBytes(In(folder, L"alpha.txt")), kText) << "a run touches no file";
        EXPECT_EQ(test::ReadBytes(In(folder, L"f120.txt")), kText);
    }
    HWND List() { return Form1->FileListBox1->Handle(); }
};

TEST_F(ProgramMoveTest, OpeningAnotherFolderStartsTheFileListFresh) {
    Fill(Here());
    Fill(Here() + L"\\sub");
    Start();
    SelectAndScroll();
    int sub = -1;
    for (int i = 0; i < Form1->DirectoryListBox1->Count(); ++i)
        if (Form1->DirectoryListBox1->ItemText(i) == L"sub") sub = i;
    ASSERT_GE(sub, 0);
    Form1->DirectoryListBox1->OpenItem(sub);
    ExpectFreshIn(Here() + L"\\sub");
}

// The two folders give identical listings, so comparing the names can't tell that the browser has
// moved. Only the folder itself can decide that the selection is dropped.
TEST_F(ProgramMoveTest, AFolderWithTheSameListingStillStartsFresh) {
    Fill(Here() + L"\\one");
    Fill(Here() + L"\\two");
    WriteSettings(Narrow(Here()) + "\\one");
    Start();
    SelectAndScroll();
    Form1->DirectoryListBox1->SetDirectory(Here() + L"\\two");
    ExpectFreshIn(Here() + L"\\two");
}

TEST_F(ProgramMoveTest, AnotherDriveStartsTheFileListFresh) {
    // The test session maps S: to a folder of its own.
    ASSERT_TRUE(test::Exists(L"S:\\vrnl-removable")) << "drive S: of the test session is not there";
    Fill(Here());
    Fill(L"S:\\");
    Start();
    SelectAndScroll();
    // Wine lists no drive that was mapped after it started, so S: is set, not chosen.
    Form1->DriveComboBox1->SetDrive(L'S');
    ExpectFreshIn(L"S:\\");
    // The files on S: lie outside the test's own folder, so they are removed by hand. An ASSERT
    // that fails inside ExpectFreshIn ends only that helper, so this line is still reached.
    for (const auto& name : Names()) DeleteFileW(In(L"S:\\", name).c_str());
}

TEST_F(ProgramMoveTest, ARestoredLastDirStartsTheFileListFresh) {
    Fill(Here());
    Fill(Here() + L"\\last");
    WriteSettings(Narrow(Here()) + "\\last", 0);  // not at start-up: the test restores it by hand
    Start();
    SelectAndScroll();
    // The switch was off in the settings so that Start stayed in the first folder; it has to be on
    // before RestoreLastDir, which would otherwise leave the lists where they are.
    Options.RememberDir = 1;
    Form1->RestoreLastDir();
    ExpectFreshIn(Here() + L"\\last");
}

TEST_F(ProgramMoveTest, AVanishedFolderSendsTheListsFreshToItsParent) {
    Fill(Here());
    CreateDirectoryW(L"sub", nullptr);
    test::WriteBytes(L"sub\\alpha.txt", kText);
    WriteSettings(Narrow(Here()) + "\\sub");
    Start();
    Options.ConfirmRun = 0;
    Select({L"alpha.txt"});
    SetCurrentDirectoryW(Dir().c_str());
    // RemoveDirectoryW takes only an empty folder, so the file goes first. The parent also has an
    // alpha.txt, onto which the old selection could fall.
    DeleteFileW(L"sub\\alpha.txt");
    RemoveDirectoryW(L"sub");
    {
        test::BoxWatcher watcher(test::Answer::Enter);
        RedrawWindow(Form1->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ASSERT_TRUE(test::WaitUntil([&] { return watcher.boxes > 0; }, 2000));
    }
    ExpectFreshIn(Here());
}

TEST_F(ProgramMoveTest, ARepaintOfTheSameFolderKeepsSelectionCaretAndTopLine) {
    Fill(Here());
    Start();
    SelectAndScroll();
    // Taken from the list and not assumed to be 20, because a list box limits how far down its top
    // line can go.
    const int top = Form1->FileListBox1->TopIndex();
    test::WriteBytes(L"zzz.txt", kText);  // listed last: the others keep their places
    RedrawWindow(Form1->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_EQ(Form1->FileListBox1->ItemText(Form1->FileListBox1->Count() - 1), L"zzz.txt") << "re-read";
    EXPECT_EQ(SendMessageW(List(), LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(List(), LB_GETCARETINDEX, 0, 0), 30);
    EXPECT_EQ(Form1->FileListBox1->TopIndex(), top);
    PressRun();
    EXPECT_EQ(test::ReadBytes(L"alpha.txt"), kDoubled);
    EXPECT_EQ(test::ReadBytes(L"f120.txt"), kDoubled);
    // The file right after f120.txt: a selection restored one line off would double it.
    EXPECT_EQ(test::ReadBytes(L"f121.txt"), kText);
}

// ---- The end ----------------------------------------------------------------------

TEST_F(ProgramTest, ClosingTheWindowSavesTheSettings) {
    Start();
    PostMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::WaitUntil([] { return Application.Terminated(); }));
    // The seven lines of WriteSettings again, with the defaults and the folder on view as the last
    // one.
    EXPECT_EQ(test::ReadBytes(settings), "1\r\n1\r\n1\r\n1\r\n1\r\nvnl\r\n" + Narrow(Here()) + "\r\n");
    // With the file out of the way, a second save while the forms are destroyed would bring it
    // back and be noticed.
    DeleteFileW(settings.c_str());
    Application.DestroyForms();
    EXPECT_FALSE(test::Exists(settings)) << "saved once, at the close";
}

TEST_F(ProgramTest, QuitSavesOnceAndEndsWithoutTheCloseHandler) {
    Start();
    Menu(0, 2);
    // The command has ended the program by the time Menu returns, so no wait is needed, unlike
    // after the posted WM_CLOSE above.
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(test::ReadBytes(settings), "1\r\n1\r\n1\r\n1\r\n1\r\nvnl\r\n" + Narrow(Here()) + "\r\n");
    DeleteFileW(settings.c_str());
    Application.DestroyForms();
    EXPECT_FALSE(test::Exists(settings)) << "the close handler did not run";
}

TEST_F(ProgramTest, AMoveToAMonitorOfAnotherScaleLaysTheWindowOutAgain) {
    Start();
    // Up from a low scale, down from a high one: the window must fit the test's screen.
    const UINT to = Dpi() < 144 ? Dpi() * 3 / 2 : Dpi() * 2 / 3;
    // First the system asks what size the window wants there (WM_GETDPISCALEDSIZE).
    RECT before;
    GetWindowRect(Form1->Handle(), &before);
    SIZE wanted{};
    // The message must return a true value, which tells the system that the size in wanted is to
    // be used.
    ASSERT_TRUE(SendMessageW(Form1->Handle(), 0x02E4, to, reinterpret_cast<LPARAM>(&wanted)));
    RECT frameThere{0, 0, 0, 0};
    // Grown from an empty client area, the rectangle is exactly the frame with its menu bar at the
    // new scale. Taking it off the wanted size leaves the client area: from 96 to 144 a height of
    // 330 must become 495.
    plat::AdjustWindowRectForDpi(frameThere, static_cast<DWORD>(GetWindowLongW(Form1->Handle(), GWL_STYLE)), true,
                                 static_cast<DWORD>(GetWindowLongW(Form1->Handle(), GWL_EXSTYLE)), to);
    EXPECT_EQ(wanted.cx - (frameThere.right - frameThere.left), plat::Scale(513, to)) << "the client, exactly scaled";
    EXPECT_EQ(wanted.cy - (frameThere.bottom - frameThere.top), plat::Scale(330, to));
    // Then it suggests a place (its own size, the frame scaled along, is not taken).
    const RECT suggested{40, 30, 40 + MulDiv(before.right - before.left, static_cast<int>(to), static_cast<int>(Dpi())),
                         30 + MulDiv(before.bottom - before.top, static_cast<int>(to), static_cast<int>(Dpi()))};
    SendMessageW(Form1->Handle(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    RECT frame;
    GetWindowRect(Form1->Handle(), &frame);
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
    // The position comes from the suggestion and the size from the window's own answer, since a
    // frame doesn't grow in proportion to the scale.
    EXPECT_EQ(frame.right - frame.left, wanted.cx);
    EXPECT_EQ(frame.bottom - frame.top, wanted.cy);
    EXPECT_EQ(Form1->Dpi(), to);
    const struct {
        plat::Control* control;
        RECT place;
    } design[] = {{Form1->FileListBox1, {288, 8, 217, 241}}, {Form1->BitBtn1, {8, 296, 497, 25}}};
    for (const auto& d : design) {
        RECT r;
        GetWindowRect(d.control->Handle(), &r);
        MapWindowPoints(nullptr, Form1->Handle(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, plat::Scale(d.place.left, to));
        EXPECT_EQ(r.top, plat::Scale(d.place.top, to));
        EXPECT_EQ(r.right - r.left, plat::Scale(d.place.right, to));
        EXPECT_EQ(r.bottom - r.top, plat::Scale(d.place.bottom, to));
    }
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Form1->BitBtn1->Handle(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
    // A negative height in LOGFONT means the height of the characters without the leading: 8
    // points at 96 pixels per inch are 8 * 96 / 72 = 10.67, rounded to 11.
    EXPECT_EQ(lf.lfHeight, plat::Scale(-11, to));
    EXPECT_EQ(SendMessageW(Form1->FileListBox1->Handle(), LB_GETITEMHEIGHT, 0, 0), plat::Scale(16, to));
}

// Each control's text in its own font, as a person sees it.
struct Caption {
    std::wstring text;
    // Borrowed from the window or from UiFont; the tests here select it and don't delete it.
    HFONT font;
    plat::Control* control;  // null for a window caption or the About text
};

// Gathers the About text, both window captions and the text of each child control with the font
// the control reports, so the two tests below look at one and the same set. Start must have run,
// because both forms are read.
std::vector<Caption> Captions() {
    std::vector<Caption> captions = {{vrnl::kAboutText, plat::UiFont(plat::DpiOf(Form1->Handle())), nullptr}};
    for (plat::Form* f : {static_cast<plat::Form*>(Form1), static_cast<plat::Form*>(Form2)}) {
        captions.push_back({test::WindowText(f->Handle()), plat::UiFont(f->Dpi()), nullptr});
        for (plat::Control* c : f->Children())
            captions.push_back({c->Text(), reinterpret_cast<HFONT>(SendMessageW(c->Handle(), WM_GETFONT, 0, 0)), c});
    }
    return captions;
}

TEST_F(ProgramTest, EveryCaptionHasItsGlyphsOnANonRussianLocale) {
    Start();
    HDC dc = GetDC(nullptr);
    for (const Caption& caption : Captions()) {
        std::wstring text;
        for (wchar_t ch : caption.text)
            if (ch >= L' ') text += ch;
        if (text.empty()) continue;
        ASSERT_NE(caption.font, nullptr) << Narrow(text);
        // Each window asks for the face the rule gives, at the scaled height.
        LOGFONTW lf{};
        GetObjectW(caption.font, sizeof lf, &lf);
        EXPECT_STREQ(lf.lfFaceName, plat::UiFontFace(Dpi(), GetACP())) << Narrow(text);
        EXPECT_EQ(lf.lfHeight, Px(-11)) << Narrow(text);
        // Made anew for each caption, so that the lookup below uses that caption's font.
        const plat::SelectedObject font(dc, caption.font);
        std::vector<WORD> glyphs(text.size());
        // The flag makes a character that the font lacks come back as 0xFFFF, the value the loop
        // below looks for.
        GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
        for (size_t i = 0; i < text.size(); ++i) EXPECT_NE(glyphs[i], 0xFFFF) << Narrow(caption.text) << " at " << i;
    }
    ReleaseDC(nullptr, dc);
}

TEST_F(ProgramTest, EveryCaptionFitsItsControlOnCodePage1251) {
    // The captions are designed for the system font of a Russian Windows; elsewhere a
    // wider face stands in for it. The entries at each scale run under that locale.
    if (const char* acp = std::getenv("VRNL_EXPECT_ACP")) {
        // Where the variable is set, a wrong code page is a failure; without this check the test
        // would skip itself on the next line and go unnoticed.
        ASSERT_EQ(GetACP(), std::strtoul(acp, nullptr, 10));
    }
    if (GetACP() != 1251) GTEST_SKIP() << "needs the Russian code page 1251; the Dpi entries run it";
    Start();
    EXPECT_EQ(plat::DpiOf(Form1->Handle()), Dpi());
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Form1->BitBtn1->Handle(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, Px(-11)) << "8 points at this scale";
    HDC dc = GetDC(nullptr);
    // Counts the captions that were measured, so that a loop that passes over a control by mistake
    // can't let the test succeed.
    int checked = 0;
    for (const Caption& caption : Captions()) {
        // The designed overlap: the end of RadioButton2's caption lies under Edit1.
        if (!caption.control || caption.text.empty() || caption.control == Form2->RadioButton2) continue;
        wchar_t cls[16] = L"";
        GetClassNameW(caption.control->Handle(), cls, 16);
        if (_wcsicmp(cls, L"Button") != 0) continue;  // lists, boxes and the edit hold data, not captions
        const plat::SelectedObject font(dc, caption.font);
        SIZE extent{};
        GetTextExtentPoint32W(dc, caption.text.c_str(), static_cast<int>(caption.text.size()), &extent);
        // The types of a button are values in the low bits and not flags, so they are masked out
        // and compared as a whole.
        const LONG type = GetWindowLongW(caption.control->Handle(), GWL_STYLE) & BS_TYPEMASK;
        const bool mark = type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON;
        // The check mark and its gap: 13 and 4 pixels at 96 pixels per inch.
        const int needed = extent.cx + (mark ? Px(13 + 4) : 0);
        RECT r;
        GetClientRect(caption.control->Handle(), &r);
        // The width without line breaks has to fit the control's client area. An ampersand for an
        // access key is measured as a character too, so the check leans to the strict side.
        EXPECT_LE(needed, r.right) << Narrow(caption.text) << " at " << Dpi() << " dpi";
        ++checked;
    }
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(checked, 11) << "the run button, and ten captions of the options dialog";
}

}  // namespace
