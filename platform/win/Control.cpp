/*
 * Creates a control as a child window of the host, at its designed place scaled to the host's dpi,
 * and enters it in the host's register until it is destroyed. The order of that register decides
 * both control ids and radio groups, so controls must be made in tab order.
 */
#include "platform/win/Control.h"

#include "platform/io/IoError.h"
#include "platform/win/Dpi.h"
#include "platform/win/Ui.h"

namespace plat {

namespace {

constexpr UINT kFirstControlId = 1000;

bool IsRadioButton(const wchar_t* className, DWORD style) {
    // The type bits hold one value, not separate flags, so they are masked and compared whole.
    // Other window classes use the same bits differently, hence the class check.
    const DWORD type = style & BS_TYPEMASK;
    return lstrcmpiW(className, L"BUTTON") == 0 && (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON);
}

bool IsRadioButton(HWND hwnd) {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    return IsRadioButton(cls, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)));
}

}  // namespace

Control::Control(Container& parent, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                 int left, int top, int width, int height)
    : host_(parent.Host()), dpi_(DpiOf(parent.Host().Handle())) {
    const POINT o = parent.Origin();
    // right and bottom hold width and height, not edges. With a container origin of (10, 20), a
    // control at (5, 8) is stored at (15, 28).
    design_ = {o.x + left, o.y + top, width, height};
    const UINT id = kFirstControlId + static_cast<UINT>(host_.Children().size());
    // Every control is a child window of the form itself, also those of a group box:
    // notifications then all reach the form, and Tab walks them all.
    // Consecutive radio buttons are one group for the dialog manager's arrow keys: the
    // first of them opens it, the control after the last one closes it.
    const bool radio = IsRadioButton(className, style);
    const auto& siblings = host_.Children();
    const bool afterRadio = !siblings.empty() && IsRadioButton(siblings.back()->Handle());
    // For a push button, two radio buttons and a check box in turn, the first radio button and the
    // check box get WS_GROUP.
    if (radio != afterRadio) style |= WS_GROUP;
    hwnd_ = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                            Scale(design_.left, dpi_), Scale(design_.top, dpi_), Scale(width, dpi_),
                            Scale(height, dpi_), host_.Handle(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
    if (!hwnd_) RaiseLastIoError(ERROR_INVALID_WINDOW_HANDLE);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont(dpi_)), FALSE);
    // Registered last: if creation raises, no destructor runs to take the entry out again.
    host_.AddChild(this);
}

Control::~Control() { host_.RemoveChild(this); }

void Control::Rescale(unsigned dpi) {
    dpi_ = dpi;
    // Scaled from the design each time, not from the present size, so rounding does not build up
    // over several changes.
    SetWindowPos(hwnd_, nullptr, Scale(design_.left, dpi), Scale(design_.top, dpi), Scale(design_.right, dpi),
                 Scale(design_.bottom, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont(dpi)), TRUE);
    OnRescale(dpi);
}

Control* ControlHost::ChildOf(HWND hwnd) const {
    for (Control* c : children_)
        if (c->Handle() == hwnd) return c;
    return nullptr;
}

std::wstring Control::Text() const {
    int n = GetWindowTextLengthW(hwnd_);
    // One extra character for the terminator; the resize then cuts the string to what was really
    // copied.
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

}  // namespace plat
