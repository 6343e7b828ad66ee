#pragma once
// The directory list: the chain of folders from the root down to the directory on
// view, then its subfolders. Opening one (double click, Enter) moves there.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/ListBox.h"

namespace plat {

class DirectoryListBox : public ListBox {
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

    // The highlighted entry.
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

}  // namespace plat
