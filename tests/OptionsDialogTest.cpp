/*
 * Drives the options dialog of a running program through window messages and checks what reaches
 * its controls, the global Options and the settings file. The tests open the dialog from the main
 * window's menu, act on the controls as a user would, and let the dialog's own handlers do the
 * rest. Edits live in the controls alone until OK moves them to Options and to the file together;
 * Cancel and closing refill the controls from Options instead. Form1, Form2 and Options are shared
 * globals, so what one step leaves in them is where the next one begins.
 */
#include <windows.h>
#include <commctrl.h>

#include "core/Options.h"
#include "platform/win/Application.h"
#include "tests/ProgramFixture.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

using plat::Application;
using vrnl::Form1;
using vrnl::Form2;
using vrnl::Options;

namespace {

class OptionsDialogTest : public test::ProgramFixture {
protected:
    // The base class prepares the surroundings first, then the program is started, so the forms
    // have window handles before a test body sends them anything. A settings file written later,
    // in the test itself, no longer affects the options in memory.
    void SetUp() override {
        test::ProgramFixture::SetUp();
        Start();
    }
    // "Настройки" / "Опции...".
    void Open() { Menu(1, 0); }
    // SendMessageW returns after the button's handler has run, so the result can be checked on the
    // next line. If the handler shows a message box, the call waits for it too: something that
    // answers the box must exist before the click.
    static void Click(plat::Control* c) { SendMessageW(c->Handle(), BM_CLICK, 0, 0); }
    // Replaces the text the way a keyboard does: select everything, clear it, then send the
    // characters one at a time. They pass the box's character filter and length limit, which
    // WM_SETTEXT would go round. An empty text just leaves the box empty.
    static void Type(plat::Control* edit, const std::wstring& text) {
        SendMessageW(edit->Handle(), EM_SETSEL, 0, -1);
        SendMessageW(edit->Handle(), WM_CLEAR, 0, 0);
        for (wchar_t c : text) SendMessageW(edit->Handle(), WM_CHAR, c, 1);
    }
};

// Gives a child's rectangle in the parent's client coordinates. GetWindowRect answers in screen
// coordinates; a null source window means the screen to MapWindowPoints, and the count 2 converts
// both corners of the RECT as two points.
RECT PlaceIn(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(OptionsDialogTest, TheDialogIsAsDesigned) {
    EXPECT_EQ(test::WindowText(Form2->Handle()), L"Varnel 1.0 - Параметры");
    // The expected sizes go through Px, so the dialog must have the DPI the fixture reports. With
    // another DPI the size and place checks below would fail for that one reason, hence the
    // ASSERT.
    ASSERT_EQ(plat::DpiOf(Form2->Handle()), Dpi());
    RECT client;
    GetClientRect(Form2->Handle(), &client);
    EXPECT_EQ(client.right, Px(329));
    EXPECT_EQ(client.bottom, Px(322));
    EXPECT_FALSE(GetWindowLongW(Form2->Handle(), GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));

    struct {
        plat::Control* control;
        RECT place;  // left, top, width, height in the dialog's client area
        const wchar_t* caption;
    } design[] = {
        {Form2->Button1, {8, 280, 145, 33}, L"OK"},
        {Form2->Button2, {184, 280, 137, 33}, L"Отмена"},
        {Form2->CheckBox1, {16, 104, 169, 25}, L"Пропускать пустые строки"},
        {Form2->CheckBox2, {16, 136, 241, 25}, L"Пропускать строки, начинающиеся с \"#\""},
        {Form2->RadioGroup1, {8, 176, 313, 89}, L"Запись"},
        {Form2->RadioButton1, {16, 200, 121, 17}, L"В исходный файл"},
        {Form2->RadioButton2, {16, 232, 161, 17}, L"В другой файл :          * ."},
        {Form2->Edit1, {160, 232, 25, 21}, L"vnl"},
        {Form2->GroupBox1, {8, 88, 313, 81}, L"Дублирование строк"},
        {Form2->GroupBox2, {8, 0, 313, 81}, L"Общие"},
        {Form2->CheckBox3, {16, 48, 297, 17}, L"Запоминать последнюю открытую директорию"},
        {Form2->CheckBox4, {16, 16, 169, 17}, L"Запрос на подтверждение"},
    };
    // The design's right and bottom hold a width and a height, so they are compared with
    // differences of the real edges. Button1 is {8, 280, 145, 33}: unscaled, its right edge lies
    // at 8 + 145 = 153.
    for (const auto& d : design) {
        RECT r = PlaceIn(Form2->Handle(), d.control->Handle());
        EXPECT_EQ(r.left, Px(d.place.left)) << test::Narrow(d.caption);
        EXPECT_EQ(r.top, Px(d.place.top)) << test::Narrow(d.caption);
        EXPECT_EQ(r.right - r.left, Px(d.place.right)) << test::Narrow(d.caption);
        EXPECT_EQ(r.bottom - r.top, Px(d.place.bottom)) << test::Narrow(d.caption);
        EXPECT_EQ(d.control->Text(), d.caption);
    }
    // What a dialog shows when no settings were saved: the four boxes checked, output to the
    // source file, and so the extension box disabled.
    for (plat::CheckBox* c : {Form2->CheckBox1, Form2->CheckBox2, Form2->CheckBox3, Form2->CheckBox4})
        EXPECT_TRUE(c->Checked());
    EXPECT_TRUE(Form2->RadioButton1->Checked());
    EXPECT_FALSE(Form2->Edit1->Enabled());
    EXPECT_EQ(SendMessageW(Form2->Edit1->Handle(), EM_GETLIMITTEXT, 0, 0), 3);

    // Tab order, with the extension box enabled so that it takes part. The two radio
    // buttons are one stop, at the checked one.
    Form2->Edit1->SetEnabled(true);
    // Run once with each radio button checked, as the group's tab stop moves with the check. The
    // order must hold in both states.
    for (plat::RadioButton* checked : {Form2->RadioButton1, Form2->RadioButton2}) {
        checked->SetChecked(true);
        plat::Control* order[] = {Form2->Button1, Form2->Button2,   Form2->CheckBox1, Form2->CheckBox2, checked,
                                  Form2->Edit1,   Form2->CheckBox3, Form2->CheckBox4, Form2->Button1};
        // A null start asks for the first tab stop; after that each answer is the start of the
        // next question. Button1 stands at both ends of the list to show that the order wraps
        // round.
        HWND tab = nullptr;
        for (plat::Control* c : order) {
            tab = GetNextDlgTabItem(Form2->Handle(), tab, FALSE);
            EXPECT_EQ(tab, c->Handle()) << test::Narrow(c->Text());
        }
    }
}

TEST_F(OptionsDialogTest, OpeningHidesTheMainWindowAndCentresOnIt) {
    Open();
    EXPECT_FALSE(Form1->Visible());
    EXPECT_TRUE(Form2->Visible());
    RECT m, d;
    GetWindowRect(Form1->Handle(), &m);
    GetWindowRect(Form2->Handle(), &d);
    // Half the difference of the sizes is added to the main window's edge: with a main window 635
    // wide and a dialog 335 wide, the dialog begins 150 to the right of it. The integer division
    // has to match the program's rounding.
    EXPECT_EQ(d.left, m.left + ((m.right - m.left) - (d.right - d.left)) / 2);
    EXPECT_EQ(d.top, m.top + ((m.bottom - m.top) - (d.bottom - d.top)) / 2);
    // Waited for rather than read at once, so that focus set by a message still in the queue
    // counts as well.
    EXPECT_TRUE(test::WaitUntil([] { return Form2->Button1->Focused(); })) << "the focus starts on OK";

    // Moved, closed and opened again: it keeps its place.
    SetWindowPos(Form2->Handle(), nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Click(Form2->Button2);
    Open();
    GetWindowRect(Form2->Handle(), &d);
    EXPECT_EQ(d.left, 5);
    EXPECT_EQ(d.top, 6);
}

TEST_F(OptionsDialogTest, CancelOrCloseThrowsTheEditsAway) {
    // Round 0 leaves by the Cancel button, round 1 by WM_CLOSE; both must give the same result.
    // Round 1 can expect the same starting values because round 0 stored nothing.
    for (int how = 0; how < 2; ++how) {
        Open();
        Click(Form2->CheckBox1);
        Click(Form2->CheckBox2);
        Click(Form2->CheckBox3);
        Click(Form2->CheckBox4);
        Click(Form2->RadioButton2);
        Type(Form2->Edit1, L"bak");
        if (how == 0)
            Click(Form2->Button2);
        else
            SendMessageW(Form2->Handle(), WM_CLOSE, 0, 0);
        EXPECT_EQ(Options.SkipEmpty, 1);
        EXPECT_EQ(Options.ToSource, 1);
        EXPECT_EQ(Options.OutExt.str(), L"vnl");
        EXPECT_FALSE(Form2->Visible());
        EXPECT_TRUE(Form1->Visible());
        // Leaving without OK must not even create the settings file.
        EXPECT_FALSE(test::Exists(settings));

        // Options being unchanged is half of it: the controls must also be filled from them again,
        // or the discarded edits would come back at this opening and the next OK would store them.
        Open();
        EXPECT_TRUE(Form2->CheckBox1->Checked());
        EXPECT_TRUE(Form2->CheckBox4->Checked());
        EXPECT_TRUE(Form2->RadioButton1->Checked());
        EXPECT_FALSE(Form2->Edit1->Enabled());
        EXPECT_EQ(Form2->Edit1->Text(), L"vnl");
        // Closed with the focus on "В другой файл", which the refill unchecked: a radio
        // button that gets the focus unchecked clicks itself (on Windows, and on the
        // newer Wine), so the focus comes back to the checked one of the group.
        if (how == 1) {
            EXPECT_EQ(GetFocus(), Form2->RadioButton1->Handle());
        }
        // Closes the dialog again, so the next round opens it from the main window.
        Click(Form2->Button2);
    }
}

TEST_F(OptionsDialogTest, OkStoresTheOptionsAndWritesTheFileAtOnce) {
    Open();
    Click(Form2->RadioButton2);
    EXPECT_TRUE(Form2->Edit1->Enabled());
    Type(Form2->Edit1, L"bak");
    Click(Form2->CheckBox4);
    Click(Form2->Button1);
    EXPECT_EQ(Options.ToSource, 0);
    EXPECT_EQ(Options.ConfirmRun, 0);
    EXPECT_EQ(Options.OutExt.str(), L"bak");
    // The file has seven lines ended by CR LF. The third is 0 for output to another file, the
    // fifth is 0 because CheckBox4 was cleared, the sixth is the extension. The last is the
    // current folder, written while CheckBox3 is checked.
    EXPECT_EQ(test::ReadBytes(settings), "1\r\n1\r\n0\r\n1\r\n0\r\nbak\r\n" + test::Narrow(Here()) + "\r\n");
    EXPECT_FALSE(Form2->Visible());
    EXPECT_TRUE(Form1->Visible());
}

TEST_F(OptionsDialogTest, AnEmptyExtensionIsStoredEmpty) {
    Open();
    Click(Form2->RadioButton2);
    Type(Form2->Edit1, L"");
    Click(Form2->Button1);
    EXPECT_EQ(Options.OutExt.str(), L"");
    // Five flags of three bytes each make 15, and the empty extension's bare CR LF makes 17. The
    // comparison stops there, before the folder. The empty line has to stay, as the folder is
    // found by its position.
    EXPECT_EQ(test::ReadBytes(settings).substr(0, 17), "1\r\n1\r\n0\r\n1\r\n1\r\n\r\n");
}

TEST_F(OptionsDialogTest, TheRadioButtonsSwitchTheExtensionBox) {
    Open();
    Click(Form2->RadioButton2);
    EXPECT_TRUE(Form2->Edit1->Enabled());
    EXPECT_FALSE(Form2->RadioButton1->Checked());
    Click(Form2->RadioButton1);
    EXPECT_FALSE(Form2->Edit1->Enabled());
    EXPECT_FALSE(Form2->RadioButton2->Checked());
}

TEST_F(OptionsDialogTest, ArrowKeysMoveAndChooseWithinTheRadioGroup) {
    Open();
    Form2->RadioButton1->SetFocus();
    const struct {
        WPARAM key;
        plat::RadioButton* chosen;
        bool editEnabled;
    } steps[] = {
        {VK_DOWN, Form2->RadioButton2, true},
        {VK_DOWN, Form2->RadioButton1, false},  // round within the group, never out of it
        {VK_RIGHT, Form2->RadioButton2, true},
        {VK_UP, Form2->RadioButton1, false},
        {VK_LEFT, Form2->RadioButton2, true},
    };
    // The key goes to whatever has the focus now, so each step begins where the last one ended,
    // and reordering the table changes its meaning. The final step must leave RadioButton2 chosen:
    // that enables the extension box for the Tab below.
    for (const auto& step : steps) {
        test::PressKey(GetFocus(), step.key);
        EXPECT_TRUE(step.chosen->Focused()) << test::Narrow(step.chosen->Text());
        EXPECT_TRUE(step.chosen->Checked()) << test::Narrow(step.chosen->Text());
        // The two bools add up to 1 when exactly one button is checked, which rules out both and
        // neither.
        EXPECT_EQ(Form2->RadioButton1->Checked() + Form2->RadioButton2->Checked(), 1);
        EXPECT_EQ(Form2->Edit1->Enabled(), step.editEnabled) << "the choice's own handler ran";
    }
    // Tab leaves the group for the extension box.
    test::PressKey(GetFocus(), VK_TAB);
    EXPECT_TRUE(Form2->Edit1->Focused());
    Click(Form2->Button1);
    EXPECT_EQ(Options.ToSource, 0) << "the arrow's choice is what OK stores";
}

TEST_F(OptionsDialogTest, EnterPressesOnlyAFocusedButtonAndEscNothing) {
    Open();
    Form2->CheckBox1->SetFocus();
    test::PressKey(Form2->CheckBox1->Handle(), VK_RETURN);
    test::PressKey(Form2->CheckBox1->Handle(), VK_ESCAPE);
    // In a standard dialog Enter presses the default button and Esc cancels, even from a check
    // box. This dialog must stay open after both keys.
    EXPECT_TRUE(Form2->Visible()) << "neither OK nor Cancel pressed";
    Form2->Button1->SetFocus();
    test::PressKey(Form2->Button1->Handle(), VK_RETURN);
    EXPECT_FALSE(Form2->Visible());
    // OK and Cancel both hide the dialog, so its being hidden does not tell which one ran. The
    // file does, as Cancel writes none.
    EXPECT_TRUE(test::Exists(settings)) << "OK was pressed";
}

// The balloon tips the extension box asks for: Wine draws none, so the request itself
// is what the test sees.
struct TipsSeen {
    // Both lists grow together, so the same index in each belongs to one tip.
    std::vector<std::wstring> titles, texts;
};
// A window subclass that notes each balloon request and passes every message on, so the box
// behaves as it would without it. The last argument carries the address of the TipsSeen to fill;
// the strings are copied, as the tip's pointers belong to the sender.
LRESULT CALLBACK RecordTips(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR seen) {
    if (msg == EM_SHOWBALLOONTIP) {
        const auto* tip = reinterpret_cast<const EDITBALLOONTIP*>(lp);
        reinterpret_cast<TipsSeen*>(seen)->titles.push_back(tip->pszTitle);
        reinterpret_cast<TipsSeen*>(seen)->texts.push_back(tip->pszText);
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

void SetClipboard(HWND owner, const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // The clipboard wants movable memory, and CF_UNICODETEXT ends with a zero, which the + 1 makes
    // room for. Once SetClipboardData has taken the block, the system owns it, so it is not freed
    // here.
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

TEST_F(OptionsDialogTest, TheExtensionBoxTakesNoCharacterAFileNameCannotHold) {
    Open();
    Click(Form2->RadioButton2);
    HWND edit = Form2->Edit1->Handle();
    TipsSeen tips;
    // The procedure and the number 7 together identify this subclass, and the removal at the end
    // must give the same pair. It keeps a pointer to tips, so it has to come off before that local
    // goes.
    SetWindowSubclass(edit, RecordTips, 7, reinterpret_cast<DWORD_PTR>(&tips));
    Type(Form2->Edit1, L"b");
    // Nine characters, sent one by one, which is where the nine tips expected below come from.
    for (wchar_t c : std::wstring(L"<>:\"/\\|?*")) SendMessageW(edit, WM_CHAR, c, 1);
    EXPECT_EQ(Form2->Edit1->Text(), L"b") << "typed: refused";
    EXPECT_EQ(tips.titles.size(), 9u) << "a tip for each";
    ASSERT_FALSE(tips.texts.empty());
    EXPECT_EQ(tips.titles[0], vrnl::kExtensionTipTitle);
    EXPECT_EQ(tips.texts[0], vrnl::kExtensionTipText);

    // Pasted after the "b": a paste that holds a refused character is refused whole.
    const struct {
        std::wstring clipboard;
        bool ctrlV;  // Ctrl+V's character, or WM_PASTE (the context menu's Paste)
        std::wstring after;
    } pastes[] = {
        {L"a?", false, L"b"}, {L"x\ty", false, L"b"}, {L"a*", true, L"b"}, {L"ak", true, L"bak"}, {L"ak", false, L"bak"},
    };
    for (const auto& p : pastes) {
        // Each paste starts again from "b" with the caret behind it, so "ak" gives "bak", which
        // just fits the limit of three characters. "a?" must leave "b": neither the whole text nor
        // its harmless "a" may go in.
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"b"));
        SetClipboard(Form2->Handle(), p.clipboard);
        SendMessageW(edit, EM_SETSEL, 1, 1);
        const std::size_t before = tips.texts.size();
        if (p.ctrlV)
            SendMessageW(edit, WM_CHAR, 0x16, 1);
        else
            SendMessageW(edit, WM_PASTE, 0, 0);
        EXPECT_EQ(Form2->Edit1->Text(), p.after) << test::Narrow(p.clipboard);
        // Tips pile up over the whole test, so the count is compared with the one taken before
        // this paste. Both directions are checked: a tip when refused, none when accepted.
        EXPECT_EQ(tips.texts.size() > before, p.after == L"b") << "a tip exactly when refused: " << test::Narrow(p.clipboard);
    }
    // Text that came in past the filter (an input method's): OK refuses it with the tip,
    // stores nothing and leaves the dialog open.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"a?"));
    const std::size_t before = tips.texts.size();
    // No file may exist yet, or its presence after the refused OK would prove nothing.
    ASSERT_FALSE(test::Exists(settings));
    Click(Form2->Button1);
    EXPECT_GT(tips.texts.size(), before) << "no tip at OK";
    EXPECT_TRUE(IsWindowVisible(Form2->Handle()));
    EXPECT_EQ(Options.OutExt.str(), L"vnl");
    EXPECT_FALSE(test::Exists(settings)) << "stored";

    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"bak"));
    Click(Form2->Button1);
    EXPECT_EQ(Options.OutExt.str(), L"bak");
    RemoveWindowSubclass(edit, RecordTips, 7);
}

TEST_F(OptionsDialogTest, AFailingSaveKeepsTheDialogOpen) {
    // These values differ from the options in memory, so the checks below can tell the two apart:
    // ToSource is 0 here and must still be 1 in Options after the failure.
    const std::string old = "0\r\n0\r\n0\r\n0\r\n0\r\nold\r\nC:\\old\r\n";
    test::WriteBytes(settings, old);
    SetFileAttributesW(settings.c_str(), FILE_ATTRIBUTE_READONLY);
    Open();
    Click(Form2->RadioButton2);
    {
        // The click does not return while the error box is open, so the watcher has to exist first
        // to answer it with Enter. The block ends its watch before the rest of the test.
        test::BoxWatcher watcher(test::Answer::Enter);
        Click(Form2->Button1);
        ASSERT_TRUE(watcher.seen.shown);
        EXPECT_EQ(watcher.seen.caption, L"Varnel 1.0");
        EXPECT_EQ(watcher.seen.texts, (std::vector<std::wstring>{L"File access denied.\n" + settings}));
    }
    EXPECT_TRUE(Form2->Visible());
    EXPECT_FALSE(Form1->Visible());
    EXPECT_TRUE(Form2->RadioButton2->Checked()) << "the dialog keeps the edits";
    // The save has to succeed before Options changes. Otherwise the program would go on working
    // with settings that the dialog still shows as unsaved.
    EXPECT_EQ(Options.ToSource, 1) << "unsaved edits are not the options";
    EXPECT_EQ(Options.LastDir, L"") << "nor is the folder the failed save would have stored";
    EXPECT_EQ(test::ReadBytes(settings), old);

    Click(Form2->Button2);
    EXPECT_TRUE(Form1->Visible());
    EXPECT_EQ(Options.ToSource, 1);
    // Checked while the dialog is hidden: the refill happens on leaving, not just at the next
    // opening.
    EXPECT_TRUE(Form2->RadioButton1->Checked()) << "Cancel forgets the edits";
    Open();
    EXPECT_TRUE(Form2->RadioButton1->Checked()) << "the next opening shows the options as they were";

    // Once the file can be written, OK stores the edits and the folder.
    SetFileAttributesW(settings.c_str(), FILE_ATTRIBUTE_NORMAL);
    Click(Form2->RadioButton2);
    Click(Form2->Button1);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Options.ToSource, 0);
    // The folder stayed empty after the failed save and is filled now, so it is taken over
    // together with the edits.
    EXPECT_EQ(Options.LastDir, Here());
}

}  // namespace
