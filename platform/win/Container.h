#pragma once
// What controls are placed on (a form, or a group box that holds controls of its own),
// and the window whose children they all are, with its register of them in tab order.

#include <windows.h>

#include <vector>

namespace plat {

class Control;
class RadioButton;

// The window every control is a child of: notifications then all reach it, and Tab
// walks them all. Controls register themselves when made and leave when they go.
class ControlHost {
public:
    virtual HWND Handle() const = 0;
    const std::vector<Control*>& Children() const { return children_; }
    void AddChild(Control* c) { children_.push_back(c); }
    void RemoveChild(Control* c) { std::erase(children_, c); }
    // The registered control whose window is `hwnd`, or null.
    Control* ChildOf(HWND hwnd) const;

protected:
    ~ControlHost() = default;

private:
    std::vector<Control*> children_;  // in tab order; not owned
};

class Container {
public:
    virtual ~Container() = default;
    virtual ControlHost& Host() = 0;
    // Where the container's (0, 0) lies in the host's client area.
    virtual POINT Origin() const = 0;

    // Two radio buttons on one container form a group: checking one unchecks the others.
    std::vector<RadioButton*> radios;
};

}  // namespace plat
