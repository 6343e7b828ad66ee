#include "ui/Unit3.h"

namespace vrnl {

TForm3* Form3 = nullptr;

std::wstring FileNumberText(std::size_t number, std::size_t count) {
    return L"файл " + std::to_wstring(number) + L" из " + std::to_wstring(count);
}

TForm3::TForm3(plat::Form& owner) : plat::Form(L"Дублирование строк", 360, 112, plat::BorderStyle::Dialog, &owner) {
    Form3 = this;
    centreOn = &owner;
    Label1 = Add<plat::Label>(*this, L"", 12, 12, 336, 15);
    Label2 = Add<plat::Label>(*this, L"", 12, 32, 336, 15);
    ProgressBar1 = Add<plat::ProgressBar>(*this, 12, 52, 336, 18);
    Button1 = Add<plat::Button>(*this, L"Отмена", 136, 80, 88, 25);
    Button1->OnClick = [this] { Button1Click(); };
    OnEscape = [this] { Button1Click(); };
    // Closing the window only asks the run to stop: hidden now, while the main window is
    // still disabled, it would send the activation to another program.
    OnMessage = [this](UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_CLOSE) return false;
        FormClose();
        result = 0;
        return true;
    };
}

void TForm3::ShowProgress(const std::wstring& file, std::size_t number, std::size_t count, std::uint64_t bytesDone,
                          std::uint64_t totalBytes) {
    if (Label1->Text() != file) Label1->SetText(file);
    const std::wstring numberText = FileNumberText(number, count);
    if (Label2->Text() != numberText) Label2->SetText(numberText);
    // Weighted by bytes: one large file moves the bar as evenly as many small ones.
    const int position =
        totalBytes == 0 ? 0
                        : static_cast<int>(static_cast<double>(bytesDone) / static_cast<double>(totalBytes) *
                                           plat::ProgressBar::Range());
    ProgressBar1->SetPosition(position);
}

void TForm3::Reset(bool refresh) {
    SetWindowTextW(Handle(), refresh ? L"Обновление по новым оригиналам" : L"Дублирование строк");
    Label1->SetText(L"");
    Label2->SetText(L"");
    ProgressBar1->SetPosition(0);
    Button1->SetEnabled(true);
}

void TForm3::Button1Click() {
    Button1->SetEnabled(false);
    if (OnCancel) OnCancel();
}

// Closing the window is asking the run to stop; the window goes when the run has.
void TForm3::FormClose() { Button1Click(); }

}  // namespace vrnl
