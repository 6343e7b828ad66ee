#include "platform/win/Dialogs.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win/Dpi.h"
#include "platform/win/Form.h"
#include "platform/win/GdiObject.h"
#include "platform/win/Ui.h"

namespace plat {

namespace {

struct BoxButton {
    int id;
    const wchar_t* text;
};

struct BoxDesign {
    std::wstring text;
    std::wstring caption;
    const wchar_t* icon;             // a system icon, or nullptr
    std::vector<BoxButton> buttons;  // the first is the default
};

constexpr int kTextId = 100;
constexpr int kIconId = 101;
constexpr int kDesignMargin = 12;
constexpr int kDesignButtonWidth = 75;
constexpr int kDesignButtonHeight = 25;
constexpr int kDesignButtonGap = 8;

// An in-memory dialog template: the dialog and its controls, all placed later in
// pixels, once the text has been measured in the form font.
class DialogTemplate {
public:
    DialogTemplate(const std::wstring& caption, int items) {
        Align();
        Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER);
        Dword(0);
        Word(static_cast<WORD>(items));
        for (int i = 0; i < 4; ++i) Word(0);  // x, y, cx, cy
        Word(0);                              // no menu
        Word(0);                              // the standard dialog class
        String(caption);
    }
    void Item(DWORD style, int id, WORD classAtom, const std::wstring& text) {
        Align();
        Dword(WS_CHILD | WS_VISIBLE | style);
        Dword(0);
        for (int i = 0; i < 4; ++i) Word(0);
        Word(static_cast<WORD>(id));
        Word(0xFFFF);
        Word(classAtom);
        String(text);
        Word(0);  // no creation data
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void String(const std::wstring& s) {
        for (wchar_t c : s) Word(static_cast<WORD>(c));
        Word(0);
    }
    void Align() {
        if (words_.size() % 2) Word(0);
    }
    std::vector<WORD> words_;
};

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kStaticAtom = 0x0082;

void Layout(HWND dlg, const BoxDesign& design) {
    // Designed at 96 pixels per inch, laid out at the box's scale.
    const UINT dpi = DpiOf(dlg);
    const int margin = Scale(kDesignMargin, dpi);
    const int buttonWidth = Scale(kDesignButtonWidth, dpi);
    const int buttonHeight = Scale(kDesignButtonHeight, dpi);
    const int buttonGap = Scale(kDesignButtonGap, dpi);
    HFONT font = UiFont(dpi);
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    RECT text{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
    {
        const WindowDC dc(dlg);
        const SelectedObject selected(dc.get(), font);
        DrawTextW(dc.get(), design.text.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    }

    const int iconSize = design.icon ? Scale(32, dpi) : 0;
    const int textLeft = margin + (design.icon ? iconSize + margin : 0);
    const int bodyHeight = std::max<int>(text.bottom, iconSize);
    const int n = static_cast<int>(design.buttons.size());
    const int buttonsWidth = n * buttonWidth + (n - 1) * buttonGap;
    const int clientWidth = std::max<int>(textLeft + text.right + margin, buttonsWidth + 2 * margin);
    const int buttonsTop = margin + bodyHeight + margin + Scale(4, dpi);
    const int clientHeight = buttonsTop + buttonHeight + margin;

    if (design.icon) MoveWindow(GetDlgItem(dlg, kIconId), margin, margin, iconSize, iconSize, FALSE);
    MoveWindow(GetDlgItem(dlg, kTextId), textLeft, margin + (bodyHeight - text.bottom) / 2, text.right, text.bottom,
               FALSE);
    int x = (clientWidth - buttonsWidth) / 2;
    for (const BoxButton& b : design.buttons) {
        MoveWindow(GetDlgItem(dlg, b.id), x, buttonsTop, buttonWidth, buttonHeight, FALSE);
        x += buttonWidth + buttonGap;
    }

    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectForDpi(frame, static_cast<DWORD>(GetWindowLongW(dlg, GWL_STYLE)), false,
                           static_cast<DWORD>(GetWindowLongW(dlg, GWL_EXSTYLE)), dpi);
    const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
    // Centred on the screen the asking window is on.
    const HWND owner = GetWindow(dlg, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : dlg, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const POINT at = PlaceWindow(size, monitor.rcWork, monitor.rcWork);
    SetWindowPos(dlg, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER);
}

INT_PTR CALLBACK BoxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: {
            const auto* design = reinterpret_cast<const BoxDesign*>(lp);
            if (design->icon)
                SendDlgItemMessageW(dlg, kIconId, STM_SETICON,
                                    reinterpret_cast<WPARAM>(LoadIconW(nullptr, design->icon)), 0);
            Layout(dlg, *design);
            SetFocus(GetDlgItem(dlg, design->buttons.front().id));
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            // Esc and the close button come as IDCANCEL.
            if (HIWORD(wp) == BN_CLICKED && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
                EndDialog(dlg, LOWORD(wp));
                return TRUE;
            }
            break;
    }
    return FALSE;
}

// A key that is already down when a box appears (Enter held on the button that asked
// the question) belongs to that press: its repeats and its release must not answer the
// box. Only a key pressed while the box is shown does.
class HeldKeysFilter {
public:
    HeldKeysFilter() : previous_(current_) {
        for (WPARAM key : {VK_RETURN, VK_SPACE, VK_ESCAPE})
            if (GetKeyState(static_cast<int>(key)) < 0) held_.push_back(key);
        if (held_.empty()) return;
        current_ = this;
        hook_ = SetWindowsHookExW(WH_MSGFILTER, Proc, nullptr, GetCurrentThreadId());
    }
    ~HeldKeysFilter() {
        if (hook_) UnhookWindowsHookEx(hook_);
        if (current_ == this) current_ = previous_;
    }
    HeldKeysFilter(const HeldKeysFilter&) = delete;
    HeldKeysFilter& operator=(const HeldKeysFilter&) = delete;

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wp, LPARAM lp) {
        if (code == MSGF_DIALOGBOX && current_ && current_->Swallow(*reinterpret_cast<const MSG*>(lp))) return TRUE;
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    bool Swallow(const MSG& m) {
        WPARAM key = m.wParam;
        switch (m.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
            case WM_KEYUP:
            case WM_SYSKEYUP: break;
            case WM_CHAR:
                // The characters these keys make, from a press before the box.
                if (key == L'\r') key = VK_RETURN;
                else if (key == L' ') key = VK_SPACE;
                else if (key == 0x1b) key = VK_ESCAPE;
                else return false;
                break;
            default: return false;
        }
        const auto it = std::find(held_.begin(), held_.end(), key);
        if (it == held_.end()) return false;
        if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) held_.erase(it);  // from now on a press is new
        return true;
    }

    static inline HeldKeysFilter* current_ = nullptr;
    HeldKeysFilter* previous_;
    std::vector<WPARAM> held_;
    HHOOK hook_ = nullptr;
};

int RunBox(const BoxDesign& design, HWND owner) {
    const bool hasCancel =
        std::any_of(design.buttons.begin(), design.buttons.end(), [](const BoxButton& b) { return b.id == IDCANCEL; });
    DialogTemplate t(design.caption, static_cast<int>(design.buttons.size()) + 1 + (design.icon ? 1 : 0));
    if (design.icon) t.Item(SS_ICON, kIconId, kStaticAtom, L"");
    t.Item(SS_LEFT | SS_NOPREFIX, kTextId, kStaticAtom, design.text);
    bool first = true;
    for (const BoxButton& b : design.buttons) {
        t.Item(WS_TABSTOP | (first ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), b.id, kButtonAtom, b.text);
        first = false;
    }
    const HeldKeysFilter heldKeys;
    INT_PTR r = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), owner ? GetAncestor(owner, GA_ROOT) : nullptr,
                                        BoxProc,
                                        reinterpret_cast<LPARAM>(&design));
    // With OK alone, Esc is OK as well.
    if (r == IDCANCEL && !hasCancel) r = IDOK;
    return static_cast<int>(r);
}

}  // namespace

ModalResult ConfirmDlg(const std::wstring& text, HWND owner) {
    BoxDesign design{text, L"Confirm", IDI_QUESTION, {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}}};
    return RunBox(design, owner) == IDOK ? mrOk : mrCancel;
}

void ShowMessage(const std::wstring& text, HWND owner) {
    BoxDesign design{text, UiTitle(), nullptr, {{IDOK, L"OK"}}};
    RunBox(design, owner);
}

}  // namespace plat
