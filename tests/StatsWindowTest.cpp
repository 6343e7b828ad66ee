// "Файл" / "Состояние перевода...": the selected files read on a thread of their own into
// a report list, a row a file with its share as a bar, sorted by a click on a column's
// title, the totals below; Esc, Enter and "Закрыть" close it, also mid-reading.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/StatsJob.h"
#include "platform/win/Application.h"
#include "platform/win/Dpi.h"
#include "platform/win/GdiObject.h"
#include "tests/ProgramFixture.h"
#include "tests/StatsFixture.h"
#include "ui/StatsWindow.h"
#include "ui/Unit1.h"

using vrnl::Form1;
using vrnl::Options;

namespace {

const std::vector<std::wstring> kTitles = {L"Файл",          L"Пар",      L"Переведено",
                                           L"Не переведено", L"Помечено", L"Готовность"};

class StatsWindowTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        test::ProgramFixture::SetUp();
        test::WriteBytes(L"a-marked.txt", test::kStatsMarked);
        test::WriteBytes(L"b-plain.txt", test::kStatsPlain);
        test::WriteBytes(L"c-translated.txt", test::kStatsTranslated);
        test::WriteBytes(L"d-quarter.txt", test::kStatsQuarter);
        test::WriteBytes(L"e-untranslated.txt", test::kStatsUntranslated);
        test::WriteBytes(L"f-left-out.txt", test::kStatsTranslated);
    }
    void Select(std::initializer_list<const wchar_t*> names) {
        for (int i = 0; i < Form1->FileListBox1->Count(); ++i)
            for (const wchar_t* n : names)
                if (Form1->FileListBox1->ItemText(i) == n) Form1->FileListBox1->SetSelected(i, true);
    }
    void SelectAllButTheLast() {
        Select({L"a-marked.txt", L"b-plain.txt", L"c-translated.txt", L"d-quarter.txt", L"e-untranslated.txt"});
    }
    // "Файл" / "Состояние перевода...", the second item of the first menu.
    void OpenStats() { Menu(0, 1); }
    static vrnl::StatsWindow* Window() { return Form1->Stats(); }
    static bool ReadThrough() { return Window() && !Window()->Reading(); }
    // The list as a person reads it: each row's cells.
    static std::vector<std::vector<std::wstring>> Shown() {
        std::vector<std::vector<std::wstring>> rows;
        plat::ListView& list = *Window()->ListView1;
        for (int r = 0; r < list.Count(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < static_cast<int>(kTitles.size()); ++c) rows.back().push_back(list.ItemText(r, c));
        }
        return rows;
    }
    static std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (const auto& row : Shown()) names.push_back(row[0]);
        return names;
    }
    // A click on the title of `column`, as the mouse gives it to the header.
    static void ClickTitle(int column) {
        plat::ListView& list = *Window()->ListView1;
        const RECT r = list.HeaderRect(column);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(list.Header(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(list.Header(), WM_LBUTTONUP, 0, at);
        test::Pump();
    }
    // The window is gone and the main window is the user's again.
    static bool Closed() { return Form1->Stats() == nullptr && IsWindowEnabled(Form1->Handle()); }
};

TEST_F(StatsWindowTest, TheSelectedFilesRowsWithTheirNumbersAndTheTotals) {
    Start();
    SelectAllButTheLast();
    OpenStats();
    ASSERT_NE(Window(), nullptr);
    const HWND w = Window()->Handle();
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(test::WindowText(w), L"Состояние перевода");
    EXPECT_EQ(GetWindow(w, GW_OWNER), Form1->Handle()) << "owned by the main window";
    EXPECT_FALSE(IsWindowEnabled(Form1->Handle())) << "the main window takes no input meanwhile";
    ASSERT_TRUE(test::WaitUntil(ReadThrough, 20000));
    for (int c = 0; c < static_cast<int>(kTitles.size()); ++c) {
        wchar_t title[64] = L"";
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = 64;
        SendMessageW(Window()->ListView1->Header(), HDM_GETITEMW, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::wstring(title), kTitles[c]);
    }
    const std::vector<std::vector<std::wstring>> expected = {
        {L"a-marked.txt", L"3", L"1", L"1", L"1", L"33 %"},
        {L"b-plain.txt", L"не продублирован (строка 1)", L"", L"", L"", L""},
        {L"c-translated.txt", L"2", L"2", L"0", L"0", L"100 %"},
        {L"d-quarter.txt", L"4", L"1", L"3", L"0", L"25 %"},
        {L"e-untranslated.txt", L"1", L"0", L"1", L"0", L"0 %"},
    };
    EXPECT_EQ(Shown(), expected) << "as the file list orders them, the one left out of the selection not among them";
    EXPECT_EQ(Window()->TotalsLabel->Text(),
              L"Всего в 5 файлах: пар 10, переведено 4, не переведено 5, помечено «#|» 1 (40 %)");
    EXPECT_EQ(Window()->CloseButton->Text(), L"Закрыть");
    SendMessageW(Window()->CloseButton->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(test::WaitUntil(Closed));
}

TEST_F(StatsWindowTest, TheWindowsOptionsSayWhichLinesGotCopies) {
    Start();
    // Empty lines copied too: the empty line of the translated file has no copy above it.
    Options.SkipEmpty = 0;
    Select({L"c-translated.txt", L"e-untranslated.txt"});
    OpenStats();
    ASSERT_TRUE(test::WaitUntil(ReadThrough, 20000));
    const std::vector<std::vector<std::wstring>> expected = {
        {L"e-untranslated.txt", L"1", L"0", L"1", L"0", L"0 %"},
        {L"c-translated.txt", L"не продублирован (строка 3)", L"", L"", L"", L""},
    };
    // Sorted by name: the file without numbers goes last all the same.
    ClickTitle(vrnl::kNameColumn);
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(Window()->TotalsLabel->Text(),
              L"Всего в 2 файлах: пар 1, переведено 0, не переведено 1, помечено «#|» 0 (0 %)");
}

TEST_F(StatsWindowTest, AFileThatCannotBeReadSaysWhyAndSortsLast) {
    Start();
    SelectAllButTheLast();
    // Gone after the list showed it.
    DeleteFileW(L"d-quarter.txt");
    OpenStats();
    ASSERT_TRUE(test::WaitUntil(ReadThrough, 20000));
    ClickTitle(vrnl::kPairsColumn);
    const auto rows = Shown();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3][0], L"b-plain.txt");
    EXPECT_EQ(rows[4][0], L"d-quarter.txt");
    EXPECT_EQ(rows[4][1].rfind(L"File not found.", 0), 0u) << test::Narrow(rows[4][1]);
    EXPECT_EQ(rows[4][1].find(L'\n'), std::wstring::npos) << "on one line";
    EXPECT_EQ(rows[4][2], L"");
    EXPECT_EQ(Window()->TotalsLabel->Text(),
              L"Всего в 5 файлах: пар 6, переведено 3, не переведено 2, помечено «#|» 1 (50 %)");
}

TEST_F(StatsWindowTest, AClickOnAColumnsTitleSortsByItAndASecondOneTheOtherWay) {
    Start();
    SelectAllButTheLast();
    OpenStats();
    ASSERT_TRUE(test::WaitUntil(ReadThrough, 20000));
    const std::wstring m = L"a-marked.txt", p = L"b-plain.txt", t = L"c-translated.txt", q = L"d-quarter.txt",
                       u = L"e-untranslated.txt";
    const struct {
        int column;
        std::vector<std::wstring> ascending, descending;  // the file without numbers last in both
    } cases[] = {
        {vrnl::kNameColumn, {m, t, q, u, p}, {u, q, t, m, p}},
        {vrnl::kPairsColumn, {u, t, m, q, p}, {q, m, t, u, p}},
        // A tie (one translated in two files): by name, whichever way.
        {vrnl::kTranslatedColumn, {u, m, q, t, p}, {t, m, q, u, p}},
        {vrnl::kUntranslatedColumn, {t, m, u, q, p}, {q, m, u, t, p}},
        {vrnl::kMarkedColumn, {t, q, u, m, p}, {m, t, q, u, p}},
        {vrnl::kShareColumn, {u, q, m, t, p}, {t, m, q, u, p}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(kTitles[c.column]));
        ClickTitle(c.column);
        EXPECT_EQ(Names(), c.ascending);
        bool ascending = false;
        EXPECT_TRUE(Window()->ListView1->SortMark(c.column, ascending));
        EXPECT_TRUE(ascending);
        ClickTitle(c.column);
        EXPECT_EQ(Names(), c.descending);
        EXPECT_TRUE(Window()->ListView1->SortMark(c.column, ascending));
        EXPECT_FALSE(ascending);
        for (int other = 0; other < static_cast<int>(kTitles.size()); ++other)
            if (other != c.column) {
                EXPECT_FALSE(Window()->ListView1->SortMark(other, ascending)) << other;
            }
    }
    // The numbers went with their files.
    EXPECT_EQ(Shown()[0], (std::vector<std::wstring>{t, L"2", L"2", L"0", L"0", L"100 %"}));
    // The selection goes with its file too.
    const HWND list = Window()->ListView1->Handle();
    const auto selected = [&] {
        const int k = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        return k < 0 ? std::wstring() : Names()[k];
    };
    LVITEMW item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&item));
    ASSERT_EQ(selected(), q);
    for (const int column : {vrnl::kNameColumn, vrnl::kPairsColumn, vrnl::kShareColumn}) {
        ClickTitle(column);
        EXPECT_EQ(selected(), q) << column;
    }
}

// What a person sees of the painted cells: the share as a bar filled in proportion with
// its per cent over it, and the words of a file without numbers across the number
// columns, not cut off at the first of them.
TEST_F(StatsWindowTest, TheShareIsABarAndTheWordsSpanTheNumbers) {
    Start();
    Select({L"b-plain.txt", L"d-quarter.txt"});
    OpenStats();
    ASSERT_TRUE(test::WaitUntil(ReadThrough, 20000));
    plat::ListView& list = *Window()->ListView1;
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"b-plain.txt", L"d-quarter.txt"}));
    ASSERT_TRUE(test::WaitUntil([&] { return GetForegroundWindow() == Window()->Handle(); }));
    // Nothing selected, so that the rows' own colours are the window's.
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    SendMessageW(list.Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    RedrawWindow(list.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    const plat::WindowDC dc(list.Handle());
    const auto dark = [&](const RECT& r) {
        int n = 0;
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y) n += GetPixel(dc.get(), x, y) == GetSysColor(COLOR_WINDOWTEXT);
        return n;
    };

    const RECT cell = list.CellRect(1, vrnl::kShareColumn);
    ASSERT_GT(cell.right - cell.left, Px(50));
    const int y = (cell.top + cell.bottom) / 2;
    // The inside of the bar (its frame set 3 + 1 pixels in at 96 pixels per inch): a
    // quarter filled, at the left; between its edges and the per cent, centred, no text.
    const int left = cell.left + Px(3) + 1, right = cell.right - Px(3) - 1;
    const auto at = [&](int percent) { return GetPixel(dc.get(), left + (right - left) * percent / 100, y); };
    EXPECT_EQ(at(4), GetSysColor(COLOR_HIGHLIGHT)) << "filled";
    EXPECT_EQ(at(20), GetSysColor(COLOR_HIGHLIGHT)) << "filled";
    EXPECT_EQ(at(30), GetSysColor(COLOR_WINDOW)) << "not filled";
    EXPECT_EQ(at(90), GetSysColor(COLOR_WINDOW)) << "not filled";
    const RECT middle{left + (right - left) * 3 / 10, cell.top, left + (right - left) * 7 / 10, cell.bottom};
    EXPECT_GT(dark(middle), 10) << "the text \"25 %\", dark where the bar is not filled";

    // "не продублирован (строка 1)" goes on past the narrow first column of numbers.
    EXPECT_GT(dark(list.CellRect(0, vrnl::kPairsColumn)), 10);
    EXPECT_GT(dark(list.CellRect(0, vrnl::kTranslatedColumn)), 10) << "the words cut off at the column's edge";
    EXPECT_EQ(dark(list.CellRect(0, vrnl::kShareColumn)), 0) << "no bar for a file without numbers";
}

// Esc and Enter in the list, the button and the close button close it, and the main
// window is the user's again.
TEST_F(StatsWindowTest, EscEnterTheButtonAndTheCloseButtonCloseIt) {
    Start();
    Select({L"c-translated.txt"});
    for (int how = 0; how < 4; ++how) {
        SCOPED_TRACE(how);
        OpenStats();
        ASSERT_NE(Window(), nullptr);
        ASSERT_TRUE(test::WaitUntil(ReadThrough, 20000));
        ASSERT_TRUE(test::WaitUntil([] { return GetFocus() == Window()->ListView1->Handle(); }))
            << "the list has the focus";
        const HWND list = Window()->ListView1->Handle();
        if (how == 0) test::PressKey(list, VK_ESCAPE);
        if (how == 1) test::PressKey(list, VK_RETURN);
        if (how == 2) test::PressKey(Window()->CloseButton->Handle(), VK_SPACE);
        if (how == 3) PostMessageW(Window()->Handle(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(test::WaitUntil(Closed));
        EXPECT_TRUE(test::WaitUntil([] { return GetActiveWindow() == Form1->Handle(); })) << "activation returns";
    }
}

// As under a box: the main window takes no drop while the window is open.
TEST_F(StatsWindowTest, ADropIsRefusedWhileItIsOpen) {
    CreateDirectoryW(L"other", nullptr);
    test::WriteBytes(L"other\\e.txt", test::kStatsTranslated);
    Start();
    Select({L"c-translated.txt"});
    OpenStats();
    ASSERT_TRUE(test::WaitUntil(ReadThrough, 20000));
    EXPECT_FALSE(GetWindowLongW(Form1->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // A drop as the shell makes it, come all the same.
    const std::wstring name = Dir() + L"other\\e.txt";
    std::wstring list = name + L'\0' + L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    list.copy(reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES)), list.size());
    GlobalUnlock(memory);
    SendMessageW(Form1->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    EXPECT_EQ(Form1->FileListBox1->Directory(), Here()) << "the drop moved the browser";
    SendMessageW(Window()->CloseButton->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(test::WaitUntil(Closed));
    EXPECT_TRUE(GetWindowLongW(Form1->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) << "drops taken again";
}

TEST_F(StatsWindowTest, NothingSelectedSaysSoAndOpensNothing) {
    Start();
    test::BoxWatcher watcher(test::Answer::Enter);
    OpenStats();
    ASSERT_TRUE(watcher.seen.shown);
    ASSERT_EQ(watcher.seen.texts.size(), 1u);
    EXPECT_EQ(watcher.seen.texts[0], L"Выделите в списке файлы, состояние перевода которых нужно показать.");
    EXPECT_EQ(watcher.seen.owner, Form1->Handle());
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(Form1->Handle()));
}

// Closed while a file is held at the start of its reading: the reading stops there, its
// thread ends before the window goes, and the rows read until then were shown.
struct MidReadingCase {
    const char* name;
    int how;  // 0: "Закрыть", 1: Esc, 2: the main window closed
};

class StatsWindowCloseTest : public StatsWindowTest, public ::testing::WithParamInterface<MidReadingCase> {};

TEST_P(StatsWindowCloseTest, ClosingMidReadingStopsItCleanly) {
    test::StatsHold hold(2);
    Start();
    Form1->statsHooks = hold.Hooks();
    SelectAllButTheLast();
    OpenStats();
    ASSERT_TRUE(test::WaitUntil([&] { return hold.holding && Window()->ListView1->Count() == 2; }, 20000));
    EXPECT_TRUE(Window()->Reading());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"a-marked.txt", L"b-plain.txt"}));
    EXPECT_EQ(Window()->TotalsLabel->Text(),
              L"Прочитано 2 из 5 файлов: пар 3, переведено 1, не переведено 1, помечено «#|» 1 (33 %)");
    switch (GetParam().how) {
        case 0: SendMessageW(Window()->CloseButton->Handle(), BM_CLICK, 0, 0); break;
        case 1: test::PressKey(Window()->ListView1->Handle(), VK_ESCAPE); break;
        case 2: PostMessageW(Form1->Handle(), WM_CLOSE, 0, 0); break;
    }
    if (GetParam().how == 2) {
        ASSERT_TRUE(test::WaitUntil([] { return plat::Application.Terminated(); }));
        EXPECT_EQ(Form1->Stats(), nullptr);
    } else {
        ASSERT_TRUE(test::WaitUntil(Closed));
    }
    EXPECT_EQ(hold.ended, 1) << "the reading's thread ended before its window went";
    EXPECT_FALSE(hold.holding);
}

INSTANTIATE_TEST_SUITE_P(StatsWindow, StatsWindowCloseTest,
                         ::testing::Values(MidReadingCase{"CloseButton", 0}, MidReadingCase{"Escape", 1},
                                           MidReadingCase{"MainWindowClosed", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatsWindowTest, TheStatsWindowIsAsDesigned) {
    Start();
    Select({L"c-translated.txt"});
    OpenStats();
    ASSERT_TRUE(test::WaitUntil(ReadThrough, 20000));
    const HWND w = Window()->Handle();
    ASSERT_EQ(plat::DpiOf(w), Dpi());
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, Px(600));
    EXPECT_EQ(client.bottom, Px(311));
    const struct {
        plat::Control* control;
        RECT place;  // left, top, width, height
    } expected[] = {
        {Window()->ListView1, {8, 8, 584, 240}},
        {Window()->TotalsLabel, {8, 256, 584, 15}},
        {Window()->CloseButton, {517, 278, 75, 25}},
    };
    for (const auto& e : expected) {
        RECT r;
        GetWindowRect(e.control->Handle(), &r);
        MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, Px(e.place.left));
        EXPECT_EQ(r.top, Px(e.place.top));
        EXPECT_EQ(r.right - r.left, Px(e.place.right));
        EXPECT_EQ(r.bottom - r.top, Px(e.place.bottom));
    }
    // The columns at this scale, all of them inside the list, and each title within
    // its column where the font is the designed one (on the Russian code page).
    const int widths[] = {165, 50, 80, 95, 70, 95};
    plat::ListView& list = *Window()->ListView1;
    int total = 0;
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(list.Header(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, Px(-11)) << "the form font at this scale";
    const plat::WindowDC dc(list.Header());
    const plat::SelectedObject selected(dc.get(), font);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(list.ColumnWidth(c), Px(widths[c])) << c;
        total += list.ColumnWidth(c);
        SIZE extent{};
        GetTextExtentPoint32W(dc.get(), kTitles[c].c_str(), static_cast<int>(kTitles[c].size()), &extent);
        // The header's own margins, 6 pixels a side at 96 pixels per inch.
        if (GetACP() == 1251) {
            EXPECT_LE(extent.cx + Px(12), list.ColumnWidth(c)) << test::Narrow(kTitles[c]);
        }
    }
    RECT inside;
    GetClientRect(list.Handle(), &inside);
    EXPECT_LE(total, inside.right - plat::SystemMetricAt(SM_CXVSCROLL, Dpi())) << "no column cut off by a scroll bar";
    // The totals of many files fit their line.
    const std::wstring widest = vrnl::StatsTotalsText({100000, 99999, 99999, 99999, 0, {}}, 1000, 1000, true);
    const plat::WindowDC labelDc(Window()->TotalsLabel->Handle());
    const plat::SelectedObject labelFont(
        labelDc.get(), reinterpret_cast<HFONT>(SendMessageW(Window()->TotalsLabel->Handle(), WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(labelDc.get(), widest.c_str(), static_cast<int>(widest.size()), &extent);
    if (GetACP() == 1251) {
        EXPECT_LE(extent.cx, Px(584)) << test::Narrow(widest);
    }
}

}  // namespace
