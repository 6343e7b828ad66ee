#pragma once
// The application object: title, forms, the message loop and the end.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win/Form.h"
#include "platform/win/Ui.h"

namespace plat {

class TApplication {
public:
    // Registers the window classes.
    void Initialize();

    // The caption of the error box and of the simple message box.
    std::wstring& Title = UiTitle();

    // Makes a form, finishes its creation and keeps it for the life of the process;
    // the first one made is the main form, shown by Run, whose end ends the loop.
    template <typename T, typename... Args>
    T* CreateForm(Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = form.get();
        forms_.push_back(std::move(form));
        if (!mainForm_) {
            mainForm_ = raw;
            raw->MakeMain([this] { Terminate(); });
        }
        raw->FinishCreate();
        return raw;
    }

    // Shows the main form and runs the message loop until Terminate; then every form is
    // destroyed, as at the end of the process.
    void Run();
    // Ends the message loop once the handler that called it has returned.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Lets Tab, Shift+Tab and the arrow keys move between a form's controls.
    bool PreTranslate(MSG& msg);

    // Destroys every form (their windows go first), while everything they use is still
    // there; the application can then make forms again.
    void DestroyForms();

private:
    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
};

extern TApplication Application;

}  // namespace plat
