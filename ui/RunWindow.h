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

class RunWindow : public plat::Form {
public:
    explicit RunWindow(plat::Form& owner);

    plat::Label* fileLabel;        // the file in hand
    plat::Label* numberLabel;      // "файл 3 из 120"
    plat::ProgressBar* bar;        // by bytes, of the whole run
    plat::Button* cancelButton;    // "Отмена"

    // What the button, Esc and the close button ask for.
    std::function<void()> OnCancel;

    void ShowProgress(const std::wstring& file, std::size_t number, std::size_t count, std::uint64_t bytesDone,
                      std::uint64_t totalBytes);
    // Back to a fresh window for the next run: a doubling ("Дублирование строк") or a
    // refresh ("Обновление по новым оригиналам").
    void Reset(bool refresh = false);
    void CancelClick();
};

// "файл 3 из 120".
std::wstring FileNumberText(std::size_t number, std::size_t count);

}  // namespace vrnl
