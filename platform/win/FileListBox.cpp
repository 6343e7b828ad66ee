#include "platform/win/FileListBox.h"

#include <algorithm>
#include <unordered_set>

#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/UniqueHandle.h"
#include "platform/win/BrowserPaths.h"
#include "platform/win/FileMask.h"

namespace plat {

namespace {

// The order of a sorted list box: the user's locale, case ignored.
bool ListBoxLess(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_LESS_THAN;
}

}  // namespace

FileListBox::FileListBox(Container& parent, int left, int top, int width, int height, std::wstring mask)
    : ListBox(parent, LBS_EXTENDEDSEL, left, top, width, height), mask_(std::move(mask)) {
    directory_ = FullDirectory(GetCurrentDir());
    entries_ = ReadListing();
    Refill(entries_);
    EndRefill();
}

void FileListBox::SetDirectory(const std::wstring& dir) {
    const std::wstring full = FullDirectory(dir);
    EnterDirectory(full);
    goneReported_ = false;
    if (SameFileName(full, directory_)) {
        Update();
        return;
    }
    // Another directory: what was selected, the caret and the scroll belong to the old one.
    directory_ = full;
    entries_ = ReadListing();
    Refill(entries_);
    EndRefill(0, 0, 0);
}

void FileListBox::SetDrive(wchar_t letter) {
    if (!directory_.empty() && UpperChar(letter) == UpperChar(directory_[0])) return;
    SetDirectory(std::wstring(1, letter) + L":");
}

void FileListBox::SetMask(const std::wstring& mask) {
    if (mask == mask_) return;
    mask_ = mask;
    Update();
}

std::vector<std::wstring> FileListBox::ReadListing() const {
    std::vector<std::wstring> names;
    for (const std::wstring& pattern : SplitMask(mask_)) {
        WIN32_FIND_DATAW fd;
        UniqueFind find(FindFirstFileExW(Join(directory_, pattern).c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                         nullptr, 0));
        if (!find) continue;
        do {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            // The system also matches short 8.3 names ("*.txt" finding "a.txta"): the
            // long name decides.
            if (!MatchesPattern(fd.cFileName, pattern)) continue;
            names.push_back(fd.cFileName);
        } while (FindNextFileW(find.get(), &fd));
    }
    // A file that two patterns match is listed, and so processed, once. (Names that the
    // order takes as equal need not end up side by side, so this goes before the sort.)
    std::unordered_set<std::wstring> seen;
    std::erase_if(names, [&](const std::wstring& n) { return !seen.insert(n).second; });
    std::stable_sort(names.begin(), names.end(), ListBoxLess);
    return names;
}

void FileListBox::Update() {
    {
        QuietDriveErrors quiet;
        if (!SetCurrentDirectoryW(directory_.c_str())) {
            const DWORD code = LastErrorOr(ERROR_PATH_NOT_FOUND);
            if (goneReported_) return;
            goneReported_ = true;
            std::wstring parent = ParentOf(directory_);
            while (!parent.empty() && !DirectoryExists(parent)) parent = ParentOf(parent);
            if (!parent.empty()) {
                if (OnDirectoryGone)
                    OnDirectoryGone(parent);
                else
                    SetDirectory(parent);
            }
            throw EInOutError(static_cast<int>(code));
        }
    }
    std::vector<std::wstring> names = ReadListing();
    if (names == entries_) return;

    // Put back by name what the user had: the selection, the caret with the Shift
    // anchor, and the top line. One pass over the new entries, not one per selected entry.
    // The names come from entries_, which still holds what the list box shows.
    const auto shown = [this](LRESULT i) {
        return i >= 0 && i < static_cast<LRESULT>(entries_.size()) ? entries_[static_cast<size_t>(i)] : std::wstring();
    };
    std::vector<int> marked(static_cast<size_t>(std::max<LRESULT>(0, SendMessageW(hwnd_, LB_GETSELCOUNT, 0, 0))));
    if (!marked.empty())
        marked.resize(static_cast<size_t>(std::max<LRESULT>(
            0, SendMessageW(hwnd_, LB_GETSELITEMS, marked.size(), reinterpret_cast<LPARAM>(marked.data())))));
    std::unordered_set<std::wstring> selected;
    for (int i : marked) selected.insert(shown(i));
    const std::wstring caretName = shown(SendMessageW(hwnd_, LB_GETCARETINDEX, 0, 0));
    const std::wstring anchorName = shown(SendMessageW(hwnd_, LB_GETANCHORINDEX, 0, 0));
    const int top = TopIndex();

    entries_ = std::move(names);
    Refill(entries_);
    const int n = static_cast<int>(entries_.size());
    for (int i = 0; i < n;) {
        if (!selected.contains(entries_[static_cast<size_t>(i)])) {
            ++i;
            continue;
        }
        // A run of selected entries in one message.
        int last = i;
        while (last + 1 < n && selected.contains(entries_[static_cast<size_t>(last + 1)])) ++last;
        if (last == i)
            SendMessageW(hwnd_, LB_SETSEL, TRUE, i);
        else
            SendMessageW(hwnd_, LB_SELITEMRANGEEX, static_cast<WPARAM>(i), last);
        i = last + 1;
    }
    EndRefill(IndexOf(caretName), IndexOf(anchorName), top);
}

int FileListBox::IndexOf(const std::wstring& name) const {
    const auto it = std::find(entries_.begin(), entries_.end(), name);
    return it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
}

bool FileListBox::Selected(int index) const {
    return SendMessageW(hwnd_, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void FileListBox::SetSelected(int index, bool selected) {
    SendMessageW(hwnd_, LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(index));
}

}  // namespace plat
