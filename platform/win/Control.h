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

    // Places the control and sets its font at `dpi`, from its designed place.
    void Rescale(unsigned dpi);

    // A key pressed in the control, before the window gets it: true when the control
    // has handled it. Keys are taken here, from the message loop, rather than in a
    // subclass: under Wine every message through a subclass costs a call to the server,
    // which the file list of thousands of entries would feel. The directory list and
    // the edit box subclass all the same, for what only their own messages tell: the
    // dialog code the list answers for Enter, and the text pasted into the box.
    virtual bool OnKeyDown(const MSG& msg) {
        (void)msg;
        return false;
    }

    // Notifications arrive from the host.
    virtual void OnCommand(int code) { (void)code; }
    virtual bool OnDrawItem(const DRAWITEMSTRUCT& item) {
        (void)item;
        return false;
    }
    // A WM_NOTIFY from the control: true when handled, with `result`.
    virtual bool OnNotify(const NMHDR& header, LRESULT& result) {
        (void)header;
        (void)result;
        return false;
    }

protected:
    // What a control scales beyond its place and font (item heights, say).
    virtual void OnRescale(unsigned dpi) { (void)dpi; }
    unsigned Dpi() const { return dpi_; }

    HWND hwnd_ = nullptr;  // destroyed with the host window
    ControlHost& host_;

private:
    RECT design_;  // left, top, width, height in the host's client area at 96 pixels per inch
    unsigned dpi_;
};

}  // namespace plat
