#pragma once
// The drive box: every drive of the system, a fixed disk with its volume name.

#include <functional>
#include <vector>

#include "platform/win/DropDownList.h"

namespace plat {

class DriveComboBox : public DropDownList {
public:
    DriveComboBox(Container& parent, int left, int top, int width, int height);

    // Lists the drives again (after one came or went), keeping the drive shown when it
    // is still there.
    void Refresh();
    bool Lists(wchar_t letter) const;
    // Shows that drive again without raising OnChange: the lists did not move.
    void ShowDrive(wchar_t letter);
    // The first drive listed, or 0 when there is none.
    wchar_t FirstDrive() const { return letters_.empty() ? L'\0' : letters_.front(); }
    // Where the drives come from: the system's GetLogicalDrives, unless a test puts its
    // own here (Wine lists no drive that comes or goes while it runs). Returns the one before.
    using DriveMaskSource = DWORD (*)();
    static DriveMaskSource SetDriveMaskSource(DriveMaskSource source);

    // The drive letter, in capitals.
    wchar_t Drive() const { return drive_; }
    // Nothing happens while an entry is shown and the letter is the same (without
    // regard to case). Otherwise the letter is kept in capitals, that drive's entry is
    // shown when there is one, and OnChange is raised.
    void SetDrive(wchar_t letter);

    std::function<void()> OnChange;
    void OnCommand(int code) override;

private:
    void Fill();
    std::vector<wchar_t> letters_;
    wchar_t drive_ = L'C';
};

}  // namespace plat
