/*
 * Wraps a system list box and keeps no copy of its entries: count, texts and top line are asked of
 * the window. A refill takes two calls, Refill and then EndRefill, with drawing off between them;
 * without the second the list stays undrawn.
 */
#include "platform/win/ListBox.h"

#include <algorithm>

#include "platform/win/BrowserPaths.h"
#include "platform/win/Dpi.h"

namespace plat {

ListBox::ListBox(Container& parent, DWORD style, int left, int top, int width, int height)
    : Control(parent, L"LISTBOX", L"",
              style | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
              left, top, width, height) {
    OnRescale(Dpi());
}

void ListBox::OnRescale(unsigned dpi) { SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, Scale(kBrowserItemHeight, dpi)); }

int ListBox::Count() const { return static_cast<int>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0)); }

std::wstring ListBox::ItemText(int index) const {
    const LRESULT n = SendMessageW(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n == LB_ERR) return {};
    // One character more than the length, for the terminating null that LB_GETTEXT writes; the
    // resize below drops it.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(hwnd_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

int ListBox::TopIndex() const { return static_cast<int>(SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0)); }

void ListBox::Refill(const std::vector<std::wstring>& texts) {
    SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
    SendMessageW(hwnd_, LB_INITSTORAGE, texts.size(), 0);
    for (const auto& t : texts) SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
}

void ListBox::EndRefill(int caret, int anchor, int top) {
    if (anchor >= 0) SendMessageW(hwnd_, LB_SETANCHORINDEX, static_cast<WPARAM>(anchor), 0);
    // Moving the caret can scroll the list, so the top line is set after it.
    if (caret >= 0) SendMessageW(hwnd_, LB_SETCARETINDEX, static_cast<WPARAM>(caret), TRUE);
    // Kept inside the new list: with 5 entries a top of 9 becomes 4, and an empty list gives 0.
    if (top >= 0) SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, std::min(top, Count() - 1))), 0);
    SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace plat
