#include "platform/win/FileListBox.h"

#include <algorithm>
#include <unordered_set>

#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/UniqueHandle.h"
#include "platform/io/Names.h"
#include "platform/win/BrowserPaths.h"
#include "platform/win/GdiObject.h"
#include "platform/io/FileMask.h"

namespace plat {

namespace {

// The order of a sorted list box: the user's locale, case ignored.
bool ListBoxLess(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_LESS_THAN;
}

}  // namespace

FileListBox::FileListBox(Container& parent, int left, int top, int width, int height, std::wstring mask)
    : ListBox(parent, LBS_EXTENDEDSEL | WS_HSCROLL, left, top, width, height), mask_(std::move(mask)) {
    directory_ = FullDirectory(GetCurrentDir());
    entries_ = ReadListing();
    Refill(entries_);
    FitHorizontalExtent();
    EndRefill();
}

bool FileListBox::OnKeyDown(const MSG& msg) {
    if (msg.wParam != 'A' || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
    SelectAll();
    return true;
}

void FileListBox::SelectAll() {
    if (Count() > 0) SendMessageW(hwnd_, LB_SETSEL, TRUE, -1);
}

// A name wider than the list can be scrolled to: the list knows how wide its widest is.
// Measuring every name of a large folder would cost more than reading it, so only the
// names that could be wider than the list (by their length and the font's widest
// character) are measured, longest first, until none left could beat the widest.
void FileListBox::FitHorizontalExtent() {
    const WindowDC windowDC(hwnd_);
    const HDC dc = windowDC.get();
    const SelectedObject font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const LONG widestChar = std::max<LONG>(1, tm.tmMaxCharWidth + tm.tmOverhang);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Room for a name: the list's width, less the entry's margin and a vertical scroll
    // bar that may not be there yet.
    const LONG room = client.right - (2 * GetSystemMetrics(SM_CXEDGE) + 4) - GetSystemMetrics(SM_CXVSCROLL);
    std::vector<const std::wstring*> candidates;
    for (const std::wstring& name : entries_)
        if (static_cast<LONG>(name.size()) * widestChar > room) candidates.push_back(&name);
    std::sort(candidates.begin(), candidates.end(),
              [](const std::wstring* a, const std::wstring* b) { return a->size() > b->size(); });
    LONG widest = 0;
    for (const std::wstring* name : candidates) {
        if (static_cast<LONG>(name->size()) * widestChar <= widest) break;
        SIZE size{};
        GetTextExtentPoint32W(dc, name->c_str(), static_cast<int>(name->size()), &size);
        widest = std::max(widest, size.cx);
    }
    // The list box draws each entry a few pixels in from its left edge.
    const int margin = widest > 0 ? 2 * GetSystemMetrics(SM_CXEDGE) + 4 : 0;
    SendMessageW(hwnd_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + margin), 0);
}

void FileListBox::OnRescale(unsigned dpi) {
    ListBox::OnRescale(dpi);
    FitHorizontalExtent();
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
    FitHorizontalExtent();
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

namespace {

// Whether a directory's last-write time changes whenever a file in it comes, goes or is
// renamed: so on the fixed disks' NTFS and ReFS (and on Wine's disks), not on FAT and
// exFAT, and not known for removable, optical or network drives. The volume is the one
// the folder is on (a mounted folder is another volume than its drive's), and a folder
// reached through a link is not trusted: the time seen may be the link's own. Fixed
// disks alone are asked: asking a removable one can wait for the medium.
bool DirectoryTimeFollowsNames(const std::wstring& dir) {
    wchar_t volume[MAX_PATH + 1] = L"";
    if (!GetVolumePathNameW(dir.c_str(), volume, MAX_PATH + 1)) return false;
    const UINT kind = GetDriveTypeW(volume);
    if (kind != DRIVE_FIXED && kind != DRIVE_RAMDISK) return false;
    // The folders below the volume's root (the root of a mounted volume is a link of
    // its own, and that is what the volume is).
    for (std::wstring d = dir; !d.empty() && d.size() > wcslen(volume); d = ParentOf(d)) {
        const DWORD attributes = FileGetAttr(d);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    }
    wchar_t fs[MAX_PATH + 1] = L"";
    if (!GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, fs, MAX_PATH + 1)) return false;
    return _wcsnicmp(fs, L"FAT", 3) != 0 && _wcsicmp(fs, L"exFAT") != 0;
}

}  // namespace

void FileListBox::Watch() {
    // Taken before the reading, so that a change during it shows at the next re-read.
    const std::wstring key = directory_ + L"|" + mask_;
    if (watched_.substr(0, watched_.find(L'|')) != directory_) timeFollowsNames_ = DirectoryTimeFollowsNames(directory_);
    watched_ = key;
    watchedTime_ = DirectoryTime();
    // The clock a file system stamps times with moves in steps (15.6 ms on Windows, a
    // few ms on Linux, 2 s on FAT): a change in the same step as the time taken would
    // leave it as it is. So a time is trusted only once it lies further back than that.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    constexpr ULONGLONG kSettledTicks = 3 * 10'000'000ull;  // 3 s in units of 100 ns
    settled_ = ticks(watchedTime_) != 0 && ticks(now) > ticks(watchedTime_) + kSettledTicks;
}

// The directory's own last-write time: the cheap test of whether its names changed,
// with nothing held open on it (a handle would keep a removed folder, or a drive that
// is to be removed safely, in use).
FILETIME FileListBox::DirectoryTime() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!FileGetAttrData(directory_, data)) return {};
    return data.ftLastWriteTime;
}

bool FileListBox::MayHaveChanged() const {
    if (!timeFollowsNames_ || !settled_ || watched_ != directory_ + L"|" + mask_) return true;
    const FILETIME now = DirectoryTime();
    const bool known = now.dwLowDateTime != 0 || now.dwHighDateTime != 0;
    return !known || now.dwLowDateTime != watchedTime_.dwLowDateTime || now.dwHighDateTime != watchedTime_.dwHighDateTime;
}

std::vector<std::wstring> FileListBox::ReadListing() {
    Watch();
    std::vector<std::wstring> names;
    for (const std::wstring& pattern : SplitMask(mask_)) {
        WIN32_FIND_DATAW fd;
        UniqueFind find = FindFirst(directory_, pattern, fd);
        if (!find) {
            // Nothing of that pattern is a listing; a folder that could not be read is
            // not one to trust its time for.
            if (GetLastError() != ERROR_FILE_NOT_FOUND) settled_ = false;
            continue;
        }
        do {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            // The system also matches short 8.3 names ("*.txt" finding "a.txta"): the
            // long name decides.
            if (!MatchesPattern(fd.cFileName, pattern)) continue;
            names.push_back(fd.cFileName);
        } while (FindNextFileW(find.get(), &fd));
        // A listing cut short by an error is not one to trust until the folder changes.
        if (GetLastError() != ERROR_NO_MORE_FILES) settled_ = false;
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
            EInOutError gone(static_cast<int>(code));
            gone.AddDetail(directory_);
            throw gone;
        }
    }
    if (!MayHaveChanged()) return;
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
    FitHorizontalExtent();
    EndRefill(IndexOf(caretName), IndexOf(anchorName), top);
}

int FileListBox::IndexOf(const std::wstring& name) const {
    const auto it = std::find(entries_.begin(), entries_.end(), name);
    return it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
}

bool FileListBox::Selected(int index) const {
    return SendMessageW(hwnd_, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void FileListBox::Deselect(const std::vector<std::wstring>& names) {
    if (names.empty()) return;
    const std::unordered_set<std::wstring> gone(names.begin(), names.end());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (gone.contains(entries_[i]) && Selected(static_cast<int>(i))) SetSelected(static_cast<int>(i), false);
}

std::vector<std::wstring> FileListBox::SelectOnly(const std::vector<std::wstring>& names) {
    std::unordered_set<std::wstring> wanted;
    for (const std::wstring& n : names) wanted.insert(CaseKey(n));
    if (Count() > 0) SendMessageW(hwnd_, LB_SETSEL, FALSE, -1);
    std::unordered_set<std::wstring> found;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::wstring key = CaseKey(entries_[i]);
        if (!wanted.contains(key)) continue;
        SetSelected(static_cast<int>(i), true);
        found.insert(std::move(key));
    }
    std::vector<std::wstring> missing;
    for (const std::wstring& n : names)
        if (!found.contains(CaseKey(n))) missing.push_back(n);
    return missing;
}

void FileListBox::SetSelected(int index, bool selected) {
    SendMessageW(hwnd_, LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(index));
}

}  // namespace plat
