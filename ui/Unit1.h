#pragma once
// The main window: the file browser, the run button and the menu.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/DirectoryListBox.h"
#include "platform/win/DriveComboBox.h"
#include "platform/win/FileListBox.h"
#include "platform/io/FileMask.h"
#include "platform/win/FilterComboBox.h"
#include "platform/win/Button.h"
#include "platform/win/CheckBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Form.h"
#include "platform/win/GroupBox.h"
#include "platform/win/MainMenu.h"
#include "platform/win/RadioButton.h"
#include "platform/win/TaskbarProgress.h"
#include "core/BatchRun.h"
#include "settings/Settings.h"
#include "ui/Unit3.h"

namespace vrnl {

// What files and folders named to the program (on its command line, or dropped on its
// window) open: the folder of the first file, or the first folder where only folders
// are named, with the named files of that folder; and what cannot be opened with it.
struct NamedFiles {
    std::wstring folder;                 // a full path; "" when nothing can be opened
    std::vector<std::wstring> files;     // bare names, in that folder
    std::vector<std::wstring> missing;   // names of nothing that exists
    std::vector<std::wstring> elsewhere; // files and folders in another folder
};
NamedFiles SortNamed(const std::vector<std::wstring>& names);
// What the box says of what was left out ("" when nothing was).
std::wstring LeftOutText(const NamedFiles& named);

class TForm1 : public plat::Form {
public:
    // The options are kept where FindSettingsFiles says, unless a caller names the file
    // (`settingsPath`); `named` are the files and folders on the command line.
    explicit TForm1(std::wstring settingsPath = {}, std::vector<std::wstring> named = {});

    plat::FileListBox* FileListBox1;
    plat::FilterComboBox* FilterComboBox1;
    plat::DirectoryListBox* DirectoryListBox1;
    plat::DriveComboBox* DriveComboBox1;
    plat::Button* BitBtn1;
    plat::MainMenu MainMenu1;

    // Where OK in the options dialog writes the options.
    const std::wstring& SettingsFile() const { return settings_.write; }
    // What "Опции..." runs: the options dialog sets it when it is made, so that this
    // window needs nothing of the dialog.
    std::function<void()> OpenOptions;

    void FormCreate();
    void FormClose();
    void FormEndSession();
    void FormPaint();
    void Quit1Click();
    void Options2Click();
    void AboutItemClick();
    void BitBtn1Click();
    void DriveComboBox1Change();
    void FormDrivesChange();
    void DirectoryListBox1Change();
    void DirectoryListBox1Click();
    void RestoreLastDir();
    // Opens what SortNamed makes of `names` in the browser, in place of the last folder:
    // that folder, exactly those files selected ("All files (*.*)" chosen when the mask
    // would hide one), and one box that says what was left out. Nothing runs. Whether
    // a folder was opened.
    bool OpenNamed(const std::vector<std::wstring>& names);

    // A run goes on, on a thread of its own, from the moment the button started it
    // until it has ended and the window is the user's again.
    bool Running() const { return job_ != nullptr; }
    // For tests: the run's thread has done its work (its last news is on the way).
    bool RunThreadDone() const { return job_ && job_->Finished(); }
    // For tests: how many runs the button has started.
    int RunsStarted() const { return runsStarted_; }
    // The window of a long run.
    TForm3* ProgressForm() const { return progress_.get(); }
    // For tests: what the run's thread calls at every block it reads.
    BatchJob::FillHook RunFillHook;
    // For tests: how the run's thread tells this window of news, in place of posting
    // it a message (the window's handle given).
    std::function<void(HWND)> RunWake;
    // How long a run goes before its window appears.
    static constexpr UINT kProgressDelayMs = 500;

private:
    void StartRun(RunSnapshot run);
    void RunNews();
    void ShowRunProgress();
    // The run has ended: the window back to the user, then the error, if there was one.
    void FinishRun();
    // Stops a run that goes on and waits for it (the window is closing).
    void StopRun();
    // The window back to the user, and what the run replaced put away: the folder
    // where it stays, when it could not go to the Recycle Bin.
    std::wstring EndRun();
    void DeselectDone(const std::vector<std::size_t>& done);
    // Whether a box owned by this window is open (it keeps the window disabled).
    bool OwnsAnOpenBox() const;

    SettingsFiles settings_;
    std::vector<std::wstring> named_;  // from the command line, opened at creation
    std::wstring leftOut_;             // what the box says once the window is shown
    std::unique_ptr<TForm3> progress_;
    std::unique_ptr<BatchJob> job_;
    BatchJob::News lastNews_;
    HWND focusBeforeRun_ = nullptr;
    bool ending_ = false;  // EndRun is under way
    int runsStarted_ = 0;
    plat::TaskbarProgress taskbar_;
};

// The text of the About box.
extern const wchar_t* const kAboutText;

extern TForm1* Form1;

}  // namespace vrnl
