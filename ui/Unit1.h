#pragma once
// The main window: the file browser, the run button and the menu.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/DirectoryListBox.h"
#include "platform/win/DriveComboBox.h"
#include "platform/win/FileListBox.h"
#include "platform/win/FilterComboBox.h"
#include "platform/win/Button.h"
#include "platform/win/CheckBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Form.h"
#include "platform/win/GroupBox.h"
#include "platform/win/MainMenu.h"
#include "platform/win/RadioButton.h"
#include "platform/win/TaskbarProgress.h"
#include "core/CutRuns.h"
#include "core/RunJob.h"
#include "core/RunPlan.h"
#include "core/StatsJob.h"
#include "settings/Settings.h"
#include "ui/RunWindow.h"
#include "ui/StatsWindow.h"

namespace vrnl {

class TForm1 : public plat::Form {
public:
    // The options are kept where FindSettingsFiles says, unless a caller names the file
    // (`settingsPath`); `named` are the files and folders on the command line. The runs
    // tell `runHooks` as they go (tests hold a run at a moment with them).
    explicit TForm1(std::wstring settingsPath = {}, std::vector<std::wstring> named = {},
                    RunJob::Hooks runHooks = {});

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
    void Refresh1Click();
    void Stats1Click();
    void Options2Click();
    void AboutItemClick();
    void BitBtn1Click();
    void DriveComboBox1Change();
    void FormDrivesChange();
    void DirectoryListBox1Change();
    void DirectoryListBox1Click();
    void RestoreLastDir();
    // Finishes what runs cut in `folder` left (see FinishCutRuns), and says so in one box
    // once the window is shown.
    void FinishCutRunsIn(const std::wstring& folder);
    // Opens what SortNamed makes of `names` in the browser, in place of the last folder:
    // that folder, exactly those files selected ("All files (*.*)" chosen when the mask
    // would hide one), and one box that says what was left out. Nothing runs. Whether
    // a folder was opened.
    bool OpenNamed(const std::vector<std::wstring>& names);

    // A run goes on, on a thread of its own, from the moment the button started it
    // until it has ended and the window is the user's again.
    bool Running() const { return job_ != nullptr; }
    // The window a long run shows.
    RunWindow& Progress() { return *progress_; }
    // "Состояние перевода", while it is open (and until its close has been handled).
    StatsWindow* Stats() { return stats_.get(); }
    // What the readings of that window tell as they go (tests hold one at a moment).
    StatsJob::Hooks statsHooks;

private:
    // The window's question about what a look found, or about new originals to add.
    FoundAnswer AskAboutFound(const std::wstring& question);
    void StartRun(RunPlan plan);
    // What the run's timer does: the run's state read, what is done deselected, the
    // run's window shown once the delay is over, and the end handled.
    void RunTick();
    void ShowRunProgress(const RunJob& job);
    // The run has ended: the window back to the user, then the error, if there was one.
    void FinishRun();
    // Stops a run that goes on and waits for it (the window is closing).
    void StopRun();
    // The window back to the user, and what the run replaced put away; the run taken
    // out of job_ first, so that nothing ends it twice. The folders that stay where
    // they are, when they could not go to the Recycle Bin.
    RunJob::End EndRun(RunJob& job);
    // Deselects the files of `rewritten` not deselected yet.
    void DeselectDone(const RunPlan& plan, const std::vector<std::size_t>& rewritten);

    SettingsFiles settings_;
    std::vector<std::wstring> named_;  // from the command line, opened at creation
    std::wstring leftOut_;             // what the box says once the window is shown
    std::wstring cutRuns_;             // the same of the runs cut in the folder on view
    std::unique_ptr<RunWindow> progress_;
    std::unique_ptr<StatsWindow> stats_;
    std::unique_ptr<RunJob> job_;
    RunJob::State lastState_;
    unsigned ticks_ = 0;          // of the run's timer, since the run started
    std::size_t deselected_ = 0;  // of the run's files rewritten in place
    RunJob::Hooks runHooks_;      // what each run's threads tell as they go
    HWND focusBeforeRun_ = nullptr;
    plat::TaskbarProgress taskbar_;
};

// What one box says of the runs `ends` finished: a paragraph each.
std::wstring CutRunsText(const std::vector<CutRunEnd>& ends);

// The text of the About box.
extern const wchar_t* const kAboutText;

extern TForm1* Form1;

}  // namespace vrnl
