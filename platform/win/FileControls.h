#pragma once
// The four file-browser components: drive box, directory list, file list and filter
// box. They keep the process's current directory equal to the directory on view:
// every move, and every re-read of the file list, makes its directory current first.

#include <functional>
#include <string>
#include <vector>

#include "platform/win/Form.h"

namespace plat {

// Windows' wildcard matching of a file name against one pattern ("*", "?"), without
// regard to case; "*.*" matches every name, also one without a dot.
bool MatchesPattern(const std::wstring& name, const std::wstring& pattern);
// A mask is patterns separated by ";".
std::vector<std::wstring> SplitMask(const std::wstring& mask);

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
    void Select(int index);
};

class DriveComboBox : public DropDownList {
public:
    DriveComboBox(Container& parent, int left, int top, int width, int height);

    // The drive letter, in capitals.
    wchar_t Drive() const { return drive_; }
    // Nothing happens while an entry is shown and the letter is the same (without
    // regard to case). Otherwise the letter is kept in capitals, that drive's entry is
    // shown when there is one, and OnChange is raised.
    void SetDrive(wchar_t letter);

    std::function<void()> OnChange;
    void OnCommand(int code) override;

private:
    std::vector<wchar_t> letters_;
    wchar_t drive_ = L'C';
};

class DirectoryListBox : public Control {
public:
    DirectoryListBox(Container& parent, int left, int top, int width, int height);

    // Drive letter, colon, backslash and path; the root keeps its backslash.
    const std::wstring& Directory() const { return directory_; }
    // Moves there: makes it the current directory (raising EInOutError when it cannot
    // be), shows it, then raises OnChange.
    void SetDirectory(const std::wstring& dir);
    wchar_t Drive() const { return directory_.empty() ? L'\0' : directory_[0]; }
    // Moves to that drive's current directory.
    void SetDrive(wchar_t letter);

    int Count() const;
    std::wstring ItemText(int index) const;
    int ItemIndex() const;
    // What a double click or Enter on entry `index` does: opens that folder.
    void OpenItem(int index);

    // OnChange after every move; OnClick on every change of the highlighted entry by
    // the user, which moves nothing.
    std::function<void()> OnChange;
    std::function<void()> OnClick;

    void OnCommand(int code) override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;

private:
    struct Entry {
        std::wstring name;
        std::wstring path;
        int level;
        bool open;  // on the path to the directory, the directory itself included
    };
    void Reload();
    static LRESULT CALLBACK KeyProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

    std::wstring directory_;
    std::vector<Entry> entries_;
};

class FileListBox : public Control {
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

    int Count() const;
    std::wstring Item(int index) const;
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int TopIndex() const;

private:
    std::vector<std::wstring> ReadListing() const;
    void Refill();
    void EndRefill();
    int IndexOf(const std::wstring& name) const;  // -1 when not listed

    std::wstring directory_;
    std::wstring mask_;
    std::vector<std::wstring> entries_;
    bool goneReported_ = false;
};

// Choosing an entry sets the file list's mask, and the file list re-reads.
class FilterComboBox : public DropDownList {
public:
    FilterComboBox(Container& parent, int left, int top, int width, int height);

    // Pairs separated by "|": shown text, then mask. The first entry is shown.
    void SetFilter(const std::wstring& filter);
    std::wstring Mask() const;

    FileListBox* FileList = nullptr;
    void OnCommand(int code) override;

private:
    std::vector<std::wstring> masks_;
};

}  // namespace plat
