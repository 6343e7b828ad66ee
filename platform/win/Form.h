#pragma once
// Top-level windows (forms) and the controls on them. A form's constructor reads like
// its design: each control is made with the designer's place (left, top, width,
// height in client pixels of its parent), in tab order.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Control;
class Form;
class MainMenu;
class RadioButton;

// What controls are placed on: a form, or a group box that holds controls of its own.
class Container {
public:
    virtual ~Container() = default;
    virtual Form& OwnerForm() = 0;
    // Where the container's (0, 0) lies in the form's client area.
    virtual POINT Origin() const = 0;

    // Two radio buttons on one container form a group: checking one unchecks the others.
    std::vector<RadioButton*> radios;
};

enum class BorderStyle {
    Single,  // fixed single border with title bar, system menu, minimise and maximise
    Dialog,  // fixed dialog border, no minimise or maximise
};

class Form : public Container {
public:
    Form(const std::wstring& caption, int clientWidth, int clientHeight, BorderStyle border);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND Handle() const { return hwnd_; }
    static Form* FromHandle(HWND hwnd);
    static void RegisterClass();

    // The first showing places the form: centred on the screen, or on `centreOn`
    // when set; a negative coordinate becomes 0. Later showings keep its place.
    void Show();
    void Hide();
    // As the close button: runs OnClose; the main form then ends the application,
    // any other form is hidden.
    void Close();
    bool Visible() const;
    Form* centreOn = nullptr;

    std::function<void()> OnCreate;
    std::function<void()> OnClose;
    std::function<void()> OnPaint;

    void SetMenu(MainMenu& menu);

    Form& OwnerForm() override { return *this; }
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

    // Called by Control: children in tab order.
    void AddChild(Control* c) { children_.push_back(c); }
    const std::vector<Control*>& Children() const { return children_; }

protected:
    // Runs OnCreate (an exception shows in the error box); a form's constructor calls
    // it once its controls exist.
    void DoCreate();
    // Frames go to the bottom of the z-order, so that they never hide the controls
    // placed over them; the tab order (that of the other controls) stays.
    void SendFramesToBack();
    // Where two controls overlap, the later one in tab order shows, as in the designer:
    // the earlier one leaves that part out of its window region. The z-order, and so
    // the tab order, stays as it is.
    void ClipOverlaps();

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Place();

    HWND hwnd_ = nullptr;
    bool placed_ = false;
    MainMenu* menu_ = nullptr;
    std::vector<Control*> children_;
    std::vector<std::unique_ptr<Control>> owned_;  // released last to first
    HWND lastFocus_ = nullptr;
};

class Control {
public:
    Control(Container& parent, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
            int left, int top, int width, int height);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Handle() const { return hwnd_; }
    static Control* FromHandle(HWND hwnd);
    Form& OwnerForm() const { return form_; }

    std::wstring Text() const;
    void SetText(const std::wstring& text);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    void SetFocus();
    bool Focused() const;
    virtual bool IsFrame() const { return false; }

    // Notifications arrive from the parent form.
    virtual void OnCommand(int code) { (void)code; }
    virtual bool OnDrawItem(const DRAWITEMSTRUCT& item) {
        (void)item;
        return false;
    }

protected:
    HWND hwnd_ = nullptr;
    Form& form_;
};

class Button : public Control {
public:
    Button(Container& parent, const std::wstring& caption, int left, int top, int width, int height);
    void Click();
    std::function<void()> OnClick;
    void OnCommand(int code) override;
};

class CheckBox : public Control {
public:
    CheckBox(Container& parent, const std::wstring& caption, int left, int top, int width, int height,
             bool checked = false);
    bool Checked() const;
    void SetChecked(bool checked);
    std::function<void()> OnClick;
    void OnCommand(int code) override;
};

class RadioButton : public Control {
public:
    RadioButton(Container& parent, const std::wstring& caption, int left, int top, int width, int height,
                bool checked = false);
    ~RadioButton() override;
    bool Checked() const;
    // Checking unchecks the other radio buttons of the container and raises OnClick.
    // The checked one is the group's tab stop: Tab enters the group there.
    void SetChecked(bool checked);
    std::function<void()> OnClick;
    void OnCommand(int code) override;

private:
    void Check();
    void SetTabStop(bool on);

    Container& group_;
    bool checked_ = false;
};

// A frame with a caption. As a container, its controls are placed relative to it.
class GroupBox : public Control, public Container {
public:
    GroupBox(Container& parent, const std::wstring& caption, int left, int top, int width, int height);
    bool IsFrame() const override { return true; }
    Form& OwnerForm() override { return form_; }
    POINT Origin() const override { return origin_; }

private:
    POINT origin_;
};

class Edit : public Control {
public:
    Edit(Container& parent, const std::wstring& text, int left, int top, int width, int height, int maxLength);
};

class MainMenu {
public:
    MainMenu();
    ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    HMENU Handle() const { return menu_; }
    // A top item; returns its index for AddItem.
    int AddTop(const std::wstring& caption);
    // An item under top item `top`; returns its command id.
    UINT AddItem(int top, const std::wstring& caption, std::function<void()> onClick);
    // Runs the handler of command `id`; false when the id is not one of ours.
    bool Dispatch(UINT id);

private:
    HMENU menu_;  // owned, unless a form took it (a window destroys its menu)
    bool attached_ = false;
    std::vector<HMENU> tops_;
    std::vector<std::function<void()>> handlers_;
    friend class Form;
};

}  // namespace plat
