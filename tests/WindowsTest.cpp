/*
 * Checks the window layer on live windows: dialog boxes, forms, controls, menus, the message loop
 * and fonts. A call that shows a box does not return until the box is answered, so those tests
 * first set up a helper driven by a timer, then make the call, then look at what the helper
 * recorded. Where the order of keys matters they are posted, and in the box tests a marker message
 * behind them tells when they have been handled. Rules that depend on monitors or code pages are
 * checked as plain functions on given numbers, so no such machine is needed.
 */
#include <windows.h>

#include <cstdlib>
#include <commctrl.h>

#include <algorithm>

#include "platform/win/Application.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Dpi.h"
#include "platform/win/DirectoryListBox.h"
#include "platform/win/DriveComboBox.h"
#include "platform/win/FileListBox.h"
#include "platform/io/FileMask.h"
#include "platform/win/FilterComboBox.h"
#include "platform/io/FileUtil.h"
#include "platform/win/Button.h"
#include "platform/win/CheckBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Form.h"
#include "platform/win/GroupBox.h"
#include "platform/win/MainMenu.h"
#include "platform/win/RadioButton.h"
#include "platform/io/IoError.h"
#include "tests/UiHelper.h"

using plat::Application;

namespace {

RECT ScreenRect(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return r;
}

// A form to put controls on, made visible at once.
class TestForm : public plat::Form {
public:
    TestForm(int w = 400, int h = 300, plat::BorderStyle b = plat::BorderStyle::Single)
        : plat::Form(L"Test form", w, h, b) {}
    // Lets a test finish the creation itself, once its controls have been added.
    void Created() { FinishCreate(); }
};

// ---- Boxes --------------------------------------------------------------------------

using BoxesTest = test::UiTest;

TEST_F(BoxesTest, TheConfirmationShowsItsEnglishTextsAndAnswers) {
    struct {
        test::Answer answer;
        plat::ModalResult expected;
    } cases[] = {
        {test::Answer::Enter, plat::mrOk},
        {test::Answer::Escape, plat::mrCancel},
        {test::Answer::CloseButton, plat::mrCancel},
        {test::Answer::ClickSecond, plat::mrCancel},
    };
    for (const auto& c : cases) {
        // Made before the question, because ConfirmDlg blocks here and the watcher's timer must
        // already be running in its loop.
        test::BoxWatcher watcher(c.answer);
        EXPECT_EQ(plat::ConfirmDlg(L"Дублировать строки в 3 файлах ?", nullptr), c.expected);
        ASSERT_TRUE(watcher.seen.shown);
        EXPECT_EQ(watcher.seen.caption, L"Confirm");
        EXPECT_EQ(watcher.seen.texts, (std::vector<std::wstring>{L"Дублировать строки в 3 файлах ?"}));
        EXPECT_EQ(watcher.seen.buttons, (std::vector<std::wstring>{L"OK", L"Cancel"}));
        EXPECT_TRUE(watcher.seen.hasIcon);
        EXPECT_EQ(watcher.seen.defaultId, IDOK);
        const RECT& f = watcher.seen.frame;
        // Centred on the whole screen, as the box has no owner. Two pixels are allowed for the
        // halves lost in rounding.
        EXPECT_NEAR((f.left + f.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
        EXPECT_NEAR((f.top + f.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2);
    }
}

// Keys posted to the question's focused button (OK) from inside its modal loop, then a
// marker posted behind them: the queue is one, so when the marker arrives every key
// before it has been handled, and the box is either answered or still shown. A box
// still shown is then cancelled by the test.
class KeysToTheBox {
public:
    // One posted message: its number, the key in wParam and the keyboard's bits in lParam.
    struct Key {
        UINT message;
        WPARAM key;
        LPARAM bits;
    };
    // A step that is no key: the box loses the activation to another window and gets it
    // back, in its place among the keys.
    static constexpr UINT kDeactivate = WM_APP + 1;
    explicit KeysToTheBox(std::vector<Key> keys) : keys_(std::move(keys)) {
        script_ = this;
        // A message-only window is never shown and takes no focus, yet it receives posted messages
        // in the same queue as the keys.
        marker_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(marker_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MarkerProc));
        // A visible window of this thread that can take the activation from the box.
        elsewhere_ = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                                     nullptr, nullptr);
        timer_ = SetTimer(nullptr, 0, 20, Tick);
    }
    ~KeysToTheBox() {
        // The timer stops first, so no tick can post to the marker while the windows are being
        // destroyed.
        KillTimer(nullptr, timer_);
        DestroyWindow(marker_);
        DestroyWindow(elsewhere_);
        script_ = nullptr;
    }
    // True when the keys did not answer the box. It is set as the marker arrives.
    bool shownBehindTheKeys = false;
    // Stays false when the box's loop ends before the marker is handled, which can happen once the
    // keys have answered the box.
    bool markerSeen = false;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        // Once box_ is set the keys have been posted, and later ticks do nothing.
        if (!script_ || script_->box_) return;
        const auto boxes = test::VisibleBoxes();
        if (boxes.empty()) return;
        script_->box_ = boxes.front();
        // Read once, so that a press and its release go to the same control.
        HWND focus = GetFocus();
        for (const Key& k : script_->keys_) {
            // The step goes to the marker window instead of the focus, and so is carried out
            // between the keys around it and not at once.
            if (k.message == kDeactivate)
                PostMessageW(script_->marker_, kDeactivate, 0, 0);
            else
                PostMessageW(focus, k.message, k.key, k.bits);
        }
        PostMessageW(script_->marker_, WM_APP, 0, 0);
    }
    static LRESULT CALLBACK MarkerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == kDeactivate && script_) {
            // The focus is kept and put back, so that the release still reaches the button that
            // had the press. Only the loss of activation in between is under test.
            const HWND focus = GetFocus();
            SetActiveWindow(script_->elsewhere_);
            SetActiveWindow(script_->box_);
            SetFocus(focus);
            return 0;
        }
        if (msg == WM_APP && script_) {
            script_->markerSeen = true;
            // The box may be destroyed by now, so the handle is checked before its visibility.
            script_->shownBehindTheKeys = IsWindow(script_->box_) && IsWindowVisible(script_->box_);
            // Without this an unanswered question would block the test for good. It is also why
            // the unanswered cases expect mrCancel.
            if (script_->shownBehindTheKeys) PostMessageW(script_->box_, WM_COMMAND, IDCANCEL, 0);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    // The timer and window procedures are static and get no object, so they reach the running
    // script through this. One script may live at a time.
    static inline KeysToTheBox* script_ = nullptr;
    std::vector<Key> keys_;
    HWND marker_;
    HWND elsewhere_;
    HWND box_ = nullptr;
    UINT_PTR timer_;
};

// A box answers at a key's release, and only for a press whose key-down it received:
// not for the repeats or the release of a key held since before it appeared.
TEST_F(BoxesTest, ABoxTakesOnlyAPressOfItsOwnAtTheRelease) {
    // Bit 30 says the key was down before the message, and bit 31 that it is being released. A
    // first press has neither, a repeat has bit 30, a release has both.
    constexpr LPARAM kPress = 1, kRepeat = 1 | (1 << 30), kRelease = static_cast<LPARAM>(0xC0000001);
    using K = KeysToTheBox::Key;
    const struct {
        const char* what;
        std::vector<K> keys;
        // Needed beside the result: "Esc pressed" and a question cancelled by the marker both give
        // mrCancel, and only this tells them apart.
        bool answered;
        plat::ModalResult result;
    } cases[] = {
        {"Enter pressed", {{WM_KEYDOWN, VK_RETURN, kPress}, {WM_KEYUP, VK_RETURN, kRelease}}, true, plat::mrOk},
        {"Enter pressed and held",
         {{WM_KEYDOWN, VK_RETURN, kPress}, {WM_KEYDOWN, VK_RETURN, kRepeat}, {WM_KEYUP, VK_RETURN, kRelease}},
         true, plat::mrOk},
        {"Enter down, not yet up", {{WM_KEYDOWN, VK_RETURN, kPress}}, false, plat::mrCancel},
        {"repeats and the release of an Enter held from before",
         {{WM_KEYDOWN, VK_RETURN, kRepeat}, {WM_KEYDOWN, VK_RETURN, kRepeat}, {WM_KEYUP, VK_RETURN, kRelease}},
         false, plat::mrCancel},
        {"the release alone", {{WM_KEYUP, VK_RETURN, kRelease}}, false, plat::mrCancel},
        {"Esc pressed", {{WM_KEYDOWN, VK_ESCAPE, kPress}, {WM_KEYUP, VK_ESCAPE, kRelease}}, true, plat::mrCancel},
        {"an Esc held from before", {{WM_KEYDOWN, VK_ESCAPE, kRepeat}, {WM_KEYUP, VK_ESCAPE, kRelease}}, false,
         plat::mrCancel},
        {"Space pressed on OK", {{WM_KEYDOWN, VK_SPACE, kPress}, {WM_KEYUP, VK_SPACE, kRelease}}, true, plat::mrOk},
        {"a Space held from before", {{WM_KEYDOWN, VK_SPACE, kRepeat}, {WM_KEYUP, VK_SPACE, kRelease}}, false,
         plat::mrCancel},
        {"Enter pressed, the box deactivated before the release",
         {{WM_KEYDOWN, VK_RETURN, kPress}, {KeysToTheBox::kDeactivate, 0, 0}, {WM_KEYUP, VK_RETURN, kRelease}}, false,
         plat::mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeysToTheBox script(c.keys);
        EXPECT_EQ(plat::ConfirmDlg(L"Дублировать строки в 3 файлах ?", nullptr), c.result);
        if (c.answered) {
            // Either the marker was never handled, because the loop ended first, or it came and
            // found the box gone.
            EXPECT_FALSE(script.markerSeen && script.shownBehindTheKeys) << "not answered";
        } else {
            EXPECT_TRUE(script.shownBehindTheKeys) << "answered by keys that are not its own";
        }
    }
}

// A box within a box (a repaint's error over the question, say): the inner one takes
// its own presses, Space among them, and the outer one its own once it is alone again.
TEST_F(BoxesTest, ABoxWithinABoxTakesItsOwnPresses) {
    // These are static because the window procedure and the timer callback are lambdas without
    // captures, turned into plain function pointers.
    static HWND outer = nullptr, inner = nullptr;
    static int step = 0;
    static bool innerAnswered = false;
    // Static values outlive the test, so they are set again for a run that repeats it.
    outer = inner = nullptr;
    step = 0;
    innerAnswered = false;
    const HWND marker = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(marker, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                          // ShowMessage blocks inside this window procedure, which the outer box's
                          // loop called, so the inner loop runs nested in the outer one.
                          if (msg == WM_APP) {  // inside the outer box's loop: the inner box
                              plat::ShowMessage(L"Внутреннее окно", nullptr);
                              return 0;
                          }
                          if (msg == WM_APP + 1) {  // behind Space on the inner box's OK
                              // Handled after both Space messages, so the inner box is gone by now
                              // if it took the press.
                              innerAnswered = !IsWindow(inner) || !IsWindowVisible(inner);
                              // Closes the inner box when Space did not, so that the test goes on
                              // and fails instead of hanging.
                              if (!innerAnswered) PostMessageW(inner, WM_COMMAND, IDOK, 0);
                              return 0;
                          }
                          return DefWindowProcW(hwnd, msg, wp, lp);
                      }));
    static HWND markerWindow = nullptr;
    markerWindow = marker;
    // Each tick moves at most one step on. Step 0 waits for the question and asks for the inner
    // box, step 1 waits for both and presses Space, step 2 waits until only the question is left
    // and presses Escape.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) CALLBACK {
        const auto boxes = test::VisibleBoxes();
        if (step == 0 && boxes.size() == 1) {
            outer = boxes.front();
            PostMessageW(markerWindow, WM_APP, 0, 0);
            step = 1;
        } else if (step == 1 && boxes.size() == 2) {
            // The order in which the boxes are listed is not relied on: the inner one is the one
            // that is not the outer.
            inner = boxes.front() == outer ? boxes.back() : boxes.front();
            // With both boxes up, the focus is expected on the inner box's OK button.
            const HWND focus = GetFocus();
            PostMessageW(focus, WM_KEYDOWN, VK_SPACE, 1);
            PostMessageW(focus, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001));
            PostMessageW(markerWindow, WM_APP + 1, 0, 0);
            step = 2;
        } else if (step == 2 && boxes.size() == 1 && boxes.front() == outer) {
            const HWND focus = GetFocus();
            PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 1);
            PostMessageW(focus, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001));
            step = 3;
        }
    });
    EXPECT_EQ(plat::ConfirmDlg(L"Дублировать строки в 3 файлах ?", nullptr), plat::mrCancel);
    KillTimer(nullptr, timer);
    DestroyWindow(marker);
    // Shows that the whole sequence ran, since mrCancel alone does not prove that an inner box
    // appeared.
    EXPECT_EQ(step, 3);
    EXPECT_TRUE(innerAnswered) << "Space on the inner box's button did nothing";
}

// At the display scale the session runs at (tests/at-dpi sets it; 96 otherwise).
TEST_F(BoxesTest, TheBoxesAreLaidOutAtTheDisplayScale) {
    const char* env = std::getenv("VRNL_EXPECT_DPI");
    const UINT dpi = env ? static_cast<UINT>(std::strtoul(env, nullptr, 10)) : plat::kDesignDpi;
    // With another scale than expected the sizes below would mean nothing, so the test stops here.
    ASSERT_EQ(plat::SystemDpi(), dpi);
    for (int kind = 0; kind < 2; ++kind) {
        test::BoxWatcher watcher(test::Answer::Enter);
        if (kind == 0)
            plat::ConfirmDlg(L"Дублировать строки в 3 файлах ?", nullptr);
        else
            plat::ShowMessage(L"Вспомогательная утилита", nullptr);
        ASSERT_TRUE(watcher.seen.shown);
        // A negative height is that of the characters, without the space above them that the font
        // adds.
        EXPECT_EQ(watcher.seen.textFontHeight, plat::Scale(-11, dpi));
        EXPECT_EQ(watcher.seen.textFontFace, plat::UiFontFace(dpi, GetACP()));
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(watcher.seen.buttonSizes.empty());
        for (const SIZE& b : watcher.seen.buttonSizes) {
            EXPECT_EQ(b.cx, plat::Scale(75, dpi));
            EXPECT_EQ(b.cy, plat::Scale(25, dpi));
        }
    }
}

TEST_F(BoxesTest, TheSimpleBoxHasTheTitleOneOkAndNoIcon) {
    // With OK as its only button, the box must still close on Escape.
    for (test::Answer answer : {test::Answer::Enter, test::Answer::Escape}) {
        test::BoxWatcher watcher(answer);
        plat::ShowMessage(L"      Вспомогательная утилита", nullptr);
        ASSERT_TRUE(watcher.seen.shown);
        // The application's title, which the fixture sets before each test.
        EXPECT_EQ(watcher.seen.caption, L"Varnel 1.0");
        EXPECT_EQ(watcher.seen.buttons, (std::vector<std::wstring>{L"OK"}));
        EXPECT_FALSE(watcher.seen.hasIcon);
        // The leading spaces are part of the text and must not be trimmed.
        EXPECT_EQ(watcher.seen.texts, (std::vector<std::wstring>{L"      Вспомогательная утилита"}));
    }
}

TEST_F(BoxesTest, TheSimpleBoxWrapsAtHalfTheScreen) {
    std::wstring longText;
    // Six characters 60 times make 360, more than half a screen takes on one line.
    for (int i = 0; i < 60; ++i) longText += L"слово ";
    test::BoxWatcher watcher(test::Answer::Enter);
    plat::ShowMessage(longText, nullptr);
    ASSERT_TRUE(watcher.seen.shown);
    const RECT& f = watcher.seen.frame;
    // The limit is on the text, and the frame is wider by its margins and borders. Sixty pixels
    // are allowed for those.
    EXPECT_LE(f.right - f.left, GetSystemMetrics(SM_CXSCREEN) / 2 + 60);
    EXPECT_GT(f.bottom - f.top, 80) << "the text takes several lines";
}

// The rule is one of code order: "?" comes after "." and gets its full stop, "!" and "-" come
// before it and do not.
TEST(ErrorBox, AFullStopIsAddedUnlessTheLastCharacterIsAtMostAFullStop) {
    // By code, "!" is 0x21, "-" 0x2D, "." 0x2E and "?" 0x3F, and Cyrillic letters lie far above.
    // An empty message has no last character and stays empty.
    struct {
        const wchar_t* message;
        const wchar_t* shown;
    } cases[] = {
        {L"File not found", L"File not found."},
        {L"I/O error 32", L"I/O error 32."},
        {L"", L""},
        {L"Done.", L"Done."},
        {L"Why?", L"Why?."},
        {L"Stop!", L"Stop!"},
        {L"a-", L"a-"},
        {L"Ошибка", L"Ошибка."},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::FailureText(c.message), c.shown) << test::Narrow(c.message);
}

TEST(ErrorBox, DetailsFollowTheMessageOnLinesOfTheirOwn) {
    plat::EInOutError held(32);
    EXPECT_EQ(plat::FailureText(held), L"I/O error 32.");
    held.AddDetail(L"C:\\Messages\\b.txt");
    // This last line also ends in a character above the full stop, and yet gets none, because only
    // the message is looked at.
    held.AddDetail(L"Обработано файлов: 3 из 20");
    EXPECT_EQ(plat::FailureText(held), L"I/O error 32.\nC:\\Messages\\b.txt\nОбработано файлов: 3 из 20")
        << "the full stop goes on the message's own line";
    EXPECT_STREQ(held.what(), "I/O error 32") << "what() stays the message";
}

using ErrorBoxTest = test::UiTest;

TEST_F(ErrorBoxTest, AnExceptionLeavingAHandlerIsShownAndTheProgramGoesOn) {
    TestForm form;
    plat::Button button(form, L"Run", 8, 8, 100, 25);
    int runs = 0;
    // The exception leaves the handler while the window is still dealing with the click, so it
    // must be caught and shown before it gets back to SendMessageW.
    button.OnClick = [&] {
        ++runs;
        throw plat::EInOutError(2);
    };
    form.Created();
    form.Show();
    {
        // The block ends this watcher's life before the next one is made, as only one can be
        // registered at a time.
        test::BoxWatcher watcher(test::Answer::Enter);
        // Returns only after the error box has been answered, so the record is complete on the
        // next line.
        SendMessageW(button.Handle(), BM_CLICK, 0, 0);
        ASSERT_TRUE(watcher.seen.shown);
        EXPECT_EQ(watcher.seen.caption, L"Varnel 1.0");
        EXPECT_EQ(watcher.seen.texts, (std::vector<std::wstring>{L"File not found."}));
        EXPECT_EQ(watcher.seen.buttons, (std::vector<std::wstring>{L"OK"}));
        EXPECT_TRUE(watcher.seen.hasIcon);
        EXPECT_EQ(watcher.seen.owner, form.Handle()) << "owned by the window whose handler raised it";
        EXPECT_FALSE(watcher.seen.ownerEnabled) << "which takes no input meanwhile";
    }
    EXPECT_EQ(runs, 1);
    // The form was disabled while the box was up and must take input again afterwards.
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
    test::BoxWatcher again(test::Answer::Enter);
    // A second click shows that the program goes on: the handler runs again and its error gets one
    // box of its own.
    SendMessageW(button.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(again.boxes, 1);
}

// ---- Forms and controls ---------------------------------------------------------------

using FormTest = test::UiTest;

// The manifest asks for the common controls of version 6 (the test programs carry the
// program's): the controls are drawn in the system's visual style on Windows.
TEST_F(FormTest, TheCommonControlsAreThoseOfVersion6) {
    TestForm form;
    plat::Button button(form, L"Run", 8, 8, 100, 25);
    // The library the button's class comes from: the one the manifest chose.
    HMODULE comctl = nullptr;
    // Finds the module that holds the class's window procedure. The class is asked, not the
    // window, so a procedure set on this one button would not mislead it. The reference count is
    // left alone, so there is nothing to free.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(GetClassLongPtrW(button.Handle(), GCLP_WNDPROC)), &comctl));
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(comctl, path, MAX_PATH);
    // Its own folder under WinSxS says which it is (Wine's copy of version 6 reports 5
    // from DllGetVersion, so the folder is what tells).
    std::wstring folder = path;
    // The case of a path can vary, so it is lowered before the search.
    CharLowerBuffW(folder.data(), static_cast<DWORD>(folder.size()));
    EXPECT_NE(folder.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::wstring::npos)
        << test::Narrow(path);
    SIZE ideal{};
    EXPECT_TRUE(SendMessageW(button.Handle(), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)))
        << "a message only the version-6 button knows";
}

// Placement as a function of the monitors: Wine here has one screen, Windows often
// several. A main window centres on the work area of its monitor, a dialog on its
// main window, and either stays inside that monitor's work area.
TEST(Form, APlaceStaysOnTheMonitorOfTheWindow) {
    const RECT primary{0, 0, 1920, 1080};
    // The place is centred first and then kept inside the work area. For "centred", (1920 - 530) /
    // 2 is 695 and (1080 - 390) / 2 is 345. For the dialog near the bottom right, 1500 + 92 is
    // 1592, but the last place that fits is 1920 - 345, so 1575. A window too large for the area
    // starts at its left and top edges, so that its caption can be reached.
    const struct {
        const char* name;
        SIZE size;
        RECT centre;  // the work area, or the main window for a dialog
        RECT work;
        POINT expected;
    } cases[] = {
        // One monitor at the origin, all of it work area: centred, a negative place 0.
        {"centred", {530, 390}, primary, primary, {695, 345}},
        {"larger than the screen", {2000, 1200}, primary, primary, {0, 0}},
        {"dialog on its window", {345, 360}, {100, 100, 630, 490}, primary, {192, 115}},
        {"dialog of a window at the top left", {345, 360}, {-200, -100, 330, 290}, primary, {0, 0}},
        // Monitors beside the primary: the place is on them, not sent to the primary.
        {"left of the primary", {530, 390}, {-1920, 0, 0, 1080}, {-1920, 0, 0, 1080}, {-1225, 345}},
        {"above the primary", {530, 390}, {0, -1080, 1920, 0}, {0, -1080, 1920, 0}, {695, -735}},
        {"right of the primary", {530, 390}, {1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, {2615, 345}},
        {"dialog near the left edge of a left monitor", {345, 360}, {-2050, 10, -1520, 400}, {-1920, 0, 0, 1080},
         {-1920, 25}},
        {"dialog near the bottom right of its monitor", {345, 360}, {1500, 800, 2030, 1190}, primary, {1575, 720}},
        // Another scale: the window is larger, the rule the same.
        {"at 150 %", {795, 585}, {0, 0, 2880, 1620}, {0, 0, 2880, 1620}, {1042, 517}},
        // A taskbar on the left: the work area begins after it.
        {"taskbar on the left", {530, 390}, {62, 0, 1920, 1080}, {62, 0, 1920, 1080}, {726, 345}},
        {"taskbar on the left, larger", {2000, 1200}, {62, 0, 1920, 1080}, {62, 0, 1920, 1080}, {62, 0}},
    };
    for (const auto& c : cases) {
        const POINT at = plat::PlaceWindow(c.size, c.centre, c.work);
        EXPECT_EQ(at.x, c.expected.x) << c.name;
        EXPECT_EQ(at.y, c.expected.y) << c.name;
    }
}

// The icon holds an image for each size Windows asks at the scales it has (16 and 32
// at 100 %, 20 and 40 at 125 %, 24 and 48 at 150 %, 32 and 64 at 200 %, and 256 for
// the large views). The test programs carry the program's icon.
TEST(Form, TheIconHoldsAnImageForEveryScale) {
    // A null module means the running program, so this looks at the icon linked into the test
    // itself.
    HRSRC group = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
    ASSERT_NE(bytes, nullptr);
    WORD count = 0;
    // The group begins with three 16-bit values, of which the count is the third, at offset 4. The
    // entries follow at offset 6.
    memcpy(&count, bytes + 4, 2);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const BYTE width = bytes[6 + 14 * i];  // GRPICONDIRENTRY: 14 bytes, the width first
        // One byte cannot hold 256, so the format writes it as 0.
        sizes.push_back(width == 0 ? 256 : width);
    }
    std::sort(sizes.begin(), sizes.end());
    // The whole list is compared, so a size that is missing, extra or there twice fails.
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
}

TEST_F(FormTest, ClientSizeCentringAndPlaceKept) {
    TestForm form(513, 330);
    plat::MainMenu menu;
    int top = menu.AddTop(L"Файл");
    menu.AddItem(top, L"Выход", [] {});
    // The menu is set before the form is shown. It takes its height from the window, yet the
    // client area below must still be 513 by 330.
    form.SetMenu(menu);
    form.Show();
    RECT client;
    GetClientRect(form.Handle(), &client);
    EXPECT_EQ(client.right, 513);
    EXPECT_EQ(client.bottom, 330);
    RECT r = ScreenRect(form.Handle());
    EXPECT_NEAR(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2, 1);
    EXPECT_NEAR(r.top, (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 1);
    EXPECT_FALSE(GetWindowLongW(form.Handle(), GWL_STYLE) & WS_THICKFRAME) << "not resizable";

    // The zero width and height are ignored because of SWP_NOSIZE, so only the place changes.
    SetWindowPos(form.Handle(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    form.Hide();
    // Only the first showing centres the form. A second must leave it where it was put.
    form.Show();
    r = ScreenRect(form.Handle());
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
}

TEST_F(FormTest, AFormLargerThanTheScreenStartsAtZero) {
    // Centring alone would put the corner at about -100, off the screen, so this checks that the
    // place is held at 0.
    TestForm form(GetSystemMetrics(SM_CXSCREEN) + 200, GetSystemMetrics(SM_CYSCREEN) + 200);
    form.Show();
    RECT r = ScreenRect(form.Handle());
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
}

TEST_F(FormTest, ASecondFormCentresOnTheFirst) {
    TestForm main(513, 330);
    TestForm dialog(329, 322, plat::BorderStyle::Dialog);
    dialog.centreOn = &main;
    // The main form is shown first, so that it has its final place when the dialog is centred on
    // it.
    main.Show();
    dialog.Show();
    RECT m = ScreenRect(main.Handle()), d = ScreenRect(dialog.Handle());
    // Compared without a tolerance, so the halving here must round as the form's own does.
    EXPECT_EQ(d.left, m.left + ((m.right - m.left) - (d.right - d.left)) / 2);
    EXPECT_EQ(d.top, m.top + ((m.bottom - m.top) - (d.bottom - d.top)) / 2);
    const LONG style = GetWindowLongW(dialog.Handle(), GWL_STYLE);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
}

// Enter clicks a focused push button as the key is released, and only for a press the
// form received. Keys are posted with the bits the keyboard gives them (bit 30: the key
// was down already, a repeat), so none can be lost, and each step's keys have all been
// handled when Pump returns.
TEST_F(FormTest, EnterClicksAButtonAtTheReleaseOfAPressOfItsOwn) {
    // Press, Repeat and Release post a key to whatever has the focus. The other steps move the
    // focus or the activation between keys.
    enum Step { Press, Repeat, Release, FocusOther, FocusButton, Deactivate };
    const struct {
        const char* what;
        std::vector<Step> steps;
        int clicks;
    } cases[] = {
        {"a press", {Press, Release}, 1},
        {"a press held, its repeats", {Press, Repeat, Repeat, Release}, 1},
        {"the repeats and release of a key held from before", {Repeat, Repeat, Release}, 0},
        {"a release alone", {Release}, 0},
        {"a press whose release went to another control, then a release alone",
         {Press, FocusOther, Release, FocusButton, Release}, 0},
        {"a press whose release went to another window, then a release alone", {Press, Deactivate, Release}, 0},
        {"a press on another control, the release on the button", {FocusOther, Press, FocusButton, Release}, 0},
    };
    TestForm form;
    plat::Button button(form, L"Run", 8, 8, 100, 25);
    // A second control that can take the focus, so that a press and its release can be split
    // between two.
    plat::CheckBox other(form, L"Другой", 8, 48, 100, 25);
    int clicks = 0;
    button.OnClick = [&] { ++clicks; };
    form.Created();
    form.Show();
    HWND elsewhere = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                     nullptr, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one form, so each begins with the form active, the button focused and
        // the count at 0.
        SetActiveWindow(form.Handle());
        button.SetFocus();
        ASSERT_TRUE(test::WaitUntil([&] { return button.Focused(); }));
        clicks = 0;
        for (Step step : c.steps) {
            // Read again for each step, because the step before may have moved the focus.
            HWND focus = GetFocus();
            switch (step) {
                case Press: PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 1); break;
                case Repeat: PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 1 | (1 << 30)); break;
                case Release: PostMessageW(focus, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001)); break;
                case FocusOther: other.SetFocus(); break;
                case FocusButton: button.SetFocus(); break;
                case Deactivate:
                    // The form loses the activation and gets it back with the button focused as
                    // before, so the release reaches the same button. The press must still be
                    // forgotten.
                    SetActiveWindow(elsewhere);
                    SetActiveWindow(form.Handle());
                    button.SetFocus();
                    break;
            }
            test::Pump();
            // Checked after the press and each repeat, since the final count alone would not show
            // a click that came too early.
            if (step == Press || step == Repeat) {
                EXPECT_EQ(clicks, 0) << "a click before the release";
            }
        }
        EXPECT_EQ(clicks, c.clicks);
    }
    DestroyWindow(elsewhere);
}

TEST_F(FormTest, ControlsSitWhereTheDesignSaysAndTabFollowsTheirOrder) {
    TestForm form(329, 322);
    plat::Button first(form, L"OK", 8, 280, 145, 33);
    plat::CheckBox check(form, L"Пропускать пустые строки", 16, 104, 169, 25, true);
    plat::GroupBox frame(form, L"Общие", 8, 0, 313, 81);
    // Made as a child of the group box, so its place counts from there: 8 + 8 is 16 across and 0 +
    // 16 is 16 down in the form.
    plat::CheckBox inner(frame, L"Запрос на подтверждение", 8, 16, 169, 17);
    form.Created();
    form.Show();

    auto placeOf = [&](const plat::Control& c) {
        RECT r = ScreenRect(c.Handle());
        // Turns screen coordinates into the form's client ones. A RECT is passed as two points,
        // its top left and bottom right corners.
        MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    EXPECT_EQ(placeOf(first).left, 8);
    EXPECT_EQ(placeOf(first).top, 280);
    EXPECT_EQ(placeOf(first).right - placeOf(first).left, 145);
    EXPECT_EQ(placeOf(first).bottom - placeOf(first).top, 33);
    EXPECT_EQ(placeOf(inner).left, 16) << "placed relative to its group box";
    EXPECT_EQ(placeOf(inner).top, 16);
    EXPECT_TRUE(check.Checked());

    ASSERT_TRUE(test::WaitUntil([&] { return first.Focused(); })) << "the first control gets the focus";
    test::PressKey(first.Handle(), VK_TAB);
    EXPECT_TRUE(check.Focused());
    // The next stop is the check box inside the frame: the frame itself takes no focus.
    test::PressKey(check.Handle(), VK_TAB);
    EXPECT_TRUE(inner.Focused());
    // After the last control Tab goes round to the first.
    test::PressKey(inner.Handle(), VK_TAB);
    EXPECT_TRUE(first.Focused());
}

TEST_F(FormTest, RadioButtonsOfOneParentFormAGroup) {
    TestForm form;
    plat::RadioButton one(form, L"В исходный файл", 16, 200, 121, 17, true);
    plat::RadioButton two(form, L"В другой файл :          * .", 16, 232, 161, 17);
    plat::Edit edit(form, L"vnl", 160, 232, 25, 21, 3);
    std::vector<std::string> clicks;
    one.OnClick = [&] { clicks.push_back("one"); };
    two.OnClick = [&] { clicks.push_back("two"); };
    form.Created();
    form.Show();

    SendMessageW(two.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(two.Checked());
    EXPECT_FALSE(one.Checked());
    // Checking a button from code must clear the other one too, as a click does.
    one.SetChecked(true);
    EXPECT_FALSE(two.Checked());
    SendMessageW(one.Handle(), BM_CLICK, 0, 0);  // already checked: no change
    // One entry for "one", although it was both set and clicked.
    EXPECT_EQ(clicks, (std::vector<std::string>{"two", "one"}));

    // The edit starts with "vnl", which already fills its three places, so it is emptied before
    // the typing.
    SendMessageW(edit.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    // Sent as typed characters, because the limit applies to typing and not to a text set by
    // WM_SETTEXT. The letters after "abc" are refused.
    for (wchar_t c : std::wstring(L"abcdef")) SendMessageW(edit.Handle(), WM_CHAR, c, 1);
    EXPECT_EQ(edit.Text(), L"abc") << "at most three characters typed";
    edit.SetEnabled(false);
    EXPECT_FALSE(edit.Enabled());
}

TEST_F(FormTest, MenuItemsRunTheirHandlers) {
    TestForm form;
    plat::MainMenu menu;
    int clicked = 0;
    int top = menu.AddTop(L"Помощь");
    UINT id = menu.AddItem(top, L"О программе", [&] { ++clicked; });
    form.SetMenu(menu);
    // This is what Windows sends when an item is chosen: the item's id in the low word and 0, for
    // a menu, in the high word.
    SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    EXPECT_EQ(clicked, 1);
    wchar_t text[64];
    // Looks in the first top-level menu, so this also shows that the item was put under its
    // heading.
    GetMenuStringW(GetSubMenu(GetMenu(form.Handle()), 0), id, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"О программе");
}

TEST_F(FormTest, ClosingTheMainFormEndsTheLoopAndTerminateToo) {
    auto* main = Application.CreateForm<TestForm>();
    int closes = 0;
    main->OnClose = [&] { ++closes; };
    // Run blocks, so the close comes from a timer that fires inside its loop. The timer is killed
    // at its first tick and so acts once.
    SetTimer(main->Handle(), 1, 50, [](HWND hwnd, UINT, UINT_PTR id, DWORD) CALLBACK {
        KillTimer(hwnd, id);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    Application.Run();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Application.Terminated());
    // Destroys the first form, so main must not be used after this, and the next form is created
    // with none left before it.
    Application.DestroyForms();

    auto* other = Application.CreateForm<TestForm>();
    other->OnClose = [&] { ++closes; };
    SetTimer(other->Handle(), 1, 50, [](HWND hwnd, UINT, UINT_PTR id, DWORD) CALLBACK {
        KillTimer(hwnd, id);
        Application.Terminate();
    });
    // The loop must run again although the application was terminated before, and end this time by
    // Terminate alone.
    Application.Run();
    EXPECT_EQ(closes, 1) << "Terminate does not close the form";
}

// Which face, as a function of the scale and the code page: what Windows shows of a
// raster face (its few sizes, no Cyrillic outside code page 1251) Wine does not.
TEST(Form, TheFontFaceFollowsTheScaleAndTheCodePage) {
    // MS Sans Serif is expected only where both conditions hold, 96 dpi and code page 1251.
    // Changing either one gives Microsoft Sans Serif.
    const struct {
        unsigned dpi, codePage;
        const wchar_t* face;
    } cases[] = {
        {96, 1251, L"MS Sans Serif"},         {96, 1252, L"Microsoft Sans Serif"},
        {96, 932, L"Microsoft Sans Serif"},   {96, 65001, L"Microsoft Sans Serif"},
        {120, 1251, L"Microsoft Sans Serif"}, {144, 1251, L"Microsoft Sans Serif"},
        {192, 1251, L"Microsoft Sans Serif"}, {144, 1252, L"Microsoft Sans Serif"},
    };
    for (const auto& c : cases) EXPECT_STREQ(plat::UiFontFace(c.dpi, c.codePage), c.face) << c.dpi << " " << c.codePage;
}

TEST_F(FormTest, TheFormFontHasCyrillicOnANonRussianLocale) {
    LOGFONTW lf{};
    GetObjectW(plat::UiFont(), sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -11);
    // The character set is asked for by name and does not follow the locale, so Cyrillic is there
    // on any system language.
    EXPECT_EQ(lf.lfCharSet, RUSSIAN_CHARSET);
    EXPECT_STREQ(lf.lfFaceName, plat::UiFontFace(96, GetACP()));

    // Ё and ё are written out because they lie outside the run from А to я, and № because it is no
    // letter at all.
    const std::wstring letters = L"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя№";
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, plat::UiFont());
    std::vector<WORD> glyphs(letters.size());
    // The flag makes a missing character come back as 0xFFFF. Without it the font's default glyph
    // would be returned and the check below would prove nothing.
    ASSERT_NE(GetGlyphIndicesW(dc, letters.c_str(), static_cast<int>(letters.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS),
              GDI_ERROR);
    // The old font goes back before the context is released, so that the shared font is not left
    // selected in it.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    for (size_t i = 0; i < letters.size(); ++i) EXPECT_NE(glyphs[i], 0xFFFF) << "missing glyph " << i;
}

}  // namespace
