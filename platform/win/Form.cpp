#include "platform/win/Form.h"

#include <dbt.h>

#include <algorithm>
#include <utility>

#include "platform/io/IoError.h"
#include "platform/win/Control.h"
#include "platform/win/Dpi.h"
#include "platform/win/GdiObject.h"
#include "platform/win/MainMenu.h"
#include "platform/win/Ui.h"

namespace plat {

namespace {

constexpr wchar_t kFormClass[] = L"VrnlForm";
// WM_GETDPISCALEDSIZE (Windows 10 1703), which the headers give only to programs made
// for that Windows alone.
constexpr UINT kGetDpiScaledSize = 0x02E4;
// Without WS_CLIPCHILDREN: the form's background must show inside group boxes,
// which do not paint their own.
DWORD StyleOf(BorderStyle border) {
    if (border == BorderStyle::Dialog) return WS_POPUP | WS_CAPTION | WS_SYSMENU;
    return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
}

DWORD ExStyleOf(BorderStyle border) {
    return border == BorderStyle::Dialog ? WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT : WS_EX_CONTROLPARENT;
}

bool IsPushButton(HWND hwnd) {
    wchar_t cls[16] = L"";
    GetClassNameW(hwnd, cls, 16);
    const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return _wcsicmp(cls, L"Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool IsUncheckedRadioButton(HWND hwnd) {
    wchar_t cls[16] = L"";
    GetClassNameW(hwnd, cls, 16);
    const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return _wcsicmp(cls, L"Button") == 0 && (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) &&
           SendMessageW(hwnd, BM_GETCHECK, 0, 0) != BST_CHECKED;
}

// A radio button that gets the focus while it is unchecked clicks itself (Windows'
// buttons do so, and Wine's of today): one that was unchecked from code since it had
// the focus would undo that change as its window comes back. The focus goes to the
// checked button of its group instead, where Tab would have taken it.
HWND CheckedOfGroup(HWND dialog, HWND control) {
    if (!IsUncheckedRadioButton(control)) return control;
    HWND c = control;
    do {
        c = GetNextDlgGroupItem(dialog, c, FALSE);
        if (c && SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED) return c;
    } while (c && c != control);
    return control;
}

}  // namespace

bool Form::TakeEnter(const MSG& msg) {
    // WM_CHAR carries '\r', which is VK_RETURN's value too.
    if (msg.wParam != VK_RETURN) return false;
    HWND focus = GetFocus();
    const bool onButton = focus && GetParent(focus) == hwnd_ && IsPushButton(focus);
    switch (msg.message) {
        case WM_KEYDOWN:
            presses_.Down(VK_RETURN, msg.lParam, onButton ? focus : nullptr);
            return onButton;
        case WM_CHAR: return onButton;
        case WM_KEYUP:
            // A press on this very button; whatever has the focus now, the press is over.
            if (presses_.Up(VK_RETURN, focus) && onButton)
                SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                             reinterpret_cast<LPARAM>(focus));
            return onButton;
    }
    return false;
}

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
    if (!RegisterClassExW(&wc)) RaiseLastIoError(ERROR_CLASS_DOES_NOT_EXIST);
}

Form::Form(const std::wstring& caption, int clientWidth, int clientHeight, BorderStyle border, Form* owner)
    : designWidth_(clientWidth), designHeight_(clientHeight), dpi_(SystemDpi()) {
    RegisterClass();
    // hwnd_ is set from WM_NCCREATE.
    // A main window lets the system say where it starts: on the monitor the program
    // was started on. Its first showing centres it there.
    const int x = border == BorderStyle::Single && !owner ? CW_USEDEFAULT : 0;
    if (!CreateWindowExW(ExStyleOf(border), kFormClass, caption.c_str(), StyleOf(border), x, 0, 0, 0,
                         owner ? owner->Handle() : nullptr, nullptr, GetModuleHandleW(nullptr), this))
        RaiseLastIoError(ERROR_INVALID_WINDOW_HANDLE);
    // The scale of the monitor the window is on.
    dpi_ = DpiOf(hwnd_);
    FitClientArea();
    SetIcons();
}

SIZE Form::WindowSizeAt(UINT dpi) const {
    RECT r{0, 0, Scale(designWidth_, dpi), Scale(designHeight_, dpi)};
    AdjustWindowRectForDpi(r, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)), GetMenu(hwnd_) != nullptr,
                           static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE)), dpi);
    return {r.right - r.left, r.bottom - r.top};
}

void Form::FitClientArea() {
    const SIZE size = WindowSizeAt(dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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
        HandleException(std::current_exception(), hwnd);
        return 0;
    }
}

LRESULT Form::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    if (OnMessage) {
        LRESULT result = 0;
        if (OnMessage(msg, wp, lp, result)) return result;
    }
    switch (msg) {
        case WM_COMMAND: {
            HWND ctl = reinterpret_cast<HWND>(lp);
            if (ctl) {
                if (Control* c = ChildOf(ctl)) c->OnCommand(HIWORD(wp));
            } else if (HIWORD(wp) == 0 && LOWORD(wp) == IDCANCEL && OnEscape) {
                OnEscape();
            } else if (HIWORD(wp) == 0 && menu_) {
                menu_->Dispatch(LOWORD(wp));
            }
            return 0;
        }
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            if (wp && OnEndSession) OnEndSession();
            return 0;
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (Control* c = ChildOf(item->hwndItem))
                if (c->OnDrawItem(*item)) return TRUE;
            break;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lp);
            LRESULT result = 0;
            if (Control* c = ChildOf(header->hwndFrom))
                if (c->OnNotify(*header, result)) return result;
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
                presses_.ForgetAll();  // their releases go elsewhere
            } else {
                HWND target = lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)
                                  ? CheckedOfGroup(hwnd_, lastFocus_)
                                  : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
                if (target) SetFocus(target);
            }
            return 0;
        case DM_GETDEFID: {
            // No default button: Enter presses a push button only while it has the focus.
            HWND focus = GetFocus();
            if (focus && GetParent(focus) == hwnd_ && IsPushButton(focus))
                return MAKELONG(GetDlgCtrlID(focus), DC_HASDEFID);
            return 0;
        }
        case kGetDpiScaledSize: {
            // Before a move to a monitor of another scale: the window there is the one
            // around the design at that scale, not this one scaled (its frame does not
            // grow by the same factor).
            *reinterpret_cast<SIZE*>(lp) = WindowSizeAt(static_cast<UINT>(wp));
            return TRUE;
        }
        case WM_DPICHANGED: {
            // Moved to a monitor of another scale: everything laid out again there, at
            // the place the system suggests, in the size of the design at that scale.
            dpi_ = HIWORD(wp);
            for (Control* c : Children()) c->Rescale(dpi_);
            ClipOverlaps();
            SetIcons();
            const RECT& r = *reinterpret_cast<const RECT*>(lp);
            const SIZE size = WindowSizeAt(dpi_);
            SetWindowPos(hwnd_, nullptr, r.left, r.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DEVICECHANGE: {
            const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lp);
            if ((wp == DBT_DEVICEARRIVAL || wp == DBT_DEVICEREMOVECOMPLETE) && header &&
                header->dbch_devicetype == DBT_DEVTYP_VOLUME && OnDrivesChange)
                OnDrivesChange();
            return TRUE;
        }
        case WM_CLOSE: Close(); return 0;
        case WM_DESTROY:
            if (onEnd_) onEnd_();
            break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

void Form::FinishCreate() {
    SendFramesToBack();
    ClipOverlaps();
    // As for any handler: what escapes is shown in the error box, and the form lives on.
    try {
        if (OnCreate) OnCreate();
    } catch (...) {
        HandleException(std::current_exception(), hwnd_);
    }
}

void Form::ClipOverlaps() {
    const std::vector<Control*>& children = Children();
    for (size_t i = 0; i < children.size(); ++i) {
        Control* a = children[i];
        if (a->IsFrame()) continue;
        RECT ra;
        GetWindowRect(a->Handle(), &ra);
        UniqueRegion region;
        for (size_t j = i + 1; j < children.size(); ++j) {
            Control* b = children[j];
            RECT rb, overlap;
            GetWindowRect(b->Handle(), &rb);
            if (b->IsFrame() || !IntersectRect(&overlap, &ra, &rb)) continue;
            if (!region) region.reset(CreateRectRgn(0, 0, ra.right - ra.left, ra.bottom - ra.top));
            const UniqueRegion cut(CreateRectRgn(overlap.left - ra.left, overlap.top - ra.top, overlap.right - ra.left,
                                                 overlap.bottom - ra.top));
            CombineRgn(region.get(), region.get(), cut.get(), RGN_DIFF);
        }
        // The window owns the region once it has taken it.
        if (region && SetWindowRgn(a->Handle(), region.get(), FALSE)) region.release();
    }
}

void Form::SendFramesToBack() {
    for (Control* c : Children())
        if (c->IsFrame()) SetWindowPos(c->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

POINT PlaceWindow(SIZE size, const RECT& centre, const RECT& work) {
    const auto place = [](LONG from, LONG to, LONG length, LONG workFrom, LONG workTo) {
        LONG at = from + (to - from - length) / 2;
        if (at + length > workTo) at = workTo - length;
        return std::max(at, workFrom);
    };
    return {place(centre.left, centre.right, size.cx, work.left, work.right),
            place(centre.top, centre.bottom, size.cy, work.top, work.bottom)};
}

void Form::SetIcons() {
    UniqueIcon small(ProgramIconAt(true, dpi_)), big(ProgramIconAt(false, dpi_));
    if (small) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    if (big) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    // The window no longer shows the old ones: they go now.
    if (small) smallIcon_ = std::move(small);
    if (big) bigIcon_ = std::move(big);
}

void Form::Place() {
    RECT r;
    GetWindowRect(hwnd_, &r);
    // The monitor the form starts on, or the one of the window it is centred on.
    const bool onOwner = centreOn && centreOn->hwnd_;
    // Placed there, the form takes that monitor's scale (the system tells it so), and
    // with it the size of the design at that scale: centred in that size, not in the
    // one it was made in on another monitor.
    const SIZE size = onOwner && centreOn->dpi_ != dpi_ ? WindowSizeAt(centreOn->dpi_)
                                                        : SIZE{r.right - r.left, r.bottom - r.top};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(onOwner ? centreOn->hwnd_ : hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT centre = monitor.rcWork;
    if (onOwner) GetWindowRect(centreOn->hwnd_, &centre);
    const POINT at = PlaceWindow(size, centre, monitor.rcWork);
    SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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
    if (onEnd_) {
        DestroyWindow(hwnd_);
    } else {
        Hide();
    }
}

void Form::MakeMain(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }

void Form::SetMenu(MainMenu& menu) {
    menu_ = &menu;
    ::SetMenu(hwnd_, menu.Give());
    // The client area keeps its size: the window grows by the menu bar.
    FitClientArea();
}

}  // namespace plat
