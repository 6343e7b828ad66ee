#include "ui/Unit1.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/BatchRun.h"
#include "core/Options.h"
#include "platform/win/Application.h"
#include "platform/win/Dialogs.h"
#include "platform/win/DroppedFiles.h"
#include "platform/win/Ui.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "settings/Settings.h"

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

// Posted by the run's thread when it has news; the timer shows the run's window.
constexpr UINT kRunNews = WM_APP + 1;
// Posted at creation: what the command line named and could not open is told once the
// window is shown.
constexpr UINT kShowLeftOut = WM_APP + 2;
constexpr UINT_PTR kProgressTimer = 1;
// The end of a run, once a box that came up meanwhile has been answered.
constexpr UINT_PTR kFinishTimer = 2;
// The news read now and then as well: a posted message can be lost (a full queue), and
// the run's thread wakes the window no more until its news has been read.
constexpr UINT_PTR kNewsTimer = 3;
constexpr UINT kNewsTimerMs = 250;

}  // namespace

TForm1::TForm1(std::wstring settingsPath, std::vector<std::wstring> named)
    : plat::Form(L"Varnel 1.0", 513, 330, plat::BorderStyle::Single),
      settings_(settingsPath.empty() ? FindSettingsFiles() : SettingsFiles{settingsPath, settingsPath}),
      named_(std::move(named)) {
    Form1 = this;
    FileListBox1 = Add<plat::FileListBox>(*this, 288, 8, 217, 241, L"*.txt;*.msg;*.sve");
    FilterComboBox1 = Add<plat::FilterComboBox>(*this, 288, 264, 217, 21);
    DirectoryListBox1 = Add<plat::DirectoryListBox>(*this, 8, 8, 249, 241);
    DriveComboBox1 = Add<plat::DriveComboBox>(*this, 8, 264, 249, 19);
    BitBtn1 = Add<plat::Button>(*this, L"Дублировать строки", 8, 296, 497, 25);

    FilterComboBox1->SetFilter(L"Message files (*.TXT,*.MSG;*.SVE)|*.txt;*.msg;*.sve|All files (*.*)|*.*");
    FilterComboBox1->FileList = FileListBox1;
    DriveComboBox1->OnChange = [this] { DriveComboBox1Change(); };
    DirectoryListBox1->OnChange = [this] { DirectoryListBox1Change(); };
    DirectoryListBox1->OnClick = [this] { DirectoryListBox1Click(); };
    // A directory on view that has gone: both lists go up to what is left of it.
    FileListBox1->OnDirectoryGone = [this](const std::wstring& parent) { DirectoryListBox1->SetDirectory(parent); };
    BitBtn1->OnClick = [this] { BitBtn1Click(); };

    // Access keys, as every Windows menu has them: Alt+Ф, Alt+Н, Alt+П.
    const int file = MainMenu1.AddTop(L"&Файл");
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
        if (msg == kRunNews) {
            RunNews();
            return true;
        }
        if (msg == kShowLeftOut) {
            if (!leftOut_.empty()) plat::ShowMessage(std::exchange(leftOut_, {}), Handle());
            return true;
        }
        if (msg == WM_DROPFILES) {
            const std::vector<std::wstring> names = plat::TakeDroppedFiles(reinterpret_cast<HDROP>(wp));
            // While a run goes on the window takes nothing; a drop that came all the same
            // is refused.
            if (job_)
                MessageBeep(MB_ICONWARNING);
            else
                OpenNamed(names);
            return true;
        }
        if (msg == WM_TIMER && wp == kProgressTimer) {
            KillTimer(Handle(), kProgressTimer);
            if (job_) ShowRunProgress();
            return true;
        }
        if (msg == WM_TIMER && wp == kNewsTimer) {
            RunNews();
            return true;
        }
        if (msg == WM_TIMER && wp == kFinishTimer) {
            if (!job_ || ending_)
                KillTimer(Handle(), kFinishTimer);  // left over from a run that has ended
            else if (!OwnsAnOpenBox()) {
                KillTimer(Handle(), kFinishTimer);
                FinishRun();
            }
            return true;
        }
        return false;
    };

    // Files dropped from Explorer open as the command line's do.
    DragAcceptFiles(Handle(), TRUE);

    progress_ = std::make_unique<TForm3>(*this);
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
}

void TForm1::FormClose() {
    // A run stops first, leaving the file in hand as it was; then the close as ever.
    StopRun();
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
    // A click that waited in the queue while a run went on starts nothing.
    if (job_) return;
    const FileListEntries entries(*FileListBox1);
    // Full paths: a repaint during the run makes the folder current again and again,
    // and nothing may depend on that.
    std::optional<RunSnapshot> run = PrepareRun(entries, FileListBox1->Directory(), [this](const std::wstring& q) {
        return plat::ConfirmDlg(q, Handle()) == plat::mrOk;
    });
    // The question's own loop handles messages too: a press that came meanwhile may
    // have started a run of its own.
    if (!run || job_) return;
    StartRun(std::move(*run));
}

void TForm1::StartRun(RunSnapshot run) {
    lastNews_ = {};
    progress_->Reset();
    const HWND self = Handle();
    const HWND focus = GetFocus();
    // A post that fails is made good by the news timer.
    auto wake = [self, hook = RunWake] {
        if (hook)
            hook(self);
        else
            PostMessageW(self, kRunNews, 0, 0);
    };
    job_ = std::make_unique<BatchJob>(std::move(run), std::move(wake), RunFillHook);
    ++runsStarted_;
    // The window takes no click, key or menu while the run goes on, and goes on
    // answering and painting, as the owner of a modal box does.
    focusBeforeRun_ = focus;
    EnableWindow(self, FALSE);
    DragAcceptFiles(self, FALSE);
    SetTimer(self, kProgressTimer, kProgressDelayMs, nullptr);
    SetTimer(self, kNewsTimer, kNewsTimerMs, nullptr);
}

bool TForm1::OwnsAnOpenBox() const {
    struct Search {
        HWND owner;
        bool found = false;
    } search{Handle()};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            wchar_t cls[16] = L"";
            GetClassNameW(hwnd, cls, 16);
            if (wcscmp(cls, L"#32770") == 0 && IsWindowVisible(hwnd) && GetWindow(hwnd, GW_OWNER) == s->owner)
                s->found = true;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void TForm1::DeselectDone(const std::vector<std::size_t>& done) {
    // By name, in the folder the run was of: the lists may have moved meanwhile (a
    // folder or a drive that went).
    const RunSnapshot& run = job_->Snapshot();
    if (done.empty() || !plat::SameFileName(FileListBox1->Directory(), run.folder)) return;
    std::vector<std::wstring> names;
    names.reserve(done.size());
    for (std::size_t k : done) names.push_back(run.entries[k]);
    FileListBox1->Deselect(names);
}

void TForm1::RunNews() {
    if (!job_ || ending_) return;
    lastNews_ = job_->Read();
    // What has been rewritten in place is done: no second press doubles it again.
    DeselectDone(lastNews_.rewritten);
    if (progress_->Visible()) ShowRunProgress();
    if (lastNews_.finished) {
        // An error box that came up meanwhile (a repaint's, say) keeps this window
        // disabled until it is answered: the run's end waits for that.
        if (OwnsAnOpenBox())
            SetTimer(Handle(), kFinishTimer, 100, nullptr);
        else
            FinishRun();
    }
}

void TForm1::ShowRunProgress() {
    const RunSnapshot& run = job_->Snapshot();
    const std::size_t k = std::min(lastNews_.current, run.names.size() - 1);
    progress_->ShowProgress(run.names[k], k + 1, run.names.size(), lastNews_.bytesDone, lastNews_.totalBytes);
    if (!progress_->Visible()) progress_->Show();
    taskbar_.Show(Handle(), lastNews_.bytesDone, lastNews_.totalBytes);
}

std::wstring TForm1::EndRun() {
    job_->Wait();
    // From here on the run's news and timers change nothing: a box of the put-away below
    // handles messages, and a news message still on its way would end the run again.
    ending_ = true;
    DeselectDone(job_->Read().rewritten);
    KillTimer(Handle(), kProgressTimer);
    KillTimer(Handle(), kFinishTimer);
    KillTimer(Handle(), kNewsTimer);
    taskbar_.Clear(Handle());
    // Whichever way the run ended, what it replaced goes to the Recycle Bin, while the
    // window still takes no input (the system may warn, owned by it).
    const std::wstring keptAt = PutAwayKept(job_->Kept(), Handle());
    EnableWindow(Handle(), TRUE);
    DragAcceptFiles(Handle(), TRUE);
    progress_->Hide();
    // Only while the user is still here: SetFocus would bring the window back from
    // wherever the user went meanwhile. Activated later, it gives the focus back itself.
    if (GetActiveWindow() == Handle() && focusBeforeRun_ && IsWindow(focusBeforeRun_)) ::SetFocus(focusBeforeRun_);
    ending_ = false;
    return keptAt;
}

void TForm1::FinishRun() {
    const std::wstring keptAt = EndRun();
    const std::exception_ptr error = job_->Error();
    job_.reset();
    // After the run's thread has ended, and owned by this window: what went wrong,
    // then where the old texts are when they could not go to the Recycle Bin.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            plat::ShowException(e, Handle());
        }
    }
    if (!keptAt.empty()) plat::ShowMessage(KeptMessage(keptAt), Handle());
}

void TForm1::StopRun() {
    if (!job_) return;
    job_->Cancel();
    const std::wstring keptAt = EndRun();
    job_.reset();
    if (!keptAt.empty()) plat::ShowMessage(KeptMessage(keptAt), Handle());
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

NamedFiles SortNamed(const std::vector<std::wstring>& names) {
    NamedFiles named;
    std::vector<std::wstring> folders;  // named folders, full
    std::vector<std::wstring> files;    // named files, full
    for (const std::wstring& name : names) {
        // A name ending in a dot (Linux tools and shares make them) is that very name:
        // the system would trim the dot, and name another file.
        const std::wstring full = plat::JoinExact(plat::ExtractFilePath(plat::FullPathName(name)),
                                                  plat::ExtractFileName(plat::Plain(name)));
        const std::wstring plain = plat::Plain(full);
        if (plat::FileExists(full))
            files.push_back(plain);
        else if (plat::DirectoryExists(full))
            folders.push_back(plat::FullDirectory(plain));
        else
            named.missing.push_back(name);
    }
    if (!files.empty())
        named.folder = plat::ParentOf(files.front());
    else if (!folders.empty())
        named.folder = folders.front();
    for (const std::wstring& file : files) {
        if (plat::SameFileName(plat::ParentOf(file), named.folder))
            named.files.push_back(plat::ExtractFileName(file));
        else
            named.elsewhere.push_back(file);
    }
    for (const std::wstring& folder : folders)
        if (!plat::SameFileName(folder, named.folder)) named.elsewhere.push_back(folder);
    return named;
}

std::wstring LeftOutText(const NamedFiles& named) {
    if (named.missing.empty() && named.elsewhere.empty()) return {};
    std::wstring text = named.folder.empty() ? L"Ничего из названного открыть нельзя."
                                             : L"Открыта папка " + named.folder + L". Не открыто:";
    // A long list is cut: the box stays on the screen.
    constexpr std::size_t kShown = 10;
    std::size_t shown = 0, all = named.missing.size() + named.elsewhere.size();
    const auto add = [&](const std::vector<std::wstring>& names, const wchar_t* why) {
        for (const std::wstring& n : names)
            if (shown++ < kShown) text += L"\n" + n + why;
    };
    add(named.missing, L" (нет такого файла или папки)");
    add(named.elsewhere, L" (в другой папке)");
    if (all > kShown) text += L"\n... и ещё " + std::to_wstring(all - kShown);
    return text;
}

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
