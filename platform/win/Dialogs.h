#pragma once
// The modal boxes: the confirmation dialog and the simple message box. Both are real
// dialog windows (class "#32770"), centred on the screen, in the form font.

#include <windows.h>

#include <string>

namespace plat {

enum ModalResult { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Caption "Confirm", the question-mark icon, buttons "OK" (the default) and "Cancel"
// in these English words on any system. Esc and the close button answer Cancel.
// `owner`, the window that asks, is disabled while the box is shown.
ModalResult ConfirmDlg(const std::wstring& text, HWND owner);

// Caption the application title, no icon, one "OK" that Enter and Esc both press; the
// text wrapped at half the screen's width.
void ShowMessage(const std::wstring& text, HWND owner);

// A question of the program's own: caption the application title, the warning icon,
// buttons "Да", "Нет" (the default) and "Отмена"; Esc and the close button answer
// Отмена.
ModalResult AskYesNoCancel(const std::wstring& text, HWND owner);

// The system's folder picker, owned by `owner`, titled `title`, opening at `start`
// (when it is a folder): the full path of the folder chosen, or "" when the user
// cancels.
std::wstring PickFolder(HWND owner, const std::wstring& title, const std::wstring& start);

}  // namespace plat
