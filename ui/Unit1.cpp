#include "ui/Unit1.h"

#include <windows.h>

#include "core/BatchRun.h"
#include "core/Options.h"
#include "platform/win/Application.h"
#include "platform/win/Dialogs.h"
#include "platform/io/FileUtil.h"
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
    void Deselect(int index) override { list_.SetSelected(index, false); }

private:
    plat::FileListBox& list_;
};

// The hourglass while a run goes on; the window takes no input meanwhile.
class WaitCursor {
public:
    WaitCursor() : old_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(old_); }

private:
    HCURSOR old_;
};

}  // namespace

TForm1::TForm1(std::wstring settingsPath)
    : plat::Form(L"Varnel 1.0", 513, 330, plat::BorderStyle::Single),
      settingsPath_(settingsPath.empty() ? SettingsPath() : std::move(settingsPath)) {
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
}

void TForm1::FormCreate() {
    if (LoadSettings(settingsPath_)) RestoreLastDir();
}

void TForm1::FormClose() { SaveSettings(settingsPath_, DirectoryListBox1->Directory()); }

void TForm1::FormPaint() { FileListBox1->Update(); }

void TForm1::Quit1Click() {
    SaveSettings(settingsPath_, DirectoryListBox1->Directory());
    plat::Application.Terminate();
}

void TForm1::Options2Click() {
    if (OpenOptions) OpenOptions();
}

void TForm1::AboutItemClick() { plat::ShowMessage(kAboutText); }

void TForm1::BitBtn1Click() {
    WaitCursor wait;
    FileListEntries entries(*FileListBox1);
    RunBatch(entries,
             [](const std::wstring& question) { return plat::ConfirmDlg(question) == plat::mrOk; });
}

void TForm1::DriveComboBox1Change() {
    FileListBox1->SetDrive(DriveComboBox1->Drive());
    DirectoryListBox1->SetDrive(DriveComboBox1->Drive());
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

void TForm1::RestoreLastDir() {
    if (!IsOn(Options.RememberDir)) return;
    if (plat::DirectoryExists(Options.LastDir)) DirectoryListBox1->SetDirectory(Options.LastDir);
    // Without a LastDir there is no drive to go to.
    if (!Options.LastDir.empty()) DriveComboBox1->SetDrive(Options.LastDir[0]);
}

}  // namespace vrnl
