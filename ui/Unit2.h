#pragma once
// The options dialog. While it is open the main window is hidden: the two take turns.

#include "platform/win/Button.h"
#include "platform/win/CheckBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Form.h"
#include "platform/win/GroupBox.h"
#include "platform/win/MainMenu.h"
#include "platform/win/RadioButton.h"

namespace vrnl {

class TForm2 : public plat::Form {
public:
    TForm2();

    plat::Button* Button1;
    plat::Button* Button2;
    plat::CheckBox* CheckBox1;
    plat::CheckBox* CheckBox2;
    plat::GroupBox* RadioGroup1;
    plat::RadioButton* RadioButton1;
    plat::RadioButton* RadioButton2;
    plat::Edit* Edit1;
    plat::GroupBox* GroupBox1;
    plat::GroupBox* GroupBox2;
    plat::CheckBox* CheckBox3;
    plat::CheckBox* CheckBox4;

    // The controls from Options.
    void FillControls();
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click();
    void Button2Click();
    void FormClose();
    void RevertOptions();
};

// The balloon tip of the extension box when it refuses a character.
extern const wchar_t* const kExtensionTipTitle;
extern const wchar_t* const kExtensionTipText;

extern TForm2* Form2;

}  // namespace vrnl
