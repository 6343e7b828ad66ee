#include "ui/Unit1.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/CutRuns.h"
#include "core/KeptFolders.h"
#include "core/RefreshFile.h"
#include "core/RunJob.h"
#include "core/RunPlan.h"
#include "core/Options.h"
#include "platform/win/Application.h"
#include "platform/win/Dialogs.h"
#include "platform/win/DroppedFiles.h"
#include "platform/win/Ui.h"
#include "platform/io/FileUtil.h"
#include "platform/io/FileMask.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "settings/Settings.h"
#include "ui/NamedFiles.h"

namespace vrnl {

TForm1* Form1 = nullptr;

const wchar_t* const kAboutText =
    L"      Вспомогательная утилита \"Varnel\" v 1.0\n\n"
    L"Дублирует строки текстовых файлов сообщений: перед каждой строкой ставит её копию, "
    L"закомментированную знаком \"#\". Результат заменяет исходный файл или записывается "
    L"в файл с другим расширением.";

namespace {

// The file list as the batch run reads it.
class FileListEntries : public FileEntries {
public:
    explicit FileListEntries(plat::FileListBox& list) : list_(list) {}
    int Count() const override { return list_.Count(); }
    bool Selected(int index) const override { return list_.Selected(index); }
    std::wstring Item(int index) const override { return list_.ItemText(index); }

private:
    plat::FileListBox& list_;
};

// Posted at creation: what the command line named and could not open is told once the
// window is shown, and so is what was finished of a run cut in the folder on view.
constexpr UINT kShowLeftOut = WM_APP + 2;
constexpr UINT kShowCutRuns = WM_APP + 3;
// "Состояние перевода" has closed: it goes once its own handler has returned.
constexpr UINT kDropStats = WM_APP + 4;
// While a run goes on: its state is read, and its end handled, at each tick.
constexpr UINT_PTR kRunTimer = 1;

}  // namespace

TForm1::TForm1(std::wstring settingsPath, std::vector<std::wstring> named, RunJob::Hooks runHooks)
    : plat::Form(L"Varnel 1.0", 513, 330, plat::BorderStyle::Single),
      settings_(settingsPath.empty() ? FindSettingsFiles() : SettingsFiles{settingsPath, settingsPath}),
      named_(std::move(named)),
      runHooks_(std::move(runHooks)) {
    Form1 = this;
    FileListBox1 = Add<plat::FileListBox>(*this, 288, 8, 217, 241, kMessageFilesMask);
    FilterComboBox1 = Add<plat::FilterComboBox>(*this, 288, 264, 217, 21);
    DirectoryListBox1 = Add<plat::DirectoryListBox>(*this, 8, 8, 249, 241);
    DriveComboBox1 = Add<plat::DriveComboBox>(*this, 8, 264, 249, 19);
    BitBtn1 = Add<plat::Button>(*this, L"Дублировать строки", 8, 296, 497, 25);

    FilterComboBox1->SetFilter(std::wstring(L"Message files (*.TXT,*.MSG;*.SVE)|") + kMessageFilesMask +
                               L"|All files (*.*)|*.*");
    FilterComboBox1->FileList = FileListBox1;
    DriveComboBox1->OnChange = [this] { DriveComboBox1Change(); };
    DirectoryListBox1->OnChange = [this] { DirectoryListBox1Change(); };
    DirectoryListBox1->OnClick = [this] { DirectoryListBox1Click(); };
    // A directory on view that has gone: both lists go up to what is left of it.
    FileListBox1->OnDirectoryGone = [this](const std::wstring& parent) { DirectoryListBox1->SetDirectory(parent); };
    BitBtn1->OnClick = [this] { BitBtn1Click(); };

    // Access keys, as every Windows menu has them: Alt+Ф, Alt+Н, Alt+П.
    const int file = MainMenu1.AddTop(L"&Файл");
    MainMenu1.AddItem(file, L"&Обновить по новым оригиналам...", [this] { Refresh1Click(); });
    MainMenu1.AddItem(file, L"&Состояние перевода...", [this] { Stats1Click(); });
    MainMenu1.AddItem(file, L"&Выход", [this] { Quit1Click(); });
    const int options = MainMenu1.AddTop(L"&Настройки");
    MainMenu1.AddItem(options, L"&Опции...", [this] { Options2Click(); });
    const int help = MainMenu1.AddTop(L"&Помощь");
    MainMenu1.AddItem(help, L"&О программе", [this] { AboutItemClick(); });
    SetMenu(MainMenu1);

    OnCreate = [this] { FormCreate(); };
    OnClose = [this] { FormClose(); };
    OnPaint = [this] { FormPaint(); };
    OnDrivesChange = [this] { FormDrivesChange(); };
    OnEndSession = [this] { FormEndSession(); };
    OnMessage = [this](UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
        result = 0;
        if (msg == kShowLeftOut) {
            if (!leftOut_.empty()) plat::ShowMessage(std::exchange(leftOut_, {}), Handle());
            return true;
        }
        if (msg == kShowCutRuns) {
            if (!cutRuns_.empty()) plat::ShowMessage(std::exchange(cutRuns_, {}), Handle());
            return true;
        }
        if (msg == kDropStats) {
            if (stats_ && !stats_->Visible()) stats_.reset();
            return true;
        }
        if (msg == WM_DROPFILES) {
            const std::vector<std::wstring> names = plat::TakeDroppedFiles(reinterpret_cast<HDROP>(wp));
            // While a run goes on, or "Состояние перевода" is open, the window takes
            // nothing; a drop that came all the same is refused.
            if (job_ || (stats_ && stats_->Visible()))
                MessageBeep(MB_ICONWARNING);
            else
                OpenNamed(names);
            return true;
        }
        if (msg == WM_TIMER && wp == kRunTimer) {
            RunTick();
            return true;
        }
        return false;
    };

    // Files dropped from Explorer open as the command line's do.
    DragAcceptFiles(Handle(), TRUE);

    progress_ = std::make_unique<RunWindow>(*this);
    progress_->FinishCreate();
    progress_->OnCancel = [this] {
        if (job_) job_->Cancel();
    };
}

void TForm1::FormCreate() {
    const bool found = LoadSettings(settings_.read);
    // What the command line names, in place of the last folder, when it can be opened.
    const bool opened = !named_.empty() && OpenNamed(std::exchange(named_, {}));
    if (!opened && found) RestoreLastDir();
    // Told once the window is shown, not before it.
    if (!leftOut_.empty()) PostMessageW(Handle(), kShowLeftOut, 0, 0);
    FinishCutRunsIn(FileListBox1->Directory());
}

void TForm1::FinishCutRunsIn(const std::wstring& folder) {
    // A run cut in the folder on view is finished at once, and told once the window is shown.
    cutRuns_ = CutRunsText(FinishCutRuns(folder, Handle()));
    if (!cutRuns_.empty()) PostMessageW(Handle(), kShowCutRuns, 0, 0);
}

std::wstring CutRunsText(const std::vector<CutRunEnd>& ends) {
    std::wstring text;
    for (const CutRunEnd& end : ends) text += (text.empty() ? L"" : L"\n\n") + CutRunMessage(end);
    return text;
}

void TForm1::FormClose() {
    // A run stops first, leaving the file in hand as it was, and a reading of what is
    // left to translate; then the close as ever.
    StopRun();
    stats_.reset();
    SaveSettings(settings_.write, DirectoryListBox1->Directory());
}

void TForm1::FormEndSession() { FormClose(); }

void TForm1::FormPaint() { FileListBox1->Update(); }

void TForm1::Quit1Click() {
    SaveSettings(settings_.write, DirectoryListBox1->Directory());
    plat::Application.Terminate();
}

void TForm1::Options2Click() {
    if (OpenOptions) OpenOptions();
}

void TForm1::AboutItemClick() { plat::ShowMessage(kAboutText, Handle()); }

void TForm1::BitBtn1Click() {
    // A click that waited in the queue while a run went on (or ended) starts nothing.
    if (job_ || !IsWindowEnabled(Handle())) return;
    const FileListEntries entries(*FileListBox1);
    // Full paths: a repaint during the run makes the folder current again and again,
    // and nothing may depend on that.
    std::optional<RunPlan> plan = PrepareRun(
        entries, FileListBox1->Directory(), Options,
        [this](const std::wstring& q) { return plat::ConfirmDlg(q, Handle()) == plat::mrOk; },
        [this](const std::wstring& q) { return AskAboutFound(q); });
    // The question's own loop handles messages too: a press that came meanwhile may
    // have started a run of its own.
    if (!plan || job_) return;
    StartRun(std::move(*plan));
}

FoundAnswer TForm1::AskAboutFound(const std::wstring& question) {
    switch (plat::AskYesNoCancel(question, Handle())) {
        case plat::mrYes: return FoundAnswer::All;
        case plat::mrNo: return FoundAnswer::Others;
        default: return FoundAnswer::None;
    }
}

void TForm1::Refresh1Click() {
    if (job_ || !IsWindowEnabled(Handle())) return;
    const FileListEntries entries(*FileListBox1);
    if (SelectedEntries(entries, FileListBox1->Directory()).empty()) {
        plat::ShowMessage(L"Выделите в списке файлы, которые нужно обновить по новым оригиналам.", Handle());
        return;
    }
    const std::wstring originals = plat::PickFolder(Handle(), L"Папка с новыми оригиналами", FileListBox1->Directory());
    if (originals.empty() || job_) return;
    std::optional<RunPlan> plan = PrepareRefresh(
        entries, FileListBox1->Directory(), originals, Options,
        [this](const std::wstring& q) { return plat::ConfirmDlg(q, Handle()) == plat::mrOk; },
        [this](const std::wstring& q) { return AskAboutFound(q); },
        [this](const std::wstring& text) { plat::ShowMessage(text, Handle()); });
    if (!plan || job_) return;
    StartRun(std::move(*plan));
}

void TForm1::Stats1Click() {
    if (job_ || !IsWindowEnabled(Handle())) return;
    const FileListEntries entries(*FileListBox1);
    const std::vector<RunSource> sources = SelectedEntries(entries, FileListBox1->Directory());
    if (sources.empty()) {
        plat::ShowMessage(L"Выделите в списке файлы, состояние перевода которых нужно показать.", Handle());
        return;
    }
    std::vector<std::wstring> paths;
    paths.reserve(sources.size());
    for (const RunSource& source : sources) paths.push_back(source.path);
    stats_.reset();
    stats_ = std::make_unique<StatsWindow>(*this);
    stats_->OnClosed = [this] {
        DragAcceptFiles(Handle(), TRUE);
        PostMessageW(Handle(), kDropStats, 0, 0);
    };
    stats_->FinishCreate();
    DragAcceptFiles(Handle(), FALSE);
    // The options as they are now say which lines got copies, as for a run.
    stats_->Open(std::move(paths), Options, statsHooks);
}

void TForm1::StartRun(RunPlan plan) {
    // A run cut in the folders of this one is finished first, and said so in one box.
    if (const std::wstring cut = CutRunsText(FinishCutRuns(plan, Handle())); !cut.empty())
        plat::ShowMessage(cut, Handle());
    lastState_ = {};
    ticks_ = 0;
    deselected_ = 0;
    progress_->Reset(plan.kind == RunKind::Refresh);
    const HWND self = Handle();
    focusBeforeRun_ = GetFocus();
    job_ = std::make_unique<RunJob>(std::move(plan), runHooks_);
    // The window takes no click, key or menu while the run goes on, and goes on
    // answering and painting, as the owner of a modal box does.
    EnableWindow(self, FALSE);
    DragAcceptFiles(self, FALSE);
    SetTimer(self, kRunTimer, RunJob::kReadEveryMs, nullptr);
}

void TForm1::RunTick() {
    if (!job_) {
        KillTimer(Handle(), kRunTimer);
        return;
    }
    lastState_ = job_->Read();
    // What has been rewritten in place is done: no second press doubles it again.
    DeselectDone(job_->Plan(), lastState_.rewrittenInPlace);
    if (lastState_.finished) {
        // A box of the program's that is open (a repaint's error, say) keeps this window
        // disabled until it is answered: the run's end waits for a tick after it.
        if (plat::OpenBoxes() == 0) FinishRun();
        return;
    }
    if (++ticks_ >= RunJob::kReadingsBeforeProgress) ShowRunProgress(*job_);
}

void TForm1::DeselectDone(const RunPlan& plan, const std::vector<std::size_t>& rewritten) {
    // Those not deselected yet, by name, in the folder the run was of: the lists may have
    // moved meanwhile (a folder or a drive that went).
    if (rewritten.size() <= deselected_) return;
    const std::vector<std::size_t> fresh(rewritten.begin() + static_cast<std::ptrdiff_t>(deselected_), rewritten.end());
    deselected_ = rewritten.size();
    if (!plat::SameFileName(FileListBox1->Directory(), plan.folder)) return;
    std::vector<std::wstring> names;
    names.reserve(fresh.size());
    for (std::size_t k : fresh) names.push_back(plan.files[k].entry);
    FileListBox1->Deselect(names);
}

void TForm1::ShowRunProgress(const RunJob& job) {
    const std::vector<RunFile>& files = job.Plan().files;
    const std::size_t k = std::min(lastState_.current, files.size() - 1);
    progress_->ShowProgress(files[k].path, k + 1, files.size(), lastState_.bytesDone, lastState_.totalBytes);
    if (!progress_->Visible()) progress_->Show();
    taskbar_.Show(Handle(), lastState_.bytesDone, lastState_.totalBytes);
}

RunJob::End TForm1::EndRun(RunJob& job) {
    KillTimer(Handle(), kRunTimer);
    // Whichever way the run ended, what it replaced goes to the Recycle Bin, while the
    // window still takes no input (the system may warn, owned by it).
    RunJob::End end = job.Finish(Handle());
    DeselectDone(job.Plan(), end.rewrittenInPlace);
    taskbar_.Clear(Handle());
    EnableWindow(Handle(), TRUE);
    DragAcceptFiles(Handle(), TRUE);
    progress_->Hide();
    // Only while the user is still here: SetFocus would bring the window back from
    // wherever the user went meanwhile. Activated later, it gives the focus back itself.
    if (GetActiveWindow() == Handle() && focusBeforeRun_ && IsWindow(focusBeforeRun_)) ::SetFocus(focusBeforeRun_);
    return end;
}

void TForm1::FinishRun() {
    // Out of job_ first: a box of the put-away handles messages, and nothing may end the
    // run again meanwhile.
    const std::unique_ptr<RunJob> job = std::move(job_);
    const RunJob::End end = EndRun(*job);
    // After the run's thread has ended, and owned by this window: what went wrong,
    // then where the old texts are when they could not go to the Recycle Bin.
    if (end.error) {
        try {
            std::rethrow_exception(end.error);
        } catch (const std::exception& e) {
            plat::ShowException(e, Handle());
        }
    }
    // A refresh that went through says what it did.
    const RunPlan& plan = job->Plan();
    if (end.Through() && plan.kind == RunKind::Refresh)
        plat::ShowMessage(RefreshSummary(end.Refreshed(plan), end.counts, false, end.Added(plan)), Handle());
    for (const std::wstring& folder : end.stay) plat::ShowMessage(KeptMessage(folder), Handle());
}

void TForm1::StopRun() {
    if (!job_) return;
    const std::unique_ptr<RunJob> job = std::move(job_);
    job->Cancel();
    for (const std::wstring& folder : EndRun(*job).stay) plat::ShowMessage(KeptMessage(folder), Handle());
}

void TForm1::DriveComboBox1Change() {
    try {
        FileListBox1->SetDrive(DriveComboBox1->Drive());
        DirectoryListBox1->SetDrive(DriveComboBox1->Drive());
    } catch (...) {
        // A drive that is not ready: the box goes back to the drive the lists show, so
        // that it says where they are and choosing the drive again tries again.
        const std::wstring& shown = FileListBox1->Directory();
        if (!shown.empty()) DriveComboBox1->ShowDrive(shown[0]);
        throw;
    }
}

void TForm1::FormDrivesChange() {
    DriveComboBox1->Refresh();
    // The drive on view has gone (a stick pulled out): to the first drive there is, as
    // the lists go up from a folder that has gone.
    const std::wstring& onView = FileListBox1->Directory();
    if (!onView.empty() && !DriveComboBox1->Lists(onView[0]) && DriveComboBox1->FirstDrive())
        DriveComboBox1->SetDrive(DriveComboBox1->FirstDrive());
}

void TForm1::DirectoryListBox1Change() { FileListBox1->SetDirectory(DirectoryListBox1->Directory()); }

void TForm1::DirectoryListBox1Click() { FileListBox1->Update(); }

bool TForm1::OpenNamed(const std::vector<std::wstring>& names) {
    NamedFiles named = SortNamed(names);
    if (!named.folder.empty()) {
        try {
            DirectoryListBox1->SetDirectory(named.folder);
            if (named.folder.size() > 1 && named.folder[1] == L':') DriveComboBox1->SetDrive(named.folder[0]);
        } catch (const plat::Exception& e) {
            // A folder that cannot be entered: nothing of it is opened, and the box says why.
            plat::ShowException(e, Handle());
            return false;
        }
        // A file the mask would hide is shown all the same: with every file.
        const std::wstring mask = FileListBox1->Mask();
        if (std::any_of(named.files.begin(), named.files.end(),
                        [&](const std::wstring& file) { return !plat::MatchesMask(file, mask); }))
            FilterComboBox1->ChooseMask(L"*.*");
        for (const std::wstring& file : FileListBox1->SelectOnly(named.files))
            named.missing.push_back(plat::Join(named.folder, file));
    }
    leftOut_ = LeftOutText(named);
    // At creation the box waits for the window; a drop's is shown at once.
    if (!leftOut_.empty() && Visible()) plat::ShowMessage(std::exchange(leftOut_, {}), Handle());
    return !named.folder.empty();
}

void TForm1::RestoreLastDir() {
    if (!IsOn(Options.RememberDir)) return;
    if (plat::DirectoryExists(Options.LastDir)) DirectoryListBox1->SetDirectory(Options.LastDir);
    // Without a LastDir there is no drive to go to.
    if (!Options.LastDir.empty()) DriveComboBox1->SetDrive(Options.LastDir[0]);
}

}  // namespace vrnl
