#pragma once
// The base of every control: a child window of its container's host, made with the
// designer's place (left, top, width, height in client pixels of its parent).

#include <windows.h>

#include <string>

#include "platform/win/Container.h"

namespace plat {

class Control {
public:
    Control(Container& parent, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle, int left,
            int top, int width, int height);
    // Leaves its host's register; the window itself goes with the host's.
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Handle() const { return hwnd_; }

    std::wstring Text() const;
    void SetText(const std::wstring& text);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    void SetFocus();
    bool Focused() const;
    virtual bool IsFrame() const { return false; }

    // Notifications arrive from the host.
    virtual void OnCommand(int code) { (void)code; }
    virtual bool OnDrawItem(const DRAWITEMSTRUCT& item) {
        (void)item;
        return false;
    }

protected:
    HWND hwnd_ = nullptr;  // destroyed with the host window
    ControlHost& host_;
};

}  // namespace plat
