#pragma once
// The modal boxes: the confirmation dialog and the simple message box. Both are real
// dialog windows (class "#32770"), centred on the screen, in the form font.

#include <string>

namespace plat {

enum ModalResult { mrOk = 1, mrCancel = 2 };

// Caption "Confirm", the question-mark icon, buttons "OK" (the default) and "Cancel"
// in these English words on any system. Esc and the close button answer Cancel.
ModalResult ConfirmDlg(const std::wstring& text);

// Caption the application title, no icon, one "OK" that Enter and Esc both press; the
// text wrapped at half the screen's width.
void ShowMessage(const std::wstring& text);

}  // namespace plat
