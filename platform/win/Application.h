#pragma once
// The application object: title, forms, the message loop, the end, and the error box
// that reports every exception leaving an event handler.

#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Form;

class TApplication {
public:
    // Registers the window classes and makes the form font.
    void Initialize();

    // The caption of the error box and of the simple message box.
    std::wstring Title;

    // Makes a form and keeps it for the life of the process; the first one made is
    // the main form, shown by Run.
    template <typename T, typename... Args>
    T* CreateForm(Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = form.get();
        forms_.push_back(std::move(form));
        if (!mainForm_) mainForm_ = raw;
        return raw;
    }
    Form* MainForm() const { return mainForm_; }

    // Shows the main form and runs the message loop until Terminate.
    void Run();
    // Ends the message loop once the handler that called it has returned.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles the messages that are waiting, then returns.
    void ProcessMessages();

    std::wstring ExeName() const;

    // The error box: caption Title, error icon, one OK button.
    void ShowException(const std::exception& e);
    // Called at every window-procedure boundary for what escaped a handler.
    void HandleException(std::exception_ptr e);

    // "MS Sans Serif", height -11, with Cyrillic glyphs whatever the system locale.
    HFONT Font() const { return font_; }

    // Lets Tab, Shift+Tab and the arrow keys move between a form's controls.
    bool PreTranslate(MSG& msg);

    // Destroys every form (their windows go first), as at the end of the process.
    void DestroyForms();

private:
    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    HFONT font_ = nullptr;  // owned, lives as long as the process
    bool terminated_ = false;
};

extern TApplication Application;

// The text the error box shows: the message, with a full stop added when the message
// is not empty and its last character comes after "." in character order.
std::wstring ErrorBoxText(const std::wstring& message);

// The message of any exception as a wide text.
std::wstring ExceptionMessage(const std::exception& e);

}  // namespace plat
