#include "ui/Unit2.h"

#include "core/Options.h"
#include "settings/Settings.h"
#include "ui/Unit1.h"

namespace vrnl {

TForm2* Form2 = nullptr;

const wchar_t* const kExtensionTipTitle = L"Недопустимый знак";
const wchar_t* const kExtensionTipText = L"Расширение файла не может содержать управляющие знаки и знаки\n\\ / : * ? \" < > |";

TForm2::TForm2() : plat::Form(L"Varnel 1.0 - Параметры", 329, 322, plat::BorderStyle::Dialog) {
    Form2 = this;
    centreOn = Form1;
    Form1->OpenOptions = [this] {
        FillControls();
        Form1->Hide();
        Show();
    };
    Button1 = Add<plat::Button>(*this, L"OK", 8, 280, 145, 33);
    Button2 = Add<plat::Button>(*this, L"Отмена", 184, 280, 137, 33);
    CheckBox1 = Add<plat::CheckBox>(*this, L"Пропускать пустые строки", 16, 104, 169, 25, true);
    CheckBox2 = Add<plat::CheckBox>(*this, L"Пропускать строки, начинающиеся с \"#\"", 16, 136, 241, 25, true);
    RadioGroup1 = Add<plat::GroupBox>(*this, L"Запись", 8, 176, 313, 89);
    RadioButton1 = Add<plat::RadioButton>(*this, L"В исходный файл", 16, 200, 121, 17, true);
    RadioButton2 = Add<plat::RadioButton>(*this, L"В другой файл :          * .", 16, 232, 161, 17);
    Edit1 = Add<plat::Edit>(*this, L"vnl", 160, 232, 25, 21, 3);
    Edit1->SetEnabled(false);
    // What cannot stand in a file name never gets into the extension.
    Edit1->RefuseCharacters([](wchar_t c) { return !IsValidExtension(std::wstring_view(&c, 1)); },
                            kExtensionTipTitle, kExtensionTipText);
    GroupBox1 = Add<plat::GroupBox>(*this, L"Дублирование строк", 8, 88, 313, 81);
    GroupBox2 = Add<plat::GroupBox>(*this, L"Общие", 8, 0, 313, 81);
    CheckBox3 = Add<plat::CheckBox>(*GroupBox2, L"Запоминать последнюю открытую директорию", 8, 48, 297, 17, true);
    CheckBox4 = Add<plat::CheckBox>(*GroupBox2, L"Запрос на подтверждение", 8, 16, 169, 17, true);

    RadioButton1->OnClick = [this] { RadioButton1Click(); };
    RadioButton2->OnClick = [this] { RadioButton2Click(); };
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    OnClose = [this] { FormClose(); };
}

void TForm2::FillControls() {
    CheckBox3->SetChecked(IsOn(Options.RememberDir));
    CheckBox1->SetChecked(IsOn(Options.SkipEmpty));
    CheckBox2->SetChecked(IsOn(Options.SkipHashed));
    if (IsOn(Options.ToSource)) {
        RadioButton1->SetChecked(true);
        Edit1->SetEnabled(false);
    } else {
        RadioButton2->SetChecked(true);
        Edit1->SetEnabled(true);
    }
    CheckBox4->SetChecked(IsOn(Options.ConfirmRun));
    Edit1->SetText(Options.OutExt.str());
}

void TForm2::RadioButton1Click() { Edit1->SetEnabled(false); }
void TForm2::RadioButton2Click() { Edit1->SetEnabled(true); }

void TForm2::Button1Click() {
    // What typing and pasting refuse may still come in through an input method: it is
    // refused here too, so that no bad extension is stored.
    if (!IsValidExtension(Edit1->Text())) {
        Edit1->SetFocus();
        Edit1->ShowRefusal();
        return;
    }
    TOptions edited = Options;
    edited.RememberDir = ToFlag(CheckBox3->Checked());
    edited.SkipEmpty = ToFlag(CheckBox1->Checked());
    edited.SkipHashed = ToFlag(CheckBox2->Checked());
    edited.ToSource = ToFlag(RadioButton1->Checked());
    edited.ConfirmRun = ToFlag(CheckBox4->Checked());
    edited.OutExt = Edit1->Text();
    // The edits become the options only once they are saved. A failure leaves the
    // dialog open with them, the main window hidden and the options as they were, so
    // that Cancel then forgets them.
    SaveSettingsChecked(Form1->SettingsFile(), Form1->DirectoryListBox1->Directory(), std::move(edited));
    Hide();
    Form1->Show();
}

void TForm2::Button2Click() { RevertOptions(); }
void TForm2::FormClose() { RevertOptions(); }

void TForm2::RevertOptions() {
    FillControls();
    Hide();
    Form1->Show();
}

}  // namespace vrnl
