#pragma once
// A drop-down list (a combo box without an edit field), the base of the drive box and
// the filter box.

#include <string>

#include "platform/win/Control.h"

namespace plat {

// A drop-down list whose closed field is `height` pixels tall.
class DropDownList : public Control {
public:
    DropDownList(Container& parent, int left, int top, int width, int height);
    int ItemIndex() const;
    int Count() const;
    std::wstring ItemText(int index) const;
    // The user's choice of entry `index`, as a click in the drop-down list makes it.
    void Choose(int index);

protected:
    void AddItem(const std::wstring& text);
    void ClearItems();
    void Select(int index);
    void OnRescale(unsigned dpi) override;

private:
    int fieldHeight_;
};

}  // namespace plat
