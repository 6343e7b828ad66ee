#include "platform/win/Dialogs.h"

#include <windows.h>
#include <shobjidl.h>

#include <algorithm>
#include <vector>

#include "platform/win/Dpi.h"
#include "platform/win/Form.h"
#include "platform/win/GdiObject.h"
#include "platform/win/UniqueCom.h"
#include "platform/win/OwnPresses.h"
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
    std::vector<BoxButton> buttons;  // in their order on the box
    int defaultId = 0;               // 0: the first button
    int DefaultId() const { return defaultId ? defaultId : buttons.front().id; }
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


// A box takes only a press whose key-down it received, and answers as the key is
// released, as Windows' push buttons click on Space's release: the repeats and the
// release of a key held since before the box appeared answer nothing, wherever that
// key was pressed. Enter and Esc, which the dialog manager takes at their key-down,
// are moved to their release here; Space goes on to the focused button, which clicks
// on its release, only for a press of the box's own. A box within a box has a filter
// of its own; one hook serves them all, and the innermost filter decides.
class KeysOnRelease {
public:
    KeysOnRelease() : previous_(current_) {
        current_ = this;
        if (!previous_) hook_ = SetWindowsHookExW(WH_MSGFILTER, Proc, nullptr, GetCurrentThreadId());
    }
    ~KeysOnRelease() {
        if (hook_) UnhookWindowsHookEx(hook_);
        current_ = previous_;
    }
    KeysOnRelease(const KeysOnRelease&) = delete;
    KeysOnRelease& operator=(const KeysOnRelease&) = delete;

    // The box lost the activation: the releases of its presses go elsewhere.
    static void BoxDeactivated() {
        if (current_) current_->presses_.ForgetAll();
    }

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wp, LPARAM lp) {
        if (code == MSGF_DIALOGBOX && current_ && current_->Swallow(*reinterpret_cast<const MSG*>(lp))) return TRUE;
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    bool Swallow(const MSG& m) {
        const WPARAM key = m.wParam;  // WM_CHAR's '\r', ' ' and Esc are these keys' values too
        if (key != VK_RETURN && key != VK_ESCAPE && key != VK_SPACE) return false;
        const HWND box = GetAncestor(m.hwnd, GA_ROOT);
        switch (m.message) {
            case WM_KEYDOWN:
                presses_.Down(key, m.lParam, box);
                // Space goes on to the button for a press of the box's own, repeats too.
                return key != VK_SPACE || !presses_.Pressed(key);
            case WM_CHAR: return true;
            case WM_KEYUP: {
                const bool own = presses_.Up(key, box);
                if (key == VK_SPACE) return !own;
                if (own) Answer(box, key);
                return true;
            }
        }
        return false;
    }
    // What the dialog manager does at the key-down: Esc cancels, Enter presses the
    // focused push button, or else the default one.
    static void Answer(HWND box, WPARAM key) {
        int id = IDCANCEL;
        if (key == VK_RETURN) {
            const HWND focus = GetFocus();
            const bool onButton = focus && GetParent(focus) == box &&
                                  (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
            const LRESULT def = SendMessageW(box, DM_GETDEFID, 0, 0);
            id = onButton ? GetDlgCtrlID(focus) : HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        }
        SendMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
    }

    static inline KeysOnRelease* current_ = nullptr;
    KeysOnRelease* previous_;
    OwnPresses presses_;
    HHOOK hook_ = nullptr;
};

INT_PTR CALLBACK BoxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: {
            const auto* design = reinterpret_cast<const BoxDesign*>(lp);
            if (design->icon)
                SendDlgItemMessageW(dlg, kIconId, STM_SETICON,
                                    reinterpret_cast<WPARAM>(LoadIconW(nullptr, design->icon)), 0);
            Layout(dlg, *design);
            SendMessageW(dlg, DM_SETDEFID, static_cast<WPARAM>(design->DefaultId()), 0);
            SetFocus(GetDlgItem(dlg, design->DefaultId()));
            return FALSE;  // the focus is set
        }
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE) KeysOnRelease::BoxDeactivated();
            break;
        case WM_COMMAND:
            // Esc and the close button come as IDCANCEL.
            if (HIWORD(wp) == BN_CLICKED &&
                (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL || LOWORD(wp) == IDYES || LOWORD(wp) == IDNO)) {
                EndDialog(dlg, LOWORD(wp));
                return TRUE;
            }
            break;
    }
    return FALSE;
}

int RunBox(const BoxDesign& design, HWND owner) {
    const bool hasCancel =
        std::any_of(design.buttons.begin(), design.buttons.end(), [](const BoxButton& b) { return b.id == IDCANCEL; });
    DialogTemplate t(design.caption, static_cast<int>(design.buttons.size()) + 1 + (design.icon ? 1 : 0));
    if (design.icon) t.Item(SS_ICON, kIconId, kStaticAtom, L"");
    t.Item(SS_LEFT | SS_NOPREFIX, kTextId, kStaticAtom, design.text);
    for (const BoxButton& b : design.buttons)
        t.Item(WS_TABSTOP | (b.id == design.DefaultId() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), b.id, kButtonAtom,
               b.text);
    const KeysOnRelease keys;
    const OpenBox open;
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

ModalResult AskYesNoCancel(const std::wstring& text, HWND owner) {
    BoxDesign design{text, UiTitle(), IDI_WARNING, {{IDYES, L"Да"}, {IDNO, L"Нет"}, {IDCANCEL, L"Отмена"}}, IDNO};
    return static_cast<ModalResult>(RunBox(design, owner));
}

std::wstring PickFolder(HWND owner, const std::wstring& title, const std::wstring& start) {
    UniqueCom<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.Put()))))
        return {};
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
    dialog->SetTitle(title.c_str());
    UniqueCom<IShellItem> folder;
    if (!start.empty() && SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(folder.Put()))))
        dialog->SetFolder(folder.get());
    const OpenBox open;
    UniqueCom<IShellItem> item;
    if (FAILED(dialog->Show(owner ? GetAncestor(owner, GA_ROOT) : nullptr)) || FAILED(dialog->GetResult(item.Put())))
        return {};
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return {};
    std::wstring chosen = path;
    CoTaskMemFree(path);
    return chosen;
}

}  // namespace plat
