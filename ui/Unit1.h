#pragma once
// The main window: the file browser, the run button and the menu.

#include <functional>
#include <memory>
#include <string>

#include "platform/win/DirectoryListBox.h"
#include "platform/win/DriveComboBox.h"
#include "platform/win/FileListBox.h"
#include "platform/win/FileMask.h"
#include "platform/win/FilterComboBox.h"
#include "platform/win/Button.h"
#include "platform/win/CheckBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Form.h"
#include "platform/win/GroupBox.h"
#include "platform/win/MainMenu.h"
#include "platform/win/RadioButton.h"

namespace vrnl {

class TForm1 : public plat::Form {
public:
    // `settingsPath` is "vrnl.dat" beside the program unless a caller says otherwise.
    explicit TForm1(std::wstring settingsPath = {});

    plat::FileListBox* FileListBox1;
    plat::FilterComboBox* FilterComboBox1;
    plat::DirectoryListBox* DirectoryListBox1;
    plat::DriveComboBox* DriveComboBox1;
    plat::Button* BitBtn1;
    plat::MainMenu MainMenu1;

    const std::wstring& SettingsFile() const { return settingsPath_; }
    // What "Опции..." runs: the options dialog sets it when it is made, so that this
    // window needs nothing of the dialog.
    std::function<void()> OpenOptions;

    void FormCreate();
    void FormClose();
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

private:
    std::wstring settingsPath_;
};

// The text of the About box.
extern const wchar_t* const kAboutText;

extern TForm1* Form1;

}  // namespace vrnl
