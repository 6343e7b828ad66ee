#pragma once
// The filter box: named masks for the file list.

#include <string>
#include <vector>

#include "platform/win/DropDownList.h"

namespace plat {

class FileListBox;

// Choosing an entry sets the file list's mask, and the file list re-reads.
class FilterComboBox : public DropDownList {
public:
    FilterComboBox(Container& parent, int left, int top, int width, int height);

    // Pairs separated by "|": shown text, then mask. The first entry is shown.
    void SetFilter(const std::wstring& filter);
    std::wstring Mask() const;
    // Chooses the entry whose mask is `mask`, as the user would; false when there is none.
    bool ChooseMask(const std::wstring& mask);

    FileListBox* FileList = nullptr;
    void OnCommand(int code) override;

private:
    std::vector<std::wstring> masks_;
};

}  // namespace plat
