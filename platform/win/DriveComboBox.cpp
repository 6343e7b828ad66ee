/*
 * Lists the drives found in a bit mask and remembers the chosen letter in drive_. letters_ runs
 * parallel to the rows, so Fill rebuilds both together and a position in one serves for the other.
 * drive_ may hold a letter that is not listed. A choice by the user and SetDrive raise OnChange;
 * Fill and ShowDrive just change what is shown.
 */
#include "platform/win/DriveComboBox.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/io/FileUtil.h"
#include "platform/io/Names.h"
#include "platform/win/BrowserPaths.h"

namespace plat {

namespace {
// GetLogicalDrives has the WINAPI calling convention, which DriveMaskSource lacks, so it needs
// this wrapper.
DWORD SystemDrives() { return GetLogicalDrives(); }
DriveComboBox::DriveMaskSource g_driveMask = SystemDrives;
}  // namespace

DriveComboBox::DriveMaskSource DriveComboBox::SetDriveMaskSource(DriveMaskSource source) {
    // Null brings back the system's source. The setting is shared by the whole process, and a box
    // already made takes it up at its next Refresh.
    return std::exchange(g_driveMask, source ? source : SystemDrives);
}

DriveComboBox::DriveComboBox(Container& parent, int left, int top, int width, int height)
    : DropDownList(parent, left, top, width, height) {
    const std::wstring cur = GetCurrentDir();
    if (!cur.empty()) drive_ = UpperChar(cur[0]);
    Fill();
}

void DriveComboBox::Fill() {
    QuietDriveErrors quiet;
    ClearItems();
    letters_.clear();
    const DWORD mask = g_driveMask();
    for (int i = 0; i < 26; ++i) {
        // Bit 0 is A: a mask of 0x0C lists C and D, as rows 0 and 1.
        if (!(mask & (1u << i))) continue;
        const wchar_t letter = static_cast<wchar_t>(L'A' + i);
        const std::wstring root = std::wstring(1, letter) + L":\\";
        std::wstring text = std::wstring(1, letter) + L":";
        const UINT kind = GetDriveTypeW(root.c_str());
        if (kind == DRIVE_FIXED || kind == DRIVE_RAMDISK) {
            // Only disks that are always there are asked for their name: asking a
            // removable one can wait for the medium.
            wchar_t label[MAX_PATH + 1] = L"";
            if (GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) &&
                label[0])
                text += L" [" + CaseKey(label) + L"]";
        } else if (kind == DRIVE_REMOVABLE) {
            text += L" (REMOVABLE)";
        } else if (kind == DRIVE_CDROM) {
            text += L" (CD-ROM)";
        } else if (kind == DRIVE_REMOTE) {
            text += L" (NETWORK)";
        }
        letters_.push_back(letter);
        AddItem(text);
    }
    auto it = std::find(letters_.begin(), letters_.end(), drive_);
    // If the drive has gone, no row is selected but drive_ keeps its letter.
    if (it != letters_.end()) Select(static_cast<int>(it - letters_.begin()));
}

void DriveComboBox::Refresh() { Fill(); }

void DriveComboBox::ShowDrive(wchar_t letter) {
    drive_ = UpperChar(letter);
    auto it = std::find(letters_.begin(), letters_.end(), drive_);
    // -1 empties the closed field when the drive is not listed.
    Select(it != letters_.end() ? static_cast<int>(it - letters_.begin()) : -1);
}

bool DriveComboBox::Lists(wchar_t letter) const {
    return std::find(letters_.begin(), letters_.end(), UpperChar(letter)) != letters_.end();
}

void DriveComboBox::SetDrive(wchar_t letter) {
    const wchar_t up = UpperChar(letter);
    // With no row selected even the same letter goes on, so OnChange is raised for it.
    if (ItemIndex() >= 0 && up == drive_) return;
    drive_ = up;
    auto it = std::find(letters_.begin(), letters_.end(), up);
    if (it != letters_.end()) Select(static_cast<int>(it - letters_.begin()));
    if (OnChange) OnChange();
}

void DriveComboBox::OnCommand(int code) {
    if (code != CBN_SELCHANGE) return;
    int i = ItemIndex();
    // Choose can come here with nothing selected, when its index was out of range.
    if (i < 0 || i >= static_cast<int>(letters_.size())) return;
    drive_ = letters_[static_cast<size_t>(i)];
    if (OnChange) OnChange();
}

}  // namespace plat
