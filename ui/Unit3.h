#pragma once
// The window of a long run: which file is in hand, how far the run has got, and a
// button to stop it. Owned by the main window; shown only once a run has lasted a
// moment.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/Button.h"
#include "platform/win/Form.h"
#include "platform/win/Label.h"
#include "platform/win/ProgressBar.h"

namespace vrnl {

class TForm3 : public plat::Form {
public:
    explicit TForm3(plat::Form& owner);

    plat::Label* Label1;              // the file in hand
    plat::Label* Label2;              // "файл 3 из 120"
    plat::ProgressBar* ProgressBar1;  // by bytes, of the whole run
    plat::Button* Button1;            // "Отмена"

    // What the button, Esc and the close button ask for.
    std::function<void()> OnCancel;

    void ShowProgress(const std::wstring& file, std::size_t number, std::size_t count, std::uint64_t bytesDone,
                      std::uint64_t totalBytes);
    // Back to a fresh window for the next run: a doubling ("Дублирование строк") or a
    // refresh ("Обновление по новым оригиналам").
    void Reset(bool refresh = false);
    void Button1Click();
    void FormClose();
};

// The window of the run that goes on; made by the main window.
extern TForm3* Form3;

// "файл 3 из 120".
std::wstring FileNumberText(std::size_t number, std::size_t count);

}  // namespace vrnl
