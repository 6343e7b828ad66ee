#pragma once
// The file list: the files of a directory that match a mask, in the order of a sorted
// list box, several of them selectable.

#include <functional>
#include <string>
#include <vector>

#include "platform/win/ListBox.h"

namespace plat {

class FileListBox : public ListBox {
public:
    // Lists the current directory with `mask` from the start.
    FileListBox(Container& parent, int left, int top, int width, int height, std::wstring mask = L"*.*");

    const std::wstring& Directory() const { return directory_; }
    // Moves there and reads it afresh: nothing selected, caret and top line on the
    // first entry (raising EInOutError, with the old entries kept, when the directory
    // cannot be made current). The directory on view again is a re-read (Update).
    void SetDirectory(const std::wstring& dir);
    void SetDrive(wchar_t letter);
    const std::wstring& Mask() const { return mask_; }
    void SetMask(const std::wstring& mask);

    // Re-reads the directory. Entries still there stay selected, the caret, the Shift
    // anchor and the top line stay; a listing that has not changed leaves the list
    // untouched.
    //
    // A directory that has gone is reported once (EInOutError); the lists are then
    // moved to its nearest existing parent (through OnDirectoryGone when set). Where
    // there is none, the old entries stay and later re-reads are silent until the
    // next move.
    void Update();
    std::function<void(const std::wstring& parent)> OnDirectoryGone;

    bool Selected(int index) const;
    void SetSelected(int index, bool selected);

private:
    std::vector<std::wstring> ReadListing() const;
    int IndexOf(const std::wstring& name) const;  // -1 when not listed

    std::wstring directory_;
    std::wstring mask_;
    std::vector<std::wstring> entries_;
    bool goneReported_ = false;
};

}  // namespace plat
