/*
 * Splits a filter string into entries and masks held at matching positions, so the chosen entry's
 * index finds the mask that goes to the file list.
 */
#include "platform/win/FilterComboBox.h"

#include "platform/win/FileListBox.h"

namespace plat {

FilterComboBox::FilterComboBox(Container& parent, int left, int top, int width, int height)
    : DropDownList(parent, left, top, width, height) {}

void FilterComboBox::SetFilter(const std::wstring& filter) {
    masks_.clear();
    SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
    size_t start = 0;
    while (start < filter.size()) {
        size_t bar = filter.find(L'|', start);
        // A trailing text with no bar after it has no mask and is dropped.
        if (bar == std::wstring::npos) break;
        size_t end = filter.find(L'|', bar + 1);
        if (end == std::wstring::npos) end = filter.size();
        const std::wstring text = filter.substr(start, bar - start);
        masks_.push_back(filter.substr(bar + 1, end - bar - 1));
        AddItem(text);
        // For "Text|*.txt|All|*.*", bar is 4, end 10, and the next pair starts at 11.
        start = end + 1;
    }
    if (!masks_.empty()) Select(0);
}

std::wstring FilterComboBox::Mask() const {
    int i = ItemIndex();
    return i >= 0 && i < static_cast<int>(masks_.size()) ? masks_[static_cast<size_t>(i)] : std::wstring();
}

bool FilterComboBox::ChooseMask(const std::wstring& mask) {
    // Case counts here, and the first of equal masks wins.
    for (std::size_t i = 0; i < masks_.size(); ++i)
        if (masks_[i] == mask) {
            Choose(static_cast<int>(i));
            return true;
        }
    return false;
}

void FilterComboBox::OnCommand(int code) {
    // Choosing an entry with the mask already set re-reads nothing: SetMask returns early.
    if (code == CBN_SELCHANGE && FileList) FileList->SetMask(Mask());
}

}  // namespace plat
