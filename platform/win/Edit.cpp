/*
 * Wraps a Windows edit control and, once characters are refused, subclasses it so that typing and
 * pasting pass through FilterProc first. Typed characters are tested one by one, pastes by reading
 * the clipboard beforehand; a refusal swallows the message and shows the tip.
 */
#include "platform/win/Edit.h"

#include <commctrl.h>

namespace plat {

// The limit binds what the user enters; it does not shorten the initial `text`.
Edit::Edit(Container& parent, const std::wstring& text, int left, int top, int width, int height, int maxLength)
    : Control(parent, L"EDIT", text, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, left, top, width, height) {
    SendMessageW(hwnd_, EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength), 0);
}

void Edit::RefuseCharacters(std::function<bool(wchar_t)> refused, std::wstring tipTitle, std::wstring tipText) {
    // A later call only replaces the test and the tip, as the subclass is already in place.
    const bool first = !refused_;
    refused_ = std::move(refused);
    tipTitle_ = std::move(tipTitle);
    tipText_ = std::move(tipText);
    if (first) SetWindowSubclass(hwnd_, FilterProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void Edit::ShowRefusal() {
    EDITBALLOONTIP tip{};
    tip.cbStruct = sizeof tip;
    tip.pszTitle = tipTitle_.c_str();
    tip.pszText = tipText_.c_str();
    tip.ttiIcon = TTI_ERROR;
    // Without the balloon (an older common-controls library) the beep alone says no.
    MessageBeep(MB_OK);
    SendMessageW(hwnd_, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
}

bool Edit::PasteAllowed() {
    if (!OpenClipboard(hwnd_)) return true;  // nothing to look at: the box does as it would
    std::wstring text;
    // The handle stays the clipboard's, so it is unlocked but not freed. Without Unicode text,
    // `text` stays empty and the paste goes through.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    for (wchar_t c : text)
        if (refused_(c)) {
            ShowRefusal();
            return false;
        }
    return true;
}

LRESULT CALLBACK Edit::FilterProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    auto* edit = reinterpret_cast<Edit*>(self);
    switch (msg) {
        case WM_CHAR:
            // Control characters typed are the box's commands (Ctrl+V among them), not text.
            if (wp == 0x16 && !edit->PasteAllowed()) return 0;
            if (wp >= 0x20 && edit->refused_(static_cast<wchar_t>(wp))) {
                edit->ShowRefusal();
                return 0;
            }
            break;
        case WM_KEYDOWN:
            // Shift+Insert pastes without a character message, so the key itself is caught.
            if (wp == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0 && !edit->PasteAllowed())
                return 0;
            break;
        case WM_PASTE:
            if (!edit->PasteAllowed()) return 0;
            break;
        case WM_NCDESTROY: RemoveWindowSubclass(hwnd, FilterProc, 1); break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace plat
