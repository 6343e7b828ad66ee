/*
 * Builds the parts of a file browser on Windows combo and list boxes, with the wildcard matching
 * they need. Each control keeps its own vector in the order of its rows, so one index serves both,
 * and the two must be refilled together. A move resolves the path, makes it current, then reads
 * and shows it. The directory list and the drive box report moves through OnChange, while the
 * filter box hands its mask straight to the file list.
 */
#include "platform/win/FileControls.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <unordered_set>

#include "platform/win/Application.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/UniqueHandle.h"

namespace plat {

namespace {

// Row height in pixels for both lists. The folder picture, drawn from 2 to 14 pixels below a row's
// top, has to fit in it.
constexpr int kItemHeight = 16;

// Compares by character code without the user's locale. Names that differ only in case count as
// equal.
bool LessNoCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
}

// The order of a sorted list box: the user's locale, case ignored.
bool ListBoxLess(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_LESS_THAN;
}

wchar_t UpperChar(wchar_t c) {
    wchar_t s[2] = {c, 0};
    CharUpperBuffW(s, 1);
    return s[0];
}

std::wstring Upper(std::wstring s) {
    if (!s.empty()) CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// "C:\A\B\" and "C:\A\B" name the same directory; only a root keeps its backslash.
std::wstring FullDirectory(const std::wstring& dir) {
    // A length of 3 is a drive root such as "C:\"; "C:\A\" has 5 characters and loses the last.
    std::wstring full = FullPathName(dir);
    if (full.size() > 3 && full.back() == L'\\') full.pop_back();
    return full;
}

// A root already ends in a backslash: "C:\" and "x" give "C:\x", while "C:\A" and "x" give
// "C:\A\x".
std::wstring Join(const std::wstring& dir, const std::wstring& name) {
    return dir.empty() || dir.back() == L'\\' ? dir + name : dir + L"\\" + name;
}

// The directory above `dir`, or "" at a root.
std::wstring ParentOf(const std::wstring& dir) {
    // For "C:\A\B" the last backslash is at 4, giving "C:\A". For "C:\A" it is at 2, and the first
    // 3 characters are kept so that the root has its backslash.
    if (dir.size() <= 3) return {};
    size_t i = dir.find_last_of(L'\\');
    if (i == std::wstring::npos) return {};
    return i <= 2 ? dir.substr(0, 3) : dir.substr(0, i);
}

// No "insert a disk" boxes from the system while drives are looked at.
class QuietDriveErrors {
public:
    // The error mode belongs to the whole process, so the old value is kept and the destructor
    // restores it, also when an exception leaves the scope.
    QuietDriveErrors() : old_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~QuietDriveErrors() { SetErrorMode(old_); }

private:
    UINT old_;
};

// Makes `dir` current; raises EInOutError with the system's code when it cannot.
void EnterDirectory(const std::wstring& dir) {
    QuietDriveErrors quiet;
    SetCurrentDir(dir);
}

}  // namespace

// ---- Masks -------------------------------------------------------------------------

bool MatchesPattern(const std::wstring& name, const std::wstring& pattern) {
    // Answered up front because the loop below would demand a dot in the name for "*.*".
    if (pattern == L"*.*" || pattern == L"*") return true;
    // A pattern ending in "." stands for names without an extension ("*." finds "noext").
    if (pattern.size() > 1 && pattern.back() == L'.')
        return name.find(L'.') == std::wstring::npos && MatchesPattern(name, pattern.substr(0, pattern.size() - 1));
    // Classic wildcard matching with one point to come back to after a "*".
    size_t n = 0, p = 0, starP = std::wstring::npos, starN = 0;
    auto same = [](wchar_t a, wchar_t b) { return UpperChar(a) == UpperChar(b); };
    // With "*.txt", "a.txt" uses up name and pattern together and matches. For "a.txta" the
    // pattern ends with one character left over; the star then takes more and more of the name, no
    // other dot turns up, and the match fails.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || same(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            // The star takes no characters at first; its place and the name's are noted for a
            // retry.
            starP = p++;
            starN = n;
        } else if (starP != std::wstring::npos) {
            // On a mismatch the latest star takes one more character and the rest of the pattern
            // starts over. Earlier stars need no retry.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

// Spaces around a pattern are dropped, those inside it stay, and empty pieces are left out: "
// *.txt; ;*.cpp" gives "*.txt" and "*.cpp".
std::vector<std::wstring> SplitMask(const std::wstring& mask) {
    std::vector<std::wstring> patterns;
    size_t start = 0;
    while (start <= mask.size()) {
        size_t end = mask.find(L';', start);
        if (end == std::wstring::npos) end = mask.size();
        std::wstring p = mask.substr(start, end - start);
        p.erase(0, p.find_first_not_of(L' '));
        // For a piece of spaces only, the line above has erased everything; here npos + 1 wraps to
        // 0, which is harmless on the empty string.
        p.erase(p.find_last_not_of(L' ') + 1);
        if (!p.empty()) patterns.push_back(p);
        start = end + 1;
    }
    return patterns;
}

// ---- Drop-down lists ----------------------------------------------------------------

// The window's height is that of the open list; the closed field is the selection
// field plus a frame of 3 pixels above and below.
DropDownList::DropDownList(Container& parent, int left, int top, int width, int height)
    : Control(parent, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, left, top, width, 240) {
    // Index -1 means the closed field rather than the list's rows. A `height` of 22 sets it to 16;
    // 6 or less leaves the system's own height.
    if (height > 6) SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height - 6);
}

// Gives -1 when no entry is selected; callers check for that.
int DropDownList::ItemIndex() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)); }
int DropDownList::Count() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0)); }

std::wstring DropDownList::ItemText(int index) const {
    LRESULT n = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n == CB_ERR) return {};
    // Room for the null that CB_GETLBTEXT writes after the text; the resize below takes it off
    // again.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

// Selecting by message sends no CBN_SELCHANGE, so the notification is made by hand and reaches the
// derived box's OnCommand.
void DropDownList::Choose(int index) {
    Select(index);
    OnCommand(CBN_SELCHANGE);
}

void DropDownList::AddItem(const std::wstring& text) {
    // The box is created without CBS_SORT, so entries are appended and their indexes agree with
    // the derived class's vector.
    SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void DropDownList::Select(int index) { SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

// ---- Drive box ---------------------------------------------------------------------

DriveComboBox::DriveComboBox(Container& parent, int left, int top, int width, int height)
    : DropDownList(parent, left, top, width, height) {
    QuietDriveErrors quiet;
    const DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        // Bit 0 is drive A. If only bits 2 and 3 are set, C and D become entries 0 and 1, which is
        // why letters_ is needed to get from index to letter.
        if (!(mask & (1u << i))) continue;
        const wchar_t letter = static_cast<wchar_t>(L'A' + i);
        const std::wstring root = std::wstring(1, letter) + L":\\";
        std::wstring text = std::wstring(1, letter) + L":";
        const UINT kind = GetDriveTypeW(root.c_str());
        if (kind == DRIVE_FIXED || kind == DRIVE_RAMDISK) {
            // Only disks that are always there are asked for their name: asking a
            // removable one can wait for the medium.
            wchar_t label[MAX_PATH + 1] = L"";
            // A disk named "Data" shows as "C: [DATA]"; one without a name, or whose query fails,
            // shows as "C:".
            if (GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) &&
                label[0])
                text += L" [" + Upper(label) + L"]";
        } else if (kind == DRIVE_REMOVABLE) {
            text += L" (REMOVABLE)";
        } else if (kind == DRIVE_CDROM) {
            text += L" (CD-ROM)";
        } else if (kind == DRIVE_REMOTE) {
            text += L" (NETWORK)";
        }
        letters_.push_back(letter);
        AddItem(text);
    }
    const std::wstring cur = GetCurrentDir();
    if (!cur.empty()) {
        // The current directory's drive is kept even when it is not among the entries; then
        // nothing is selected.
        drive_ = UpperChar(cur[0]);
        auto it = std::find(letters_.begin(), letters_.end(), drive_);
        if (it != letters_.end()) Select(static_cast<int>(it - letters_.begin()));
    }
}

void DriveComboBox::SetDrive(wchar_t letter) {
    const wchar_t up = UpperChar(letter);
    // Besides saving work, this ends the loop when an OnChange handler sets the same letter again.
    if (ItemIndex() >= 0 && up == drive_) return;
    drive_ = up;
    auto it = std::find(letters_.begin(), letters_.end(), up);
    if (it != letters_.end()) Select(static_cast<int>(it - letters_.begin()));
    // Raised by hand, since selecting by message sends no notification; drive_ is set by now, so
    // the handler reads the new drive.
    if (OnChange) OnChange();
}

void DriveComboBox::OnCommand(int code) {
    if (code != CBN_SELCHANGE) return;
    int i = ItemIndex();
    if (i < 0 || i >= static_cast<int>(letters_.size())) return;
    // There is no comparison with the old letter: choosing the entry already shown raises OnChange
    // too.
    drive_ = letters_[static_cast<size_t>(i)];
    if (OnChange) OnChange();
}

// ---- Directory list ----------------------------------------------------------------

DirectoryListBox::DirectoryListBox(Container& parent, int left, int top, int width, int height)
    : Control(parent, L"LISTBOX", L"",
              LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE, left, top, width, height) {
    SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, kItemHeight);
    // The subclass holds a bare pointer to this object, which must stay at its address while the
    // window lives.
    SetWindowSubclass(hwnd_, KeyProc, 1, reinterpret_cast<DWORD_PTR>(this));
    directory_ = FullDirectory(GetCurrentDir());
    Reload();
}

LRESULT CALLBACK DirectoryListBox::KeyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    // Enter opens the highlighted folder, so the list takes it from the dialog keys.
    if (msg == WM_GETDLGCODE && lp) {
        // `lp` carries a message only when the dialog code asks about a particular key; only Enter
        // is claimed, so Tab still moves the focus.
        auto* m = reinterpret_cast<const MSG*>(lp);
        if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN) return DLGC_WANTALLKEYS;
    }
    if (msg == WM_KEYDOWN && wp == VK_RETURN) {
        auto* list = reinterpret_cast<DirectoryListBox*>(self);
        // An exception must not unwind through Windows' own frames, so it is handed to the
        // application here.
        try {
            list->OpenItem(list->ItemIndex());
        } catch (...) {
            Application.HandleException(std::current_exception());
        }
        return 0;
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, KeyProc, 1);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

void DirectoryListBox::SetDirectory(const std::wstring& dir) {
    // `dir` may refer to a path inside entries_ (OpenItem passes one), which Reload clears. From
    // here on only the copy is used.
    const std::wstring full = FullDirectory(dir);
    // This comes before any member changes: if it raises, the old directory and its rows stay.
    EnterDirectory(full);
    directory_ = full;
    Reload();
    if (OnChange) OnChange();
}

void DirectoryListBox::SetDrive(wchar_t letter) {
    if (UpperChar(letter) == UpperChar(Drive())) return;
    // "D:" alone names the current directory of drive D.
    SetDirectory(std::wstring(1, letter) + L":");
}

void DirectoryListBox::Reload() {
    entries_.clear();
    // The chain of open folders from the root down.
    std::vector<std::wstring> chain;
    // For "C:\A\B" this collects "C:\A\B", "C:\A" and "C:\", then turns them round. ParentOf's
    // empty result ends the loop.
    for (std::wstring d = directory_; !d.empty(); d = ParentOf(d)) chain.push_back(d);
    std::reverse(chain.begin(), chain.end());
    for (size_t i = 0; i < chain.size(); ++i) {
        const std::wstring& path = chain[i];
        // The root shows its whole path in capitals, the others only the part after the last
        // backslash.
        std::wstring name = i == 0 ? Upper(path) : path.substr(path.find_last_of(L'\\') + 1);
        entries_.push_back({name, path, static_cast<int>(i), true});
    }
    // The open directory is the last of the chain: index 2 for "C:\A\B", with its subfolders
    // indented at level 3.
    const int current = static_cast<int>(entries_.size()) - 1;
    // Then its subfolders, hidden ones left out as Explorer does.
    std::vector<std::wstring> subs;
    WIN32_FIND_DATAW fd;
    // Limiting the search to directories is only a hint that a file system may ignore, so the
    // attribute is still tested below.
    UniqueFind find(FindFirstFileExW(Join(directory_, L"*").c_str(), FindExInfoBasic, &fd, FindExSearchLimitToDirectories,
                                     nullptr, 0));
    // When the folder cannot be read, the chain alone is shown, which still lets the user go up.
    if (find) {
        do {
            const std::wstring name = fd.cFileName;
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..") continue;
            if (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
            subs.push_back(name);
        } while (FindNextFileW(find.get(), &fd));
    }
    std::sort(subs.begin(), subs.end(), LessNoCase);
    for (const auto& s : subs) entries_.push_back({s, Join(directory_, s), current + 1, false});

    SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
    // The list box does not sort, so row i stays entries_[i]; drawing and opening rely on that.
    for (const auto& e : entries_) SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
    // Setting the selection by message sends no LBN_SELCHANGE, so OnClick is not raised by a
    // reload.
    SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
    SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

int DirectoryListBox::Count() const { return static_cast<int>(entries_.size()); }

std::wstring DirectoryListBox::ItemText(int index) const {
    return index >= 0 && index < Count() ? entries_[static_cast<size_t>(index)].name : std::wstring();
}

int DirectoryListBox::ItemIndex() const { return static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)); }

void DirectoryListBox::OpenItem(int index) {
    // Also catches the -1 that ItemIndex gives when nothing is highlighted.
    if (index < 0 || index >= Count()) return;
    SetDirectory(entries_[static_cast<size_t>(index)].path);
}

void DirectoryListBox::OnCommand(int code) {
    if (code == LBN_SELCHANGE && OnClick) OnClick();
    if (code == LBN_DBLCLK) OpenItem(ItemIndex());
}

bool DirectoryListBox::OnDrawItem(const DRAWITEMSTRUCT& item) {
    // An itemID of -1 stands for an empty list. The second test covers rows still in the window
    // after Reload has changed entries_.
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= entries_.size()) return false;
    const Entry& e = entries_[item.itemID];
    HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    // A small folder, drawn open for the folders on the path.
    const int x = item.rcItem.left + 2 + e.level * 10;
    const int y = item.rcItem.top + 2;
    HBRUSH yellow = CreateSolidBrush(RGB(255, 216, 96));
    HPEN edge = CreatePen(PS_SOLID, 1, RGB(128, 96, 0));
    HGDIOBJ oldBrush = SelectObject(dc, yellow);
    HGDIOBJ oldPen = SelectObject(dc, edge);
    Rectangle(dc, x, y + 1, x + 6, y + 4);  // the tab
    if (e.open) {
        Rectangle(dc, x, y + 3, x + 14, y + 12);
        POINT flap[] = {{x + 2, y + 6}, {x + 16, y + 6}, {x + 14, y + 12}, {x, y + 12}};
        Polygon(dc, flap, 4);
    } else {
        Rectangle(dc, x, y + 3, x + 15, y + 12);
    }
    // The old pen and brush go back first, because GDI objects must not be deleted while selected
    // into a device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(edge);
    DeleteObject(yellow);

    RECT text = item.rcItem;
    // The open folder reaches x + 16, which leaves a gap of 4. At level 3 the folder starts 32
    // pixels from the row's left edge and the text 52.
    text.left = x + 20;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // DT_NOPREFIX shows an "&" in a folder's name as it is instead of underlining the next letter.
    DrawTextW(dc, e.name.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &item.rcItem);
    return true;
}

// ---- File list ---------------------------------------------------------------------

FileListBox::FileListBox(Container& parent, int left, int top, int width, int height, std::wstring mask)
    : Control(parent, L"LISTBOX", L"",
              LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE, left, top, width, height),
      mask_(std::move(mask)) {
    SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, kItemHeight);
    directory_ = FullDirectory(GetCurrentDir());
    entries_ = ReadListing();
    Refill();
    EndRefill();
}

void FileListBox::SetDirectory(const std::wstring& dir) {
    const std::wstring full = FullDirectory(dir);
    EnterDirectory(full);
    // Reset only after the move has worked, so that a later loss of the new directory is reported
    // again.
    goneReported_ = false;
    if (SameFileName(full, directory_)) {
        Update();
        return;
    }
    // Another directory: what was selected, the caret and the scroll belong to the old one.
    directory_ = full;
    entries_ = ReadListing();
    Refill();
    if (Count() > 0) {
        // Shift selections extend from the anchor, so it is set along with the caret.
        SendMessageW(hwnd_, LB_SETANCHORINDEX, 0, 0);
        SendMessageW(hwnd_, LB_SETCARETINDEX, 0, FALSE);
    }
    SendMessageW(hwnd_, LB_SETTOPINDEX, 0, 0);
    EndRefill();
}

void FileListBox::SetDrive(wchar_t letter) {
    if (!directory_.empty() && UpperChar(letter) == UpperChar(directory_[0])) return;
    SetDirectory(std::wstring(1, letter) + L":");
}

void FileListBox::SetMask(const std::wstring& mask) {
    if (mask == mask_) return;
    // Set before Update, which reads with it; it stays set even if Update raises. Selected files
    // that the new mask also lists stay selected.
    mask_ = mask;
    Update();
}

std::vector<std::wstring> FileListBox::ReadListing() const {
    std::vector<std::wstring> names;
    for (const std::wstring& pattern : SplitMask(mask_)) {
        WIN32_FIND_DATAW fd;
        UniqueFind find(FindFirstFileExW(Join(directory_, pattern).c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                         nullptr, 0));
        // No match and a failed search are treated alike: the pattern adds nothing and the next
        // one is tried.
        if (!find) continue;
        do {
            // Only directories are skipped; hidden and system files are listed, unlike hidden
            // folders in the directory list.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            // The system also matches short 8.3 names ("*.txt" finding "a.txta"): the
            // long name decides.
            if (!MatchesPattern(fd.cFileName, pattern)) continue;
            names.push_back(fd.cFileName);
        } while (FindNextFileW(find.get(), &fd));
    }
    // A file that two patterns match is listed, and so processed, once. (Names that the
    // order takes as equal need not end up side by side, so this goes before the sort.)
    std::unordered_set<std::wstring> seen;
    // insert reports false for a name already seen. With "*.txt;a*", "a.txt" is found twice and
    // its first occurrence is kept.
    std::erase_if(names, [&](const std::wstring& n) { return !seen.insert(n).second; });
    // Names the locale takes as equal keep the order they were found in, so a re-read that finds
    // the same order compares equal in Update.
    std::stable_sort(names.begin(), names.end(), ListBoxLess);
    return names;
}

void FileListBox::Update() {
    {
        QuietDriveErrors quiet;
        if (!SetCurrentDirectoryW(directory_.c_str())) {
            // Read at once, before another system call can replace it.
            const DWORD code = GetLastError();
            if (goneReported_) return;
            // Set before the move below, whose SetDirectory clears it again on success. Without a
            // parent to go to it stays set and silences later re-reads.
            goneReported_ = true;
            std::wstring parent = ParentOf(directory_);
            while (!parent.empty() && !DirectoryExists(parent)) parent = ParentOf(parent);
            if (!parent.empty()) {
                if (OnDirectoryGone)
                    OnDirectoryGone(parent);
                else
                    SetDirectory(parent);
            }
            // Raised last, once the lists have moved. If "C:\A\B" and "C:\A" are both gone, the
            // user sees "C:\" together with the error for "C:\A\B".
            throw EInOutError(code ? static_cast<int>(code) : ERROR_PATH_NOT_FOUND);
        }
    }
    std::vector<std::wstring> names = ReadListing();
    if (names == entries_) return;

    // Put back by name what the user had: the selection, the caret with the Shift
    // anchor, and the top line. One pass over the new entries, not one per selected entry.
    std::vector<int> marked(static_cast<size_t>(std::max(0, static_cast<int>(SendMessageW(hwnd_, LB_GETSELCOUNT, 0, 0)))));
    // A failed count of -1 has become 0 above. The vector is then cut to the number of indexes
    // really delivered.
    if (!marked.empty())
        marked.resize(static_cast<size_t>(std::max<LRESULT>(
            0, SendMessageW(hwnd_, LB_GETSELITEMS, marked.size(), reinterpret_cast<LPARAM>(marked.data())))));
    std::unordered_set<std::wstring> selected;
    // The indexes belong to the old rows, so they are turned into names before entries_ is
    // replaced.
    for (int i : marked) selected.insert(Item(i));
    const std::wstring caretName = Item(static_cast<int>(SendMessageW(hwnd_, LB_GETCARETINDEX, 0, 0)));
    const std::wstring anchorName = Item(static_cast<int>(SendMessageW(hwnd_, LB_GETANCHORINDEX, 0, 0)));
    const int top = TopIndex();

    entries_ = std::move(names);
    Refill();
    // With a, b and d selected out of a, b, c, d, rows 0 and 1 go as one range, row 2 is passed
    // over and row 3 is sent alone.
    for (int i = 0; i < Count();) {
        if (!selected.contains(entries_[static_cast<size_t>(i)])) {
            ++i;
            continue;
        }
        // A run of selected entries in one message.
        int last = i;
        while (last + 1 < Count() && selected.contains(entries_[static_cast<size_t>(last + 1)])) ++last;
        // The range message tells selecting from deselecting by which end is larger, so a single
        // row uses LB_SETSEL.
        if (last == i)
            SendMessageW(hwnd_, LB_SETSEL, TRUE, i);
        else
            SendMessageW(hwnd_, LB_SELITEMRANGEEX, static_cast<WPARAM>(i), last);
        i = last + 1;
    }
    const int caret = IndexOf(caretName);
    const int anchor = IndexOf(anchorName);
    // Selecting moves the caret and the anchor: they are put back after it.
    if (anchor >= 0) SendMessageW(hwnd_, LB_SETANCHORINDEX, static_cast<WPARAM>(anchor), 0);
    // A name no longer listed gives -1 and its index is left alone.
    if (caret >= 0) SendMessageW(hwnd_, LB_SETCARETINDEX, static_cast<WPARAM>(caret), TRUE);
    // Comes last, since setting the caret can scroll. The old line number is clamped: 40 becomes 9
    // with 10 entries, and 0 when the list is empty.
    SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, std::min(top, Count() - 1))), 0);
    EndRefill();
}

// The entries into the (empty) list box, with drawing off until EndRefill: no flicker.
void FileListBox::Refill() {
    SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
    // Reserves space for the rows in advance, which speeds up long lists.
    SendMessageW(hwnd_, LB_INITSTORAGE, entries_.size(), 0);
    for (const auto& e : entries_) SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
}

int FileListBox::IndexOf(const std::wstring& name) const {
    // Compares exactly, case included. The empty name that Item gives for a bad index is not
    // found.
    const auto it = std::find(entries_.begin(), entries_.end(), name);
    return it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
}

void FileListBox::EndRefill() {
    // Turning drawing back on does not repaint by itself, hence the InvalidateRect.
    SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

int FileListBox::Count() const { return static_cast<int>(entries_.size()); }

std::wstring FileListBox::Item(int index) const {
    return index >= 0 && index < Count() ? entries_[static_cast<size_t>(index)] : std::wstring();
}

bool FileListBox::Selected(int index) const {
    // The answer is -1 for an index out of range, which counts as not selected.
    return SendMessageW(hwnd_, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void FileListBox::SetSelected(int index, bool selected) {
    // With index -1 the message applies to all rows.
    SendMessageW(hwnd_, LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(index));
}

int FileListBox::TopIndex() const { return static_cast<int>(SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0)); }

// ---- Filter box --------------------------------------------------------------------

FilterComboBox::FilterComboBox(Container& parent, int left, int top, int width, int height)
    : DropDownList(parent, left, top, width, height) {}

// "Text|*.txt|All|*.*" splits at 4 and 10 into "Text" with "*.txt", then at 14 into "All" with
// "*.*". A last text without a bar after it is dropped.
void FilterComboBox::SetFilter(const std::wstring& filter) {
    masks_.clear();
    SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
    size_t start = 0;
    while (start < filter.size()) {
        size_t bar = filter.find(L'|', start);
        if (bar == std::wstring::npos) break;
        size_t end = filter.find(L'|', bar + 1);
        if (end == std::wstring::npos) end = filter.size();
        const std::wstring text = filter.substr(start, bar - start);
        masks_.push_back(filter.substr(bar + 1, end - bar - 1));
        AddItem(text);
        start = end + 1;
    }
    // This sends no notification, so the file list keeps its own mask until the user chooses an
    // entry.
    if (!masks_.empty()) Select(0);
}

std::wstring FilterComboBox::Mask() const {
    int i = ItemIndex();
    return i >= 0 && i < static_cast<int>(masks_.size()) ? masks_[static_cast<size_t>(i)] : std::wstring();
}

void FilterComboBox::OnCommand(int code) {
    // FileList is a bare pointer that is not owned; it may be null, but otherwise must outlive its
    // use here.
    if (code == CBN_SELCHANGE && FileList) FileList->SetMask(Mask());
}

}  // namespace plat
