#include "ui/RunWindow.h"

namespace vrnl {

std::wstring FileNumberText(std::size_t number, std::size_t count) {
    return L"файл " + std::to_wstring(number) + L" из " + std::to_wstring(count);
}

RunWindow::RunWindow(plat::Form& owner) : plat::Form(L"Дублирование строк", 360, 112, plat::BorderStyle::Dialog, &owner) {
    centreOn = &owner;
    fileLabel = Add<plat::Label>(*this, L"", 12, 12, 336, 15);
    numberLabel = Add<plat::Label>(*this, L"", 12, 32, 336, 15);
    bar = Add<plat::ProgressBar>(*this, 12, 52, 336, 18);
    cancelButton = Add<plat::Button>(*this, L"Отмена", 136, 80, 88, 25);
    cancelButton->OnClick = [this] { CancelClick(); };
    OnEscape = [this] { CancelClick(); };
    // Closing the window only asks the run to stop, and the window goes when the run has:
    // hidden now, while the main window is still disabled, it would send the activation to
    // another program.
    OnMessage = [this](UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_CLOSE) return false;
        CancelClick();
        result = 0;
        return true;
    };
}

void RunWindow::ShowProgress(const std::wstring& file, std::size_t number, std::size_t count, std::uint64_t bytesDone,
                          std::uint64_t totalBytes) {
    if (fileLabel->Text() != file) fileLabel->SetText(file);
    const std::wstring numberText = FileNumberText(number, count);
    if (numberLabel->Text() != numberText) numberLabel->SetText(numberText);
    // Weighted by bytes: one large file moves the bar as evenly as many small ones.
    const int position =
        totalBytes == 0 ? 0
                        : static_cast<int>(static_cast<double>(bytesDone) / static_cast<double>(totalBytes) *
                                           plat::ProgressBar::Range());
    bar->SetPosition(position);
}

void RunWindow::Reset(bool refresh) {
    SetWindowTextW(Handle(), refresh ? L"Обновление по новым оригиналам" : L"Дублирование строк");
    fileLabel->SetText(L"");
    numberLabel->SetText(L"");
    bar->SetPosition(0);
    cancelButton->SetEnabled(true);
}

void RunWindow::CancelClick() {
    cancelButton->SetEnabled(false);
    if (OnCancel) OnCancel();
}

}  // namespace vrnl
