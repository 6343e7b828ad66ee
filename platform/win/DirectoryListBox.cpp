#include "platform/win/DirectoryListBox.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/io/FileUtil.h"
#include "platform/io/UniqueHandle.h"
#include "platform/io/Names.h"
#include "platform/win/BrowserPaths.h"
#include "platform/win/Dpi.h"
#include "platform/win/GdiObject.h"
#include "platform/win/Ui.h"

namespace plat {

DirectoryListBox::DirectoryListBox(Container& parent, int left, int top, int width, int height)
    : ListBox(parent, LBS_OWNERDRAWFIXED, left, top, width, height) {
    SetWindowSubclass(hwnd_, KeyProc, 1, reinterpret_cast<DWORD_PTR>(this));
    // This is where the process already is, so it is shown without EnterDirectory; OnChange cannot
    // have been set yet.
    directory_ = FullDirectory(GetCurrentDir());
    Reload();
}

LRESULT CALLBACK DirectoryListBox::KeyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    // Enter opens the highlighted folder, so the list takes it from the dialog keys.
    if (msg == WM_GETDLGCODE && lp) {
        auto* m = reinterpret_cast<const MSG*>(lp);
        // Just Enter's key-down is claimed; for other keys the default answer stands, so Tab and
        // Esc still work as dialog keys.
        if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN) return DLGC_WANTALLKEYS;
    }
    if (msg == WM_KEYDOWN && wp == VK_RETURN) {
        auto* list = reinterpret_cast<DirectoryListBox*>(self);
        // SetDirectory raises when the folder cannot be entered, and an exception must not leave a
        // window procedure through the system's code that called it.
        try {
            list->OpenItem(list->ItemIndex());
        } catch (...) {
            HandleException(std::current_exception(), hwnd);
        }
        return 0;
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, KeyProc, 1);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

void DirectoryListBox::SetDirectory(const std::wstring& dir) {
    // `dir` may refer to a path inside entries_ (OpenItem passes one), which Reload destroys. From
    // here on just this copy is used.
    const std::wstring full = FullDirectory(dir);
    // Entering comes first: if it raises, directory_, the rows and OnChange are left untouched.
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
    for (std::wstring d = directory_; !d.empty(); d = ParentOf(d)) chain.push_back(d);
    std::reverse(chain.begin(), chain.end());
    for (size_t i = 0; i < chain.size(); ++i) {
        const std::wstring& path = chain[i];
        std::wstring name = i == 0 ? CaseKey(path) : path.substr(path.find_last_of(L'\\') + 1);
        entries_.push_back({name, path, static_cast<int>(i), true});
    }
    const int current = static_cast<int>(entries_.size()) - 1;
    // Then its subfolders, hidden ones left out as Explorer does.
    std::vector<std::wstring> subs;
    WIN32_FIND_DATAW fd;
    UniqueFind find = FindFirst(directory_, L"*", fd, true);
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

    std::vector<std::wstring> names;
    for (const auto& e : entries_) names.push_back(e.name);
    Refill(names);
    SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
    EndRefill();
}

int DirectoryListBox::ItemIndex() const { return static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)); }

void DirectoryListBox::OpenItem(int index) {
    // ItemIndex gives -1 (LB_ERR) when nothing is highlighted, and that ends here.
    if (index < 0 || index >= Count()) return;
    SetDirectory(entries_[static_cast<size_t>(index)].path);
}

void DirectoryListBox::OnCommand(int code) {
    if (code == LBN_SELCHANGE && OnClick) OnClick();
    if (code == LBN_DBLCLK) OpenItem(ItemIndex());
}

bool DirectoryListBox::OnDrawItem(const DRAWITEMSTRUCT& item) {
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= entries_.size()) return false;
    const Entry& e = entries_[item.itemID];
    HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    // A small folder, drawn open for the folders on the path; designed at 96 pixels per
    // inch like everything else.
    const auto px = [this](int designed) { return Scale(designed, Dpi()); };
    // Each level indents by 10 designed pixels: level 2 starts at 22 at 96 pixels per inch, and at
    // 33 at 144.
    const int x = item.rcItem.left + px(2 + e.level * 10);
    const int y = item.rcItem.top + px(2);
    const UniqueBrush yellow(CreateSolidBrush(RGB(255, 216, 96)));
    const UniquePen edge(CreatePen(PS_SOLID, std::max(1, px(1)), RGB(128, 96, 0)));
    {
        const SelectedObject brush(dc, yellow.get());
        const SelectedObject pen(dc, edge.get());
        Rectangle(dc, x, y + px(1), x + px(6), y + px(4));  // the tab
        if (e.open) {
            Rectangle(dc, x, y + px(3), x + px(14), y + px(12));
            POINT flap[] = {{x + px(2), y + px(6)}, {x + px(16), y + px(6)}, {x + px(14), y + px(12)}, {x, y + px(12)}};
            Polygon(dc, flap, 4);
        } else {
            Rectangle(dc, x, y + px(3), x + px(15), y + px(12));
        }
    }

    RECT text = item.rcItem;
    // The open folder is 16 designed pixels wide, so the text keeps a gap of 4.
    text.left = x + px(20);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(dc, e.name.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // DrawFocusRect inverts what is already there, so it comes after the background and the text.
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &item.rcItem);
    return true;
}

}  // namespace plat
