#include "platform/win/DropDownList.h"

#include "platform/win/Dpi.h"

namespace plat {

// The window's height is that of the open list; the closed field is the selection
// field plus a frame of 3 pixels above and below.
DropDownList::DropDownList(Container& parent, int left, int top, int width, int height)
    : Control(parent, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, left, top, width, 240),
      fieldHeight_(height - 6) {
    OnRescale(Dpi());
}

void DropDownList::OnRescale(unsigned dpi) {
    if (fieldHeight_ <= 0) return;
    // The closed field at this scale; the frame around the item is the system's own,
    // which need not scale with it, so it is measured.
    const int want = Scale(fieldHeight_ + 6, dpi);
    int item = want - 6;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item);
        RECT r;
        GetWindowRect(hwnd_, &r);
        const int got = r.bottom - r.top;
        if (got == want || item + want - got <= 0) break;
        item += want - got;
    }
}

int DropDownList::ItemIndex() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)); }
int DropDownList::Count() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0)); }

std::wstring DropDownList::ItemText(int index) const {
    LRESULT n = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n == CB_ERR) return {};
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

void DropDownList::Choose(int index) {
    Select(index);
    OnCommand(CBN_SELCHANGE);
}

void DropDownList::AddItem(const std::wstring& text) {
    SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void DropDownList::ClearItems() { SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0); }

void DropDownList::Select(int index) { SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

}  // namespace plat
