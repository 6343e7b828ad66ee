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
    // The entries of these names that are listed, no longer selected: one pass over
    // the list, however many names.
    void Deselect(const std::vector<std::wstring>& names);

    // The entries of these names (compared as the file system compares names) selected,
    // and no other; the names that are not listed are returned.
    std::vector<std::wstring> SelectOnly(const std::vector<std::wstring>& names);

    // Ctrl+A: every entry selected.
    void SelectAll();
    bool OnKeyDown(const MSG& msg) override;

protected:
    void OnRescale(unsigned dpi) override;

private:
    // Reads the listing, and notes what tells the next re-read of an unchanged
    // directory that it need not read it again.
    std::vector<std::wstring> ReadListing();
    void Watch();
    FILETIME DirectoryTime() const;
    // Whether the directory may have changed since it was last read.
    bool MayHaveChanged() const;
    void FitHorizontalExtent();

    int IndexOf(const std::wstring& name) const;  // -1 when not listed

    std::wstring directory_;
    std::wstring mask_;
    std::vector<std::wstring> entries_;
    bool goneReported_ = false;
    std::wstring watched_;           // the directory and mask of the last reading
    FILETIME watchedTime_{};         // and the directory's last-write time then
    bool timeFollowsNames_ = false;  // whether that time tells of changes on its volume
    bool settled_ = false;           // ... and lay far enough back to tell of them
};

}  // namespace plat
