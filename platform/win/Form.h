#pragma once
// Top-level windows (forms). A form's constructor reads like its design: each control
// is made with Add, with the designer's place, in tab order.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Container.h"
#include "platform/win/Control.h"
#include "platform/win/GdiObject.h"
#include "platform/win/OwnPresses.h"

namespace plat {

class MainMenu;

// Where a window of `size` goes: centred on `centre` (a work area, or the window it is
// centred on), then kept inside the work area `work` of its monitor; one larger than
// that starts at its top left corner. With one monitor at the origin whose work area
// is the whole screen, this is "centred, a negative place becoming 0".
POINT PlaceWindow(SIZE size, const RECT& centre, const RECT& work);

enum class BorderStyle {
    Single,  // fixed single border with title bar, system menu, minimise and maximise
    Dialog,  // fixed dialog border, no minimise or maximise
};

class Form : public Container, public ControlHost {
public:
    // An `owner` keeps the form above it and takes it along when minimised.
    Form(const std::wstring& caption, int clientWidth, int clientHeight, BorderStyle border, Form* owner = nullptr);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND Handle() const override { return hwnd_; }
    // The scale the form is laid out at, in pixels per inch.
    unsigned Dpi() const { return dpi_; }
    static Form* FromHandle(HWND hwnd);
    // Raises EInOutError with the system's code when the class cannot be registered.
    static void RegisterClass();

    // What every form runs once its constructor has made its controls: frames to the
    // back, overlaps clipped, then OnCreate (an exception shows in the error box).
    // The application's CreateForm calls it.
    void FinishCreate();

    // The first showing places the form: centred on the screen, or on `centreOn`
    // when set; a negative coordinate becomes 0. Later showings keep its place.
    void Show();
    void Hide();
    // As the close button: runs OnClose; the main form is then destroyed, any other
    // form hidden.
    void Close();
    bool Visible() const;
    Form* centreOn = nullptr;

    // Makes this the main form: closing destroys it, and its end calls `onEnd`.
    void MakeMain(std::function<void()> onEnd);

    std::function<void()> OnCreate;
    std::function<void()> OnClose;
    std::function<void()> OnPaint;
    // A volume (a drive) came or went.
    std::function<void()> OnDrivesChange;
    // Esc, as the dialog keys give it.
    std::function<void()> OnEscape;
    // The system's session ends: the process goes once this returns.
    std::function<void()> OnEndSession;
    // Any message, before the form's own handling: true when handled, with `result`.
    std::function<bool(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)> OnMessage;

    void SetMenu(MainMenu& menu);

    // Enter on a push button of the form: true when the form has taken the key. The
    // button is clicked as the key is released, as Space clicks it, and only when the
    // form received the press: the repeats of a key held since before, and a release
    // whose press went elsewhere, click nothing. What a click asks is then shown once
    // the key is up, so that a held key never answers it.
    bool TakeEnter(const MSG& msg);

    ControlHost& Host() override { return *this; }
    POINT Origin() const override { return {0, 0}; }

    // Makes a control that the form owns, on `parent` (the form itself or one of its
    // group boxes), as the next in tab order.
    template <typename T, typename... Args>
    T* Add(Args&&... args) {
        auto control = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = control.get();
        owned_.push_back(std::move(control));
        return raw;
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Place();
    // The title bar's and Alt+Tab's icons, at the form's scale.
    void SetIcons();
    // The window around the designed client area at `dpi`, menu bar included.
    SIZE WindowSizeAt(UINT dpi) const;
    void FitClientArea();
    // Frames go to the bottom of the z-order, so that they never hide the controls
    // placed over them; the tab order (that of the other controls) stays.
    void SendFramesToBack();
    // Where two controls overlap, the later one in tab order shows, as in the designer:
    // the earlier one leaves that part out of its window region. The z-order, and so
    // the tab order, stays as it is.
    void ClipOverlaps();

    HWND hwnd_ = nullptr;
    int designWidth_, designHeight_;  // of the client area, at 96 pixels per inch
    unsigned dpi_;
    bool placed_ = false;
    MainMenu* menu_ = nullptr;
    std::function<void()> onEnd_;
    UniqueIcon smallIcon_, bigIcon_;
    std::vector<std::unique_ptr<Control>> owned_;  // released last to first
    HWND lastFocus_ = nullptr;
    OwnPresses presses_;  // Enter's press, and the button it was on
};

}  // namespace plat
