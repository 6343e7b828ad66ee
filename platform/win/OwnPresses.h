#pragma once
// Keys whose press a window received, until their release: a window that acts at a key's
// release, and only for a press of its own, takes neither the repeats nor the release of
// a key that was held since before, wherever it was pressed.

#include <windows.h>

#include <algorithm>
#include <vector>

namespace plat {

class OwnPresses {
public:
    // A key-down at `where`: a press when the key was up before it (bit 30 clear), not a
    // repeat.
    void Down(WPARAM key, LPARAM bits, HWND where) {
        if (bits & (1 << 30)) return;
        Forget(key);
        presses_.push_back({key, where});
    }
    // A key-up: whether it ends a press received at `where`. The press is over either way.
    bool Up(WPARAM key, HWND where) {
        const auto it = Find(key);
        if (it == presses_.end()) return false;
        const bool own = it->where == where;
        presses_.erase(it);
        return own;
    }
    bool Pressed(WPARAM key) const { return Find(key) != presses_.end(); }
    // The window lost the activation: the releases go elsewhere.
    void ForgetAll() { presses_.clear(); }

private:
    struct Press {
        WPARAM key;
        HWND where;
    };
    std::vector<Press>::const_iterator Find(WPARAM key) const {
        return std::find_if(presses_.begin(), presses_.end(), [key](const Press& p) { return p.key == key; });
    }
    std::vector<Press>::iterator Find(WPARAM key) {
        return std::find_if(presses_.begin(), presses_.end(), [key](const Press& p) { return p.key == key; });
    }
    void Forget(WPARAM key) {
        if (const auto it = Find(key); it != presses_.end()) presses_.erase(it);
    }
    std::vector<Press> presses_;
};

}  // namespace plat
