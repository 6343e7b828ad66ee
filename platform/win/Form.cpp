#include "platform/win/Form.h"

#include <algorithm>

#include "platform/win/Application.h"

namespace plat {

namespace {

constexpr wchar_t kFormClass[] = L"VrnlForm";
constexpr UINT kFirstControlId = 1000;

bool IsRadioButton(const wchar_t* className, DWORD style) {
    const DWORD type = style & BS_TYPEMASK;
    return lstrcmpiW(className, L"BUTTON") == 0 && (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON);
}

bool IsRadioButton(HWND hwnd) {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    return IsRadioButton(cls, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)));
}

// Without WS_CLIPCHILDREN: the form's background must show inside group boxes,
// which do not paint their own.
DWORD StyleOf(BorderStyle border) {
    if (border == BorderStyle::Dialog) return WS_POPUP | WS_CAPTION | WS_SYSMENU;
    return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
}

DWORD ExStyleOf(BorderStyle border) {
    return border == BorderStyle::Dialog ? WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT : WS_EX_CONTROLPARENT;
}

}  // namespace

// ---- Form ---------------------------------------------------------------------------

void Form::RegisterClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kFormClass, &wc)) return;
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kFormClass;
    RegisterClassExW(&wc);
}

Form::Form(const std::wstring& caption, int clientWidth, int clientHeight, BorderStyle border) {
    RegisterClass();
    RECT r{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&r, StyleOf(border), FALSE, ExStyleOf(border));
    CreateWindowExW(ExStyleOf(border), kFormClass, caption.c_str(), StyleOf(border), 0, 0, r.right - r.left,
                    r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    // hwnd_ is set from WM_NCCREATE.
}

Form::~Form() {
    if (hwnd_) DestroyWindow(hwnd_);
    // A radio button knows its container: the controls go in the reverse of their making.
    while (!owned_.empty()) owned_.pop_back();
}

Form* Form::FromHandle(HWND hwnd) {
    wchar_t cls[32];
    if (!hwnd || !GetClassNameW(hwnd, cls, 32) || wcscmp(cls, kFormClass) != 0) return nullptr;
    return reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK Form::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Form* self = nullptr;
    if (msg == WM_NCCREATE) {
        self = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    // No C++ exception may cross into the system's code: what a handler lets escape is
    // shown in the error box, and the program goes on.
    try {
        return self->Handle(msg, wp, lp);
    } catch (...) {
        Application.HandleException(std::current_exception());
        return 0;
    }
}

LRESULT Form::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND: {
            HWND ctl = reinterpret_cast<HWND>(lp);
            if (ctl) {
                if (Control* c = Control::FromHandle(ctl)) c->OnCommand(HIWORD(wp));
            } else if (HIWORD(wp) == 0 && menu_) {
                menu_->Dispatch(LOWORD(wp));
            }
            return 0;
        }
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (Control* c = Control::FromHandle(item->hwndItem))
                if (c->OnDrawItem(*item)) return TRUE;
            break;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd_, &ps);
            EndPaint(hwnd_, &ps);
            // After EndPaint: a handler that shows a box must not leave the window
            // waiting to be painted again.
            if (OnPaint) OnPaint();
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
            } else {
                HWND target = lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)
                                  ? lastFocus_
                                  : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
                if (target) SetFocus(target);
            }
            return 0;
        case DM_GETDEFID: {
            // No default button: Enter presses a push button only while it has the focus.
            HWND focus = GetFocus();
            if (focus && GetParent(focus) == hwnd_) {
                const LONG style = GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK;
                wchar_t cls[16] = L"";
                GetClassNameW(focus, cls, 16);
                if (_wcsicmp(cls, L"Button") == 0 && (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON))
                    return MAKELONG(GetDlgCtrlID(focus), DC_HASDEFID);
            }
            return 0;
        }
        case WM_CLOSE:
            Close();
            return 0;
        case WM_DESTROY:
            if (Application.MainForm() == this) Application.Terminate();
            break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

void Form::DoCreate() {
    SendFramesToBack();
    ClipOverlaps();
    // As for any handler: what escapes is shown in the error box, and the form lives on.
    try {
        if (OnCreate) OnCreate();
    } catch (...) {
        Application.HandleException(std::current_exception());
    }
}

void Form::ClipOverlaps() {
    for (size_t i = 0; i < children_.size(); ++i) {
        Control* a = children_[i];
        if (a->IsFrame()) continue;
        RECT ra;
        GetWindowRect(a->Handle(), &ra);
        HRGN region = nullptr;
        for (size_t j = i + 1; j < children_.size(); ++j) {
            Control* b = children_[j];
            RECT rb, overlap;
            GetWindowRect(b->Handle(), &rb);
            if (b->IsFrame() || !IntersectRect(&overlap, &ra, &rb)) continue;
            if (!region) region = CreateRectRgn(0, 0, ra.right - ra.left, ra.bottom - ra.top);
            HRGN cut = CreateRectRgn(overlap.left - ra.left, overlap.top - ra.top, overlap.right - ra.left,
                                     overlap.bottom - ra.top);
            CombineRgn(region, region, cut, RGN_DIFF);
            DeleteObject(cut);
        }
        if (region) SetWindowRgn(a->Handle(), region, FALSE);  // the window owns the region now
    }
}

void Form::SendFramesToBack() {
    for (Control* c : children_)
        if (c->IsFrame()) SetWindowPos(c->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::Place() {
    RECT r;
    GetWindowRect(hwnd_, &r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    int x, y;
    if (centreOn && centreOn->hwnd_) {
        RECT o;
        GetWindowRect(centreOn->hwnd_, &o);
        x = o.left + (o.right - o.left - w) / 2;
        y = o.top + (o.bottom - o.top - h) / 2;
    } else {
        x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    }
    SetWindowPos(hwnd_, nullptr, std::max(x, 0), std::max(y, 0), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    placed_ = true;
}

void Form::Show() {
    if (!placed_) Place();
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
}

void Form::Hide() { ShowWindow(hwnd_, SW_HIDE); }

bool Form::Visible() const { return IsWindowVisible(hwnd_) != 0; }

void Form::Close() {
    if (OnClose) OnClose();
    if (Application.MainForm() == this) {
        DestroyWindow(hwnd_);
    } else {
        Hide();
    }
}

void Form::SetMenu(MainMenu& menu) {
    menu_ = &menu;
    menu.attached_ = true;
    // The client area keeps its size: the window grows by the menu bar.
    RECT client;
    GetClientRect(hwnd_, &client);
    ::SetMenu(hwnd_, menu.Handle());
    RECT r = client;
    AdjustWindowRectEx(&r, GetWindowLongW(hwnd_, GWL_STYLE), TRUE, GetWindowLongW(hwnd_, GWL_EXSTYLE));
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Control ------------------------------------------------------------------------

Control::Control(Container& parent, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                 int left, int top, int width, int height)
    : form_(parent.OwnerForm()) {
    const POINT o = parent.Origin();
    const UINT id = kFirstControlId + static_cast<UINT>(form_.Children().size());
    // Every control is a child window of the form itself, also those of a group box:
    // notifications then all reach the form, and Tab walks them all.
    // Consecutive radio buttons are one group for the dialog manager's arrow keys: the
    // first of them opens it, the control after the last one closes it.
    const bool radio = IsRadioButton(className, style);
    const auto& siblings = form_.Children();
    const bool afterRadio = !siblings.empty() && IsRadioButton(siblings.back()->Handle());
    if (radio != afterRadio) style |= WS_GROUP;
    hwnd_ = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                            o.x + left, o.y + top, width, height, form_.Handle(),
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Application.Font()), FALSE);
    form_.AddChild(this);
}

Control::~Control() {
    if (hwnd_ && IsWindow(hwnd_)) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
}

Control* Control::FromHandle(HWND hwnd) {
    // Only the form's own children carry our pointer.
    HWND parent = GetParent(hwnd);
    if (!parent || !Form::FromHandle(parent)) return nullptr;
    return reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

std::wstring Control::Text() const {
    int n = GetWindowTextLengthW(hwnd_);
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hwnd_, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

void Control::SetText(const std::wstring& text) { SetWindowTextW(hwnd_, text.c_str()); }
bool Control::Enabled() const { return IsWindowEnabled(hwnd_) != 0; }
void Control::SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled); }
void Control::SetFocus() { ::SetFocus(hwnd_); }
bool Control::Focused() const { return GetFocus() == hwnd_; }

// ---- Buttons and boxes ---------------------------------------------------------------

Button::Button(Container& parent, const std::wstring& caption, int left, int top, int width, int height)
    : Control(parent, L"BUTTON", caption, BS_PUSHBUTTON | WS_TABSTOP, 0, left, top, width, height) {}

void Button::Click() {
    if (OnClick) OnClick();
}

void Button::OnCommand(int code) {
    if (code == BN_CLICKED) Click();
}

CheckBox::CheckBox(Container& parent, const std::wstring& caption, int left, int top, int width, int height,
                   bool checked)
    : Control(parent, L"BUTTON", caption, BS_AUTOCHECKBOX | WS_TABSTOP, 0, left, top, width, height) {
    SetChecked(checked);
}

bool CheckBox::Checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void CheckBox::SetChecked(bool checked) {
    SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBox::OnCommand(int code) {
    if (code == BN_CLICKED && OnClick) OnClick();
}

RadioButton::RadioButton(Container& parent, const std::wstring& caption, int left, int top, int width, int height,
                         bool checked)
    // No tab stop of its own: only the checked button of the group has one (SetChecked).
    : Control(parent, L"BUTTON", caption, BS_AUTORADIOBUTTON, 0, left, top, width, height), group_(parent) {
    group_.radios.push_back(this);
    if (checked) Check();
    else if (group_.radios.size() == 1) SetTabStop(true);  // until one of the group is checked
}

RadioButton::~RadioButton() { std::erase(group_.radios, this); }

bool RadioButton::Checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void RadioButton::SetTabStop(bool on) {
    const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    SetWindowLongPtrW(hwnd_, GWL_STYLE, on ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP));
}

// This one checked and the tab stop of the group, the others unchecked.
void RadioButton::Check() {
    for (RadioButton* other : group_.radios) {
        if (other == this) continue;
        SendMessageW(other->hwnd_, BM_SETCHECK, BST_UNCHECKED, 0);
        other->checked_ = false;
        other->SetTabStop(false);
    }
    SendMessageW(hwnd_, BM_SETCHECK, BST_CHECKED, 0);
    checked_ = true;
    SetTabStop(true);
}

void RadioButton::SetChecked(bool checked) {
    if (checked_ == checked && Checked() == checked) return;
    if (!checked) {
        SendMessageW(hwnd_, BM_SETCHECK, BST_UNCHECKED, 0);
        checked_ = false;
        return;
    }
    Check();
    if (OnClick) OnClick();
}

// A click, Space, or an arrow key of the dialog manager, which moves the focus to the
// next button of the group and clicks it. The button has checked itself already.
void RadioButton::OnCommand(int code) {
    if (code != BN_CLICKED) return;
    const bool was = checked_;
    Check();
    if (!was && OnClick) OnClick();
}

GroupBox::GroupBox(Container& parent, const std::wstring& caption, int left, int top, int width, int height)
    : Control(parent, L"BUTTON", caption, BS_GROUPBOX, 0, left, top, width, height),
      origin_{parent.Origin().x + left, parent.Origin().y + top} {}

Edit::Edit(Container& parent, const std::wstring& text, int left, int top, int width, int height, int maxLength)
    : Control(parent, L"EDIT", text, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, left, top, width, height) {
    SendMessageW(hwnd_, EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength), 0);
}

// ---- Menu ---------------------------------------------------------------------------

namespace {
constexpr UINT kFirstMenuId = 100;
}

MainMenu::MainMenu() : menu_(CreateMenu()) {}

MainMenu::~MainMenu() {
    if (!attached_) DestroyMenu(menu_);
}

int MainMenu::AddTop(const std::wstring& caption) {
    HMENU popup = CreatePopupMenu();
    AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), caption.c_str());
    tops_.push_back(popup);
    return static_cast<int>(tops_.size()) - 1;
}

UINT MainMenu::AddItem(int top, const std::wstring& caption, std::function<void()> onClick) {
    const UINT id = kFirstMenuId + static_cast<UINT>(handlers_.size());
    AppendMenuW(tops_.at(static_cast<std::size_t>(top)), MF_STRING, id, caption.c_str());
    handlers_.push_back(std::move(onClick));
    return id;
}

bool MainMenu::Dispatch(UINT id) {
    if (id < kFirstMenuId || id - kFirstMenuId >= handlers_.size()) return false;
    if (auto& h = handlers_[id - kFirstMenuId]) h();
    return true;
}

}  // namespace plat
