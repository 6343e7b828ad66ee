#pragma once
// What every window test uses: the application set up once, waiting with a deadline
// while messages are handled, and a watcher that reads and answers the next modal
// box (confirmation, message or error box) from inside its modal loop.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/TestFolder.h"

namespace test {

// A fresh folder, made current, and the application initialised with its title.
class UiTest : public FolderTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Handles the messages that are waiting.
void Pump();
// Handles messages until `done` is true or `timeoutMs` has passed; returns `done()`.
inline ::testing::AssertionResult WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    return WaitFor(done, timeoutMs, Pump);
}

std::wstring WindowText(HWND hwnd);

// What a person sees of a modal box.
struct BoxSeen {
    bool shown = false;
    std::wstring caption;
    std::vector<std::wstring> texts;    // static texts, in order
    std::vector<std::wstring> buttons;  // button captions, in order
    std::vector<SIZE> buttonSizes;      // in pixels, in the same order
    LONG textFontHeight = 0;            // of the static text's font
    std::wstring textFontFace;
    bool hasIcon = false;
    int defaultId = 0;
    RECT frame{};
    HWND owner = nullptr;
    bool ownerEnabled = true;  // while the box is shown
};

enum class Answer { Enter, Escape, CloseButton, ClickFirst, ClickSecond };

// Watches for the next dialog box of this thread, remembers what it shows, then
// answers it. Boxes that come after the first are answered with Enter and counted.
class BoxWatcher {
public:
    explicit BoxWatcher(Answer answer);
    ~BoxWatcher();
    BoxSeen seen;
    int boxes = 0;
    // Called as the first box is seen, before it is answered: what the test wants to
    // know of that moment.
    std::function<void()> onFirst;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void Check();
    Answer answer_;
    UINT_PTR timer_;
    std::vector<HWND> answered_;
};

// The dialog boxes (class "#32770") of this thread that are visible.
std::vector<HWND> VisibleBoxes();

// Presses a key in a control as a person would, through the window's dialog keys.
void PressKey(HWND control, WPARAM key);

}  // namespace test
