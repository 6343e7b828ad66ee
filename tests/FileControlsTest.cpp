/*
 * Runs the file list, directory list, drive box, filter box and mask functions against real
 * windows and real files. A test puts a control on the fixture's form, changes the disk through
 * Win32 calls and compares what the control shows with fixed lists or with what Windows itself
 * answers. The process's current directory is shared state: the controls move it, and relative
 * names such as "a.txt" resolve against it. Tests that remove a folder therefore first set it back
 * to the test folder.
 */
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win/Application.h"
#include "platform/win/DirectoryListBox.h"
#include "platform/win/DriveComboBox.h"
#include "platform/win/FileListBox.h"
#include "platform/io/FileMask.h"
#include "platform/win/FilterComboBox.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "tests/IoErrorCheck.h"
#include "tests/UiHelper.h"

namespace {

// Gives the controls a parent window. It stays hidden unless a test calls Show, as those on
// scrolling, the caret, keys and clicks do.
class BrowserForm : public plat::Form {
public:
    BrowserForm() : plat::Form(L"Browser", 513, 330, plat::BorderStyle::Single) {}
};

// Adds a fresh form to the base fixture for each test. Dir() ends in a backslash and Here() does
// not, so paths are built as Dir() + L"sub" but Here() + L"\\sub".
class FileControlsTest : public test::UiTest {
protected:
    void SetUp() override {
        // The base goes first here and last in TearDown, so the form lives wholly inside what the
        // base sets up.
        test::UiTest::SetUp();
        form = std::make_unique<BrowserForm>();
    }
    void TearDown() override {
        form.reset();
        test::UiTest::TearDown();
    }
    // Asks the process rather than a control, so a test can check that a control's Directory() and
    // the real current directory agree.
    std::wstring Cwd() { return plat::GetCurrentDir(); }
    // The folder without its trailing backslash, as the lists report it.
    std::unique_ptr<BrowserForm> form;
};

// f100.txt to f139.txt: more than the list shows at once.
void WriteFortyFiles() {
    // Numbers start at 100 so that all have three digits and name order equals number order: entry
    // i is f(100 + i), for instance index 30 is f130.txt. Tests count on this.
    for (int i = 0; i < 40; ++i) test::WriteBytes(L"f" + std::to_wstring(100 + i) + L".txt", "x");
}

// Copies the names in the order shown, so one comparison checks content, order and duplicates
// together.
std::vector<std::wstring> Entries(const plat::FileListBox& list) {
    std::vector<std::wstring> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list.ItemText(i));
    return names;
}

// Counts how often a list box is emptied: a re-read that changes nothing must not.
LRESULT CALLBACK CountResets(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR counter) {
    // The counter is the address of an int local to the test, handed over by SetWindowSubclass.
    // The subclass has to be removed before that int goes out of scope, as the list window
    // outlives it.
    if (msg == LB_RESETCONTENT) ++*reinterpret_cast<int*>(counter);
    // Passing the message on keeps the list working as usual; the count only observes.
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// ---- Masks ------------------------------------------------------------------------

TEST(FileMask, PatternsMatchAsWindowsDoes) {
    // The less obvious rows: "*.*" also takes a name without a dot, "*." takes only names without
    // one, "?" stands for exactly one character, and case is ignored beyond ASCII too.
    struct {
        const wchar_t* name;
        const wchar_t* pattern;
        bool matches;
    } cases[] = {
        {L"a.txt", L"*.txt", true},         {L"A.TXT", L"*.txt", true}, {L"a.txta", L"*.txt", false},
        {L"a.txt.bak", L"*.txt", false},    {L"noext", L"*.*", true},   {L"x.msg", L"?.msg", true},
        {L"xy.msg", L"?.msg", false},       {L"noext", L"*.", true},    {L"a.b", L"*.", false},
        {L"Данные.TXT", L"данные.*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::MatchesPattern(c.name, c.pattern), c.matches)
            << test::Narrow(c.name) << " ~ " << test::Narrow(c.pattern);
    // The blank after a semicolon is dropped, and the semicolon at the end adds no empty mask.
    EXPECT_EQ(plat::SplitMask(L"*.txt;*.msg; *.sve;"), (std::vector<std::wstring>{L"*.txt", L"*.msg", L"*.sve"}));
}

// One rule for names: a mask matches a name exactly where the run's CaseKey and the
// system's own comparison of file names take them for one, whatever the user's language
// (a Turkish "i", a German sharp s, Cyrillic, Greek final sigma, a title-case digraph).
TEST(FileMask, APatternMatchesANameAsTheFileSystemComparesThem) {
    // Mostly letters whose case pairs are irregular, written as code points. Each is paired with
    // every other and with itself, in both orders: 18 times 18, or 324 pairs.
    const std::vector<std::wstring> letters = {L"i", L"I", L"\u0131", L"\u0130", L"\u00DF", L"\u1E9E", L"\u0451",
                                               L"\u0401", L"\u01C5", L"\u01C6", L"\u01C4", L"\u03C2", L"\u03A3",
                                               L"\u03C3", L"\u00E9", L"\u00C9", L"a", L"A"};
    for (const std::wstring& x : letters)
        for (const std::wstring& y : letters) {
            // The fixed parts differ in case as well, so even a letter paired with itself matches
            // only if case is ignored.
            const std::wstring name = L"f" + x + L".txt", pattern = L"F" + y + L".TXT";
            // The expected answer comes from Windows at run time, not from a table here. The -1
            // lengths mean null-terminated strings, and TRUE asks for a comparison without case.
            const bool same = CompareStringOrdinal(name.c_str(), -1, pattern.c_str(), -1, TRUE) == CSTR_EQUAL;
            EXPECT_EQ(plat::CaseKey(name) == plat::CaseKey(pattern), same) << test::Narrow(name) << " " << test::Narrow(pattern);
            EXPECT_EQ(plat::MatchesPattern(name, pattern), same) << test::Narrow(name) << " ~ " << test::Narrow(pattern);
            // The star can only take what follows the letter, so a wildcard must not change how
            // the letter itself is compared.
            EXPECT_EQ(plat::MatchesPattern(name, L"f" + y + L"*"), same) << test::Narrow(name) << " ~ f" << test::Narrow(y) << "*";
        }
}

// ---- File list ----------------------------------------------------------------------

TEST_F(FileControlsTest, TheFileListShowsMatchingFilesOnlySortedWithoutCase) {
    for (const wchar_t* name :
         {L"B.txt", L"a.TXT", L"c.msg", L"d.sve", L"e.doc", L"h.txt", L"r.txt", L"s.txt", L"vrnl.tmp"})
        test::WriteBytes(name, "x");
    // A folder whose name fits the mask: it must not turn up among the files.
    CreateDirectoryW(L"folder.txt", nullptr);
    // Hidden, system and read-only files are all expected in the listing; attributes do not
    // filter.
    SetFileAttributesW(L"h.txt", FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW(L"s.txt", FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesW(L"r.txt", FILE_ATTRIBUTE_READONLY);

    plat::FileListBox list(*form, 288, 8, 217, 241);
    list.SetMask(L"*.txt;*.msg;*.sve");
    // No Update is called in between: setting the mask alone must refresh the entries. "a.TXT"
    // before "B.txt" shows the order ignoring case, since by character code "B" would come first.
    EXPECT_EQ(Entries(list),
              (std::vector<std::wstring>{L"a.TXT", L"B.txt", L"c.msg", L"d.sve", L"h.txt", L"r.txt", L"s.txt"}));
    list.SetMask(L"*.*");
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"a.TXT", L"B.txt", L"c.msg", L"d.sve", L"e.doc", L"h.txt",
                                                        L"r.txt", L"s.txt", L"vrnl.tmp"}));
    list.SetMask(L"*.txt;*.*");
    // Five of the nine files fit both patterns, so listing once per pattern would give 14.
    EXPECT_EQ(list.Count(), 9) << "a file two patterns match is listed once";
    // Windows refuses to delete a read-only file, so the attribute is cleared to let the test
    // folder be emptied.
    SetFileAttributesW(L"r.txt", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileControlsTest, EveryMoveAndReReadMakesTheDirectoryCurrent) {
    CreateDirectoryW(L"sub", nullptr);
    test::WriteBytes(L"sub\\in.txt", "x");
    plat::FileListBox list(*form, 288, 8, 217, 241);
    // Given with a trailing backslash, reported back without one.
    list.SetDirectory(Dir() + L"sub\\");
    EXPECT_EQ(list.Directory(), Here() + L"\\sub");
    EXPECT_EQ(Cwd(), Here() + L"\\sub");
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"in.txt"}));
    // Moves the current directory behind the list's back. Update has to restore it even though the
    // folder's files are the same as before.
    SetCurrentDirectoryW(Dir().c_str());
    list.Update();
    EXPECT_EQ(Cwd(), Here() + L"\\sub");
}

TEST_F(FileControlsTest, AReReadKeepsTheSelectionAndTheTopLine) {
    WriteFortyFiles();
    plat::FileListBox list(*form, 288, 8, 217, 241);
    list.SetMask(L"*.txt");
    form->Show();
    // Entries 3 and 30 are f103.txt, deleted below, and f130.txt, which stays.
    list.SetSelected(3, true);
    list.SetSelected(30, true);
    SendMessageW(list.Handle(), LB_SETTOPINDEX, 20, 0);
    // Read back rather than taken as 20, because a list box limits the top index so that its last
    // page stays filled.
    const int top = list.TopIndex();
    ASSERT_GT(top, 0);

    int resets = 0;
    // The procedure and the id 7 together identify the subclass, so RemoveWindowSubclass needs the
    // same pair.
    SetWindowSubclass(list.Handle(), CountResets, 7, reinterpret_cast<DWORD_PTR>(&resets));
    list.Update();
    EXPECT_EQ(resets, 0) << "an unchanged listing leaves the list alone";

    test::WriteBytes(L"f000.txt", "new");  // listed first, shifting every entry down
    DeleteFileW(L"f103.txt");              // a selected entry that has gone
    list.Update();
    // One file came and one went, yet the list is emptied and refilled once for both.
    EXPECT_EQ(resets, 1);
    RemoveWindowSubclass(list.Handle(), CountResets, 7);
    EXPECT_EQ(list.ItemText(0), L"f000.txt");
    std::vector<std::wstring> selected;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Selected(i)) selected.push_back(list.ItemText(i));
    // The selection follows names, not positions: that of f103.txt disappears with it and does not
    // pass to the entry now at index 3 or 4.
    EXPECT_EQ(selected, (std::vector<std::wstring>{L"f130.txt"}));
    // f000.txt adds a line above and f103.txt takes one away, so entries from f104.txt on keep
    // their index, and the top line should be both the same number and the same file.
    EXPECT_EQ(list.TopIndex(), top);
}

// What a run has done is deselected by name, in one pass: the names that are listed and
// selected lose their selection; others, and names not listed, change nothing.
TEST_F(FileControlsTest, DeselectingByNameTakesExactlyTheNamedEntries) {
    WriteFortyFiles();
    plat::FileListBox list(*form, 288, 8, 217, 241);
    list.SetMask(L"*.txt");
    // Selects the even entries, 0 to 38, leaving the odd ones as names that are listed but not
    // selected.
    for (int i = 0; i < list.Count(); i += 2) list.SetSelected(i, true);
    const std::wstring first = list.ItemText(0), second = list.ItemText(1), third = list.ItemText(2);
    // Four cases in one call: a selected entry, an unselected one, a name not in the list, and the
    // CaseKey form of a selected entry's name.
    list.Deselect({first, second, L"gone.txt", plat::CaseKey(third)});
    std::vector<int> selected;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Selected(i)) selected.push_back(i);
    std::vector<int> expected;
    // Starts at 2, not 0: only the first entry loses its selection, and the third keeps its own
    // because the names are compared exactly.
    for (int i = 2; i < list.Count(); i += 2) expected.push_back(i);
    EXPECT_EQ(selected, expected) << "the first deselected; the second was not selected; a name in another "
                                     "case is another entry's";
    // An empty set of names must not be taken as "deselect everything".
    list.Deselect({});
    EXPECT_TRUE(list.Selected(2));
}

TEST_F(FileControlsTest, AReReadKeepsTheCaretAndTheShiftAnchorWhereTheUserLeftThem) {
    WriteFortyFiles();
    plat::FileListBox list(*form, 288, 8, 217, 241);
    list.SetMask(L"*.txt");
    form->Show();
    list.SetSelected(3, true);
    list.SetSelected(30, true);
    // The user's last click was on f110: caret and anchor there.
    SendMessageW(list.Handle(), LB_SETANCHORINDEX, 10, 0);
    SendMessageW(list.Handle(), LB_SETCARETINDEX, 10, FALSE);

    test::WriteBytes(L"f000.txt", "new");  // every entry one down
    list.Update();
    // Makes sure f110.txt really went from index 10 to 11; otherwise the checks on caret and
    // anchor would prove nothing.
    ASSERT_EQ(list.ItemText(11), L"f110.txt");
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETCARETINDEX, 0, 0), 11);
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETANCHORINDEX, 0, 0), 11);

    // Shift+Down then selects from f110 on.
    list.SetFocus();
    // A key message does not say whether Shift is down; the list box looks that up in the thread's
    // key state. The high bit, 0x80, marks a key as held.
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    test::PressKey(list.Handle(), VK_DOWN);
    // Released again, so that later key presses on this thread are not taken as shifted.
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    std::vector<std::wstring> selected;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Selected(i)) selected.push_back(list.ItemText(i));
    // Shift+Down replaces the selection with the range from the anchor to the new caret, entries
    // 11 to 12. The earlier f103.txt and f130.txt drop out, and a lost anchor would show as
    // another range.
    EXPECT_EQ(selected, (std::vector<std::wstring>{L"f110.txt", L"f111.txt"}));
}

TEST_F(FileControlsTest, TheFileListIsInTheOrderOfASortedListBox) {
    const std::vector<std::wstring> names = {L"Ёжик.txt",  L"архив.txt", L"Архив2.txt",  L"ёлка.txt",    L"Жук.txt",
                                             L"ель.txt",   L"Яма.txt",   L"_under.txt",  L"alpha.txt",   L"Beta.txt",
                                             L"beta2.txt", L"Zeta.txt",  L"10.txt",      L"9.txt",       L"~tilde.txt",
                                             L"-dash.txt", L"#hash.txt", L"(paren).txt", L"mixed Ёe.txt"};
    for (const auto& n : names) test::WriteBytes(n, "x");
    plat::FileListBox list(*form, 288, 8, 217, 241, L"*.txt");

    // What Windows' own sorted list box makes of the same names.
    HWND sorted = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | LBS_SORT | LBS_HASSTRINGS, 0, 0, 10, 10,
                                  form->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    // LBS_SORT places each string as it is added, so the order of the names array has no effect on
    // the result.
    for (const auto& n : names) SendMessageW(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
    std::vector<std::wstring> expected;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        wchar_t item[MAX_PATH] = L"";
        SendMessageW(sorted, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
        expected.push_back(item);
    }
    DestroyWindow(sorted);
    EXPECT_EQ(Entries(list), expected);

    // And what a person expects of it, whatever the locale.
    const auto at = [&](const wchar_t* n) {
        const auto e = Entries(list);
        // A name that is not listed gives the number of entries, which is beyond any real index.
        return std::find(e.begin(), e.end(), n) - e.begin();
    };
    // Sorting by code point would fail here: capital Ё stands before all of А to Я, and small ё
    // after я. Both belong beside Е, so after "архив" and before "Жук".
    EXPECT_LT(at(L"архив.txt"), at(L"Ёжик.txt"));
    EXPECT_LT(at(L"ель.txt"), at(L"Жук.txt"));
    EXPECT_LT(at(L"Ёжик.txt"), at(L"Жук.txt"));
    // From here on: punctuation before letters, Latin without regard to case, and Latin before
    // Cyrillic.
    EXPECT_LT(at(L"_under.txt"), at(L"alpha.txt"));
    EXPECT_LT(at(L"alpha.txt"), at(L"Beta.txt"));
    EXPECT_LT(at(L"Beta.txt"), at(L"beta2.txt"));
    EXPECT_LT(at(L"Zeta.txt"), at(L"архив.txt"));
}

TEST_F(FileControlsTest, AGoneDirectoryIsReportedOnceAndTheListMovesUp) {
    CreateDirectoryW(L"a", nullptr);
    CreateDirectoryW(L"a\\b", nullptr);
    CreateDirectoryW(L"a\\b\\c", nullptr);
    test::WriteBytes(L"a\\b\\c\\in.txt", "x");
    test::WriteBytes(L"a\\up.txt", "x");
    plat::FileListBox list(*form, 288, 8, 217, 241);
    list.SetDirectory(Dir() + L"a\\b\\c");
    // SetDirectory made the deepest folder current, and Windows does not remove a process's
    // current directory. This also makes the relative names below resolve again.
    SetCurrentDirectoryW(Dir().c_str());
    DeleteFileW(L"a\\b\\c\\in.txt");
    // Innermost first, as RemoveDirectoryW takes only empty folders.
    RemoveDirectoryW(L"a\\b\\c");
    RemoveDirectoryW(L"a\\b");

    std::vector<std::wstring> told;
    // The handler moves the list while Update is still running, so Update has to cope with its
    // directory changing under it, and still throws afterwards.
    list.OnDirectoryGone = [&](const std::wstring& parent) {
        told.push_back(parent);
        list.SetDirectory(parent);
    };
    EXPECT_THROW(list.Update(), plat::EInOutError);
    // a\b is gone too, so the search has to climb two levels. A single element also proves the
    // handler ran once.
    EXPECT_EQ(told, (std::vector<std::wstring>{Here() + L"\\a"})) << "the nearest parent that exists";
    EXPECT_EQ(list.Directory(), Here() + L"\\a");
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"up.txt"}));
    // The list now stands in a folder that exists, so the error does not come back.
    EXPECT_NO_THROW(list.Update());
}

TEST_F(FileControlsTest, AGoneDiskKeepsTheOldEntriesAndIsReportedOnce) {
    // The test session maps S: to a folder that this test may take away.
    const std::wstring target = L"S:\\";
    // The marker file tells the prepared drive from any other S:, before the test starts deleting
    // there.
    ASSERT_TRUE(test::Exists(L"S:\\vrnl-removable")) << "drive S: of the test session is not there";
    test::WriteBytes(L"S:\\disk.txt", "x");
    plat::FileListBox list(*form, 288, 8, 217, 241);
    list.SetMask(L"*.txt");
    list.SetDirectory(target);
    ASSERT_EQ(Entries(list), (std::vector<std::wstring>{L"disk.txt"}));
    // Leaves S:, which the list made current, so that the folder behind it can be removed.
    SetCurrentDirectoryW(Dir().c_str());

    // Take the disk out: the folder behind S: goes.
    const char* behindEnv = std::getenv("VRNL_REMOVABLE");
    // The variable names the real folder that S: stands for; the folder is removed through that
    // path, as it cannot be removed as the root of S:.
    ASSERT_NE(behindEnv, nullptr);
    std::wstring winBehind(behindEnv, behindEnv + strlen(behindEnv));
    // Both files have to go before the folder can, since only an empty one is removed.
    DeleteFileW(L"S:\\disk.txt");
    DeleteFileW(L"S:\\vrnl-removable");
    ASSERT_TRUE(RemoveDirectoryW(winBehind.c_str())) << test::Narrow(winBehind);

    EXPECT_THROW(list.Update(), plat::EInOutError);
    // Unlike a lost subfolder, a lost root has no parent to move up to, so the list keeps what it
    // last read.
    EXPECT_EQ(Entries(list), (std::vector<std::wstring>{L"disk.txt"})) << "the old entries stay";
    EXPECT_NO_THROW(list.Update()) << "silent until the user moves";
    EXPECT_NO_THROW(list.Update());
    // Puts back the folder and its marker, without which the check at the start would fail on
    // another run in the same session.
    CreateDirectoryW(winBehind.c_str(), nullptr);
    test::WriteBytes(L"S:\\vrnl-removable", "");
}

// A folder's last-write time set back an hour, as for a folder nobody has touched lately.
void SetFolderTime(const std::wstring& dir, const FILETIME& time) {
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, and write access to the
    // attributes is enough to set its times.
    HANDLE h = CreateFileW(dir.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The two null pointers leave the creation and last-access times as they are.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
    CloseHandle(h);
}
FILETIME AnHourAgo() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // A FILETIME is two 32-bit halves; the union joins them so that the subtraction can borrow
    // from the high half.
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    // File times count steps of 100 nanoseconds, 10,000,000 to the second. An hour is
    // 36,000,000,000 steps, more than 32 bits hold, hence the ull.
    t.QuadPart -= 3600ull * 10'000'000ull;
    return {t.LowPart, t.HighPart};
}

// A re-read of a folder whose names have not changed reads nothing: the folder's own
// last-write time says so. The test shows it with a file whose coming it hides by
// putting that time back: the re-read does not see it; once the time moves, as every
// file that comes moves it, the next re-read does.
TEST_F(FileControlsTest, AReReadOfAnUnchangedFolderReadsNothing) {
    WriteFortyFiles();
    const FILETIME old = AnHourAgo();
    // Set back before the list first reads the folder: a time only moments old would make every
    // Update read again.
    SetFolderTime(Here(), old);
    plat::FileListBox list(*form, 288, 8, 217, 241, L"*.txt");
    ASSERT_EQ(list.Count(), 40);
    int resets = 0;
    SetWindowSubclass(list.Handle(), CountResets, 1, reinterpret_cast<DWORD_PTR>(&resets));

    test::WriteBytes(L"hidden.txt", "x");
    SetFolderTime(Here(), old);
    list.Update();
    EXPECT_EQ(list.Count(), 40) << "not read again";

    test::WriteBytes(L"seen.txt", "x");
    list.Update();
    // The 40 files plus seen.txt and the hidden.txt that the last re-read passed over.
    EXPECT_EQ(list.Count(), 42) << "the folder's time moved: read again";
    // Two updates but one refill: the first, which found the time unchanged, left the list box
    // alone.
    EXPECT_EQ(resets, 1);

    // Another mask is another listing, whatever the time says.
    SetFolderTime(Here(), old);
    list.Update();
    list.SetMask(L"*.*");
    // All files so far end in .txt, so the wider mask finds the same 42.
    EXPECT_EQ(list.Count(), 42);
    test::WriteBytes(L"late.doc", "x");
    SetFolderTime(Here(), old);
    list.SetDirectory(Here());  // the directory on view again: a re-read
    // The folder holds 43 files by now; late.doc is the one left unseen, although the mask would
    // take it.
    EXPECT_EQ(list.Count(), 42) << "unchanged by its time";
    RemoveWindowSubclass(list.Handle(), CountResets, 1);
}

// A folder changed a moment ago is always read: two changes in one step of the file
// system's clock leave the same time.
TEST_F(FileControlsTest, AFolderChangedAMomentAgoIsReadAgain) {
    WriteFortyFiles();
    plat::FileListBox list(*form, 288, 8, 217, 241, L"*.txt");
    FILETIME same{};
    {
        WIN32_FILE_ATTRIBUTE_DATA d{};
        ASSERT_TRUE(GetFileAttributesExW(Here().c_str(), GetFileExInfoStandard, &d));
        // Taken before quick.txt is written, so that putting it back makes the folder look as it
        // did when the list read it.
        same = d.ftLastWriteTime;
    }
    test::WriteBytes(L"quick.txt", "x");
    SetFolderTime(Here(), same);  // as if in the same step of the clock
    list.Update();
    // The time equals the one at the first reading, as in the test before, but here it is recent
    // and so does not count as proof that nothing changed.
    EXPECT_EQ(list.Count(), 41);
}

TEST_F(FileControlsTest, ANameWiderThanTheListCanBeScrolledTo) {
    // 200 wide letters, far more than a list 217 pixels wide can show.
    const std::wstring longName = std::wstring(200, L'w') + L".txt";
    test::WriteBytes(longName, "x");
    test::WriteBytes(L"short.txt", "x");
    plat::FileListBox list(*form, 288, 8, 217, 241, L"*.txt");
    RECT client;
    GetClientRect(list.Handle(), &client);
    const LRESULT extent = SendMessageW(list.Handle(), LB_GETHORIZONTALEXTENT, 0, 0);
    HDC dc = GetDC(list.Handle());
    // A fresh device context has the system font, so the list's own is selected to measure the
    // name as it is drawn. The old font goes back before the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list.Handle(), WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, longName.c_str(), static_cast<int>(longName.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(list.Handle(), dc);
    EXPECT_GE(extent, size.cx) << "the whole name";
    EXPECT_GT(extent, client.right);
    SCROLLINFO si{};
    // GetScrollInfo needs the size filled in beforehand, and fMask picks the fields it returns.
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(GetScrollInfo(list.Handle(), SB_HORZ, &si)) << "a horizontal scroll bar";
    // Both ends of a scroll range belong to it, hence the + 1; the - 1 on the right allows a pixel
    // of difference.
    EXPECT_GE(si.nMax - si.nMin + 1, static_cast<int>(extent) - 1);

    // Gone again: nothing left to scroll to.
    SetCurrentDirectoryW(Dir().c_str());
    DeleteFileW(longName.c_str());
    list.Update();
    // Only short.txt is left, so the extent has to shrink with the listing and not merely grow.
    EXPECT_LT(SendMessageW(list.Handle(), LB_GETHORIZONTALEXTENT, 0, 0), client.right);
}

// ---- Directory list -------------------------------------------------------------------

TEST_F(FileControlsTest, TheDirectoryListShowsThePathAndItsSubfolders) {
    CreateDirectoryW(L"Beta", nullptr);
    CreateDirectoryW(L"alpha", nullptr);
    CreateDirectoryW(L"hidden", nullptr);
    // Hidden folders are left out here, whereas the file list does show hidden files.
    SetFileAttributesW(L"hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    test::WriteBytes(L"file.txt", "x");
    plat::DirectoryListBox dirs(*form, 8, 8, 249, 241);
    int changes = 0;
    dirs.OnChange = [&] { ++changes; };
    dirs.SetDirectory(Dir());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dirs.Directory(), Here());
    EXPECT_EQ(Cwd(), Here());

    // The chain down from the root, highlighted at the directory itself, then the folders.
    std::vector<std::wstring> items;
    for (int i = 0; i < dirs.Count(); ++i) items.push_back(dirs.ItemText(i));
    const std::wstring here = Here();
    const std::wstring last = here.substr(here.find_last_of(L'\\') + 1);
    // The checks below count from the end, because the depth of the test folder varies: the last
    // three entries are the folder itself, alpha and Beta.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items.front(), std::wstring(1, here[0]) + L":\\");
    EXPECT_EQ(items[items.size() - 3], last);
    EXPECT_EQ(dirs.ItemIndex(), static_cast<int>(items.size()) - 3);
    EXPECT_EQ(items[items.size() - 2], L"alpha");
    EXPECT_EQ(items.back(), L"Beta");

    // Opening the last entry, Beta, makes it the end of the chain, so the entry just above the
    // highlight is then its parent.
    dirs.OpenItem(static_cast<int>(items.size()) - 1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(dirs.Directory(), here + L"\\Beta");
    EXPECT_EQ(Cwd(), here + L"\\Beta");
    dirs.OpenItem(dirs.ItemIndex() - 1);  // the folder above, on the chain
    EXPECT_EQ(dirs.Directory(), here);
}

TEST_F(FileControlsTest, HighlightingRaisesOnClickAndOpeningRaisesOnChange) {
    CreateDirectoryW(L"one", nullptr);
    CreateDirectoryW(L"two", nullptr);
    plat::DirectoryListBox dirs(*form, 8, 8, 249, 241);
    // Done before the handlers are attached, so both counts start from the user's actions alone.
    dirs.SetDirectory(Dir());
    form->Show();
    int clicks = 0, changes = 0;
    dirs.OnClick = [&] { ++clicks; };
    dirs.OnChange = [&] { ++changes; };
    dirs.SetFocus();

    test::PressKey(dirs.Handle(), VK_DOWN);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 0);
    // The highlight began on the directory's own entry, so one step down lands on its first
    // subfolder.
    EXPECT_EQ(dirs.ItemText(dirs.ItemIndex()), L"one");
    EXPECT_EQ(dirs.Directory(), Here()) << "a highlight moves nothing";

    // A single click on "two" highlights it; a double click opens it.
    RECT r;
    SendMessageW(dirs.Handle(), LB_GETITEMRECT, dirs.ItemIndex() + 1, reinterpret_cast<LPARAM>(&r));
    // Mouse messages carry client coordinates packed into lParam: 30 pixels in from the item's
    // left edge and halfway down it.
    const LPARAM at = MAKELPARAM(r.left + 30, (r.top + r.bottom) / 2);
    SendMessageW(dirs.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(dirs.Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(changes, 0);
    // Windows sends the second press of a double click as this message in place of another
    // WM_LBUTTONDOWN.
    SendMessageW(dirs.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(dirs.Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dirs.Directory(), Here() + L"\\two");

    // Enter opens the highlighted folder: up to the parent.
    dirs.SetFocus();
    // Opening "two" put the highlight on its entry, so the one above it is the parent folder.
    test::PressKey(dirs.Handle(), VK_UP);
    test::PressKey(dirs.Handle(), VK_RETURN);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(dirs.Directory(), Here());
}

TEST_F(FileControlsTest, ADriveThatIsNotReadyRaises) {
    // Drive R: of the test session points at nothing.
    plat::DirectoryListBox dirs(*form, 8, 8, 249, 241);
    dirs.SetDirectory(Dir());
    const auto e = test::IoErrorOf([&] { dirs.SetDrive(L'r'); });
    ASSERT_TRUE(e) << "no exception";
    // The Win32 codes for file not found, path not found and device not ready; which one comes
    // depends on how the drive is missing.
    EXPECT_TRUE(e->ErrorCode == 2 || e->ErrorCode == 3 || e->ErrorCode == 21) << e->ErrorCode;
    // A failed change of drive leaves the list where it was.
    EXPECT_EQ(dirs.Directory(), Here());
}

// ---- Drive box and filter box -----------------------------------------------------------

TEST_F(FileControlsTest, SettingTheDriveFollowsItsRule) {
    plat::DriveComboBox drives(*form, 8, 264, 249, 19);
    int changes = 0;
    drives.OnChange = [&] { ++changes; };
    const wchar_t shown = drives.Drive();
    ASSERT_GE(drives.ItemIndex(), 0);
    // Clearing bit 0x20 turns an ASCII letter into its capital: "c" is 0x63 and "C" is 0x43.
    // Setting it, as below, gives the small letter.
    EXPECT_EQ(shown, Here()[0] & ~0x20);

    drives.SetDrive(static_cast<wchar_t>(shown | 0x20));  // the same letter in lower case
    EXPECT_EQ(changes, 0);

    // Needs a drive Z: in the session, and the test folder on some other drive, or there would be
    // no change to count.
    drives.SetDrive(L'z');
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(drives.Drive(), L'Z');
    EXPECT_EQ(drives.ItemText(drives.ItemIndex()).substr(0, 2), L"Z:");

    const int zIndex = drives.ItemIndex();
    drives.SetDrive(L'b');  // no such drive: the letter is kept, the shown entry stays
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(drives.Drive(), L'B');
    EXPECT_EQ(drives.ItemIndex(), zIndex);

    // Choosing an entry, as a user would, also raises OnChange and brings the letter and the shown
    // entry back together after B.
    drives.Choose(0);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(drives.Drive(), drives.ItemText(0)[0]);
    for (int i = 0; i < drives.Count(); ++i) {
        const std::wstring t = drives.ItemText(i);
        std::wstring upper = t;
        // Converts a copy in place; a name already in capitals comes out equal to itself.
        CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
        EXPECT_EQ(t, upper) << "drive names in capitals";
    }
}

TEST_F(FileControlsTest, TheFilterBoxSetsTheFileListsMask) {
    test::WriteBytes(L"a.txt", "x");
    test::WriteBytes(L"a.vnl", "x");
    plat::FileListBox files(*form, 288, 8, 217, 241);
    plat::FilterComboBox filter(*form, 288, 264, 217, 21);
    // A plain pointer to the list. As files is declared first, it is destroyed after the filter
    // box and stays valid throughout the box's life.
    filter.FileList = &files;
    // Text and mask alternate between the bars, two parts per entry. The commas, semicolons and
    // patterns inside a text are only shown, never used as a mask.
    filter.SetFilter(L"Message files (*.TXT,*.MSG;*.SVE)|*.txt;*.msg;*.sve|All files (*.*)|*.*");
    ASSERT_EQ(filter.Count(), 2);
    EXPECT_EQ(filter.ItemText(0), L"Message files (*.TXT,*.MSG;*.SVE)");
    EXPECT_EQ(filter.ItemText(1), L"All files (*.*)");
    EXPECT_EQ(filter.ItemIndex(), 0);
    files.SetMask(filter.Mask());
    EXPECT_EQ(Entries(files), (std::vector<std::wstring>{L"a.txt"}));
    // Choosing an entry passes its mask to the linked list, which reads the folder again without a
    // call from the test.
    filter.Choose(1);
    EXPECT_EQ(files.Mask(), L"*.*");
    EXPECT_EQ(Entries(files), (std::vector<std::wstring>{L"a.txt", L"a.vnl"}));
}

}  // namespace
