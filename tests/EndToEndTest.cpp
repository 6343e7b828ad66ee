// Varnel as a person uses it: the real program in a process of its own, driven from
// this one through its windows.

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/io/FileUtil.h"
#include "tests/TestFolder.h"
#include "tests/TestProcess.h"
#include "tests/Trash.h"
#include "platform/io/Names.h"

namespace {

const std::string kText = "a\r\n\r\n#b\r\n";
const std::string kDoubled = "#a\r\na\r\n\r\n#b\r\n";

constexpr int kPatienceMs = 20000;

::testing::AssertionResult WaitFor(const std::function<bool()>& done, int timeoutMs = kPatienceMs) {
    return test::WaitFor(done, timeoutMs);
}
::testing::AssertionResult WaitForBytes(const std::wstring& name, const std::string& expected) {
    return test::WaitForBytes(name, expected, kPatienceMs);
}

std::wstring Text(HWND hwnd) {
    wchar_t buf[512] = L"";
    SendMessageW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf));
    return buf;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t cls[64] = L"";
    GetClassNameW(hwnd, cls, 64);
    return cls;
}

// The first visible top-level window of process `pid` that `match` accepts, or null.
HWND TopWindowWhere(DWORD pid, const std::function<bool(HWND)>& match) {
    struct Search {
        DWORD pid;
        const std::function<bool(HWND)>* match;
        HWND found = nullptr;
    } s{pid, &match};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s->pid && IsWindowVisible(hwnd) && (*s->match)(hwnd)) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND TopWindow(DWORD pid, const std::wstring& caption) {
    return TopWindowWhere(pid, [&](HWND h) { return Text(h) == caption; });
}
HWND TopWindowOfClass(DWORD pid, const std::wstring& cls) {
    return TopWindowWhere(pid, [&](HWND h) { return ClassOf(h) == cls; });
}

// The first child of `parent` that `match` accepts.
HWND Child(HWND parent, const std::function<bool(HWND)>& match) {
    struct Search {
        const std::function<bool(HWND)>* match;
        HWND found = nullptr;
    } s{&match};
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM lp) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if ((*s->match)(hwnd)) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND ChildWithText(HWND parent, const std::wstring& text) {
    return Child(parent, [&](HWND h) { return Text(h) == text; });
}

// A message sent from a thread of its own, so that this one can watch what its handling
// does meanwhile (a box it asks, a menu loop it runs) and see when it has returned.
class SentMessage {
public:
    SentMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, int timeoutMs)
        : thread_([=, this] {
              DWORD_PTR ignored;
              SendMessageTimeoutW(hwnd, message, wp, lp, SMTO_NORMAL, static_cast<UINT>(timeoutMs), &ignored);
              returned_ = true;
          }) {}
    ~SentMessage() { thread_.join(); }
    SentMessage(const SentMessage&) = delete;
    SentMessage& operator=(const SentMessage&) = delete;
    bool Returned() const { return returned_; }

private:
    std::atomic<bool> returned_{false};  // before the thread, which sets it
    std::thread thread_;
};

class Varnel {
public:
    // `arguments` go on its command line as they stand (quoted where they must be).
    Varnel(const std::wstring& exe, const std::wstring& folder, const std::wstring& arguments = {}) {
        std::wstring cmd = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        pi_ = test::StartProcess(exe, cmd, folder.c_str(), test::Narrow(exe));
        WaitForInputIdle(pi_.hProcess, 20000);
        // The main window, not a box of the same caption that may come with it.
        WaitFor([&] {
            main = TopWindowWhere(pi_.dwProcessId, [](HWND h) { return Text(h) == L"Varnel 1.0" && ClassOf(h) != L"#32770"; });
            return main != nullptr;
        });
    }
    ~Varnel() {
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(pi_.hProcess, 1);
            WaitForSingleObject(pi_.hProcess, 20000);
        }
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
    DWORD Pid() const { return pi_.dwProcessId; }
    // Ends the program at once, as the task manager does.
    bool Kill() { return TerminateProcess(pi_.hProcess, 1) && Ended(); }
    bool Ended(int timeoutMs = 20000) { return WaitForSingleObject(pi_.hProcess, timeoutMs) == WAIT_OBJECT_0; }

    HWND FileList() {
        return Child(
            main, [](HWND h) { return ClassOf(h) == L"ListBox" && (GetWindowLongW(h, GWL_STYLE) & LBS_EXTENDEDSEL); });
    }
    void Select(const std::vector<std::wstring>& names) {
        HWND list = FileList();
        const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t item[MAX_PATH] = L"";
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
            for (const auto& name : names)
                if (name == item) SendMessageW(list, LB_SETSEL, TRUE, i);
        }
    }
    // Chooses a menu command with the menu's keys: the menu bar as F10 opens it, Right
    // to the wanted menu, Enter opens it, Down to the item, Enter.
    //
    // F10's SC_KEYMENU is sent from a thread of its own, and the menu loop runs inside
    // that send: its return says that the loop is over, however short it was. A loop can
    // end as soon as it has begun: Wine's X11 driver may hand the program the focus
    // changes of a box only after the box has gone, and the loss of the focus among them
    // ends the loop (seen on a busy machine after a question box, once in some hundreds
    // of runs). Such a start is made again once the window takes a command.
    //
    // The keys go only to a running menu loop, which reads every key of its thread and
    // loses none. They are posted to the thread, not to a window: a key that the loop did
    // not read (it ended first) then goes to no window, where one posted to the main
    // window would reach its focused button. A start after such keys is posted instead
    // of sent, so that it comes after them in the queue and they never reach its loop.
    // Right and Down only move a highlight that another process cannot read; the Enter
    // after them comes from the same queue, so what that Enter does shows that they were
    // handled. The last Enter is not made again: the command it chooses may take its
    // time, and the caller waits for what it does.
    ::testing::AssertionResult MenuCommand(int top, int item) {
        const DWORD thread = GetWindowThreadProcessId(main, nullptr);
        const auto post = [thread](WORD key) {
            PostThreadMessageW(thread, WM_KEYDOWN, key, 1);
            PostThreadMessageW(thread, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
        };
        const auto inMenu = [this] { return (GuiThread().flags & GUI_INMENUMODE) != 0; };
        const auto popupOpen = [this] { return TopWindowOfClass(Pid(), L"#32768") != nullptr; };
        const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
        const auto left = [deadline] { return static_cast<int>(deadline - std::min(deadline, GetTickCount64())); };
        std::string earlier;  // how the starts before this one came to nothing
        const auto step = [&](const std::function<bool()>& done, const std::string& what) {
            const auto check = [&](std::string& seen) {
                seen = GuiState();
                return done();
            };
            auto r = test::WaitFor(check, left());
            if (!r) r << " (" << what << earlier << ")";
            return r;
        };
        bool keysLeft = false;
        for (int start = 1;; ++start) {
            // What a command needs: a window that takes input (a run's end handled), that
            // is the active one of its thread, with no box of the program left.
            if (auto r = step([this] { return TakesACommand(); }, "the window ready for a menu command"); !r) return r;
            std::optional<SentMessage> sent;
            if (keysLeft)
                PostMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, 0);
            else
                sent.emplace(main, WM_SYSCOMMAND, SC_KEYMENU, 0, left());
            // A posted start's loop is over once its menu mode has been seen and has gone.
            bool began = false;
            const auto over = [&] {
                const bool now = inMenu();
                began = began || now;
                return sent ? sent->Returned() : began && !now;
            };
            const std::string of = "start " + std::to_string(start) + (sent ? ", sent" : ", posted");
            if (auto r = step([&] { return over() || inMenu(); }, "the menu bar, as F10 opens it, " + of); !r) return r;
            const std::string menu = "menu " + std::to_string(top);
            std::string why = "its menu loop ended before it was seen";
            if (!over()) {
                keysLeft = true;
                for (int i = 0; i < top; ++i) post(VK_RIGHT);
                post(VK_RETURN);
                if (auto r = step([&] { return over() || popupOpen(); }, "Enter opens " + menu + ", " + of); !r)
                    return r;
                // Its Enter, the last of them, was read.
                if (popupOpen()) keysLeft = false;
                why = keysLeft ? "its menu loop ended before " + menu + " opened"
                               : "its menu loop ended with " + menu + " open";
            }
            if (!over()) {
                for (int i = 0; i < item; ++i) post(VK_DOWN);
                post(VK_RETURN);
                return step([&] { return over() && !popupOpen(); }, "Enter chooses the item, " + of);
            }
            earlier += "; " + of + ": " + why + ", then " + GuiState();
            std::printf("MenuCommand(%d, %d): %s: %s; starting again\n", top, item, of.c_str(), why.c_str());
        }
    }
    // The program's window thread as GetGUIThreadInfo shows it (cbSize 0: it could not).
    GUITHREADINFO GuiThread() const {
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &gui)) gui.cbSize = 0;
        return gui;
    }
    bool TakesACommand() {
        return IsWindowEnabled(main) && GuiThread().hwndActive == main && !TopWindowOfClass(Pid(), L"#32770");
    }
    // For a failure's message: the thread's menu mode, its active, focus and capture
    // windows and its menu's owner, whether a box of the program is up, whether the main
    // window takes input, and which window is in the foreground.
    std::string GuiState() {
        const GUITHREADINFO gui = GuiThread();
        if (!gui.cbSize) return "GetGUIThreadInfo failed";
        const auto name = [this](HWND h) {
            if (!h) return std::string("none");
            char text[96];
            std::snprintf(text, sizeof text, "%p (%s%s)", static_cast<void*>(h), test::Narrow(ClassOf(h)).c_str(),
                          h == main ? ", main" : "");
            return std::string(text);
        };
        char flags[16];
        std::snprintf(flags, sizeof flags, "0x%lx", gui.flags);
        return std::string("flags ") + flags + ", active " + name(gui.hwndActive) + ", focus " + name(gui.hwndFocus) +
               ", capture " + name(gui.hwndCapture) + ", menu owner " + name(gui.hwndMenuOwner) + ", active is main " +
               (gui.hwndActive == main ? "yes" : "no") + ", box " + name(TopWindowOfClass(Pid(), L"#32770")) +
               ", main enabled " + (IsWindowEnabled(main) ? "yes" : "no") + ", foreground " +
               name(GetForegroundWindow());
    }
    // Types until `done` holds: a key typed can be lost on a busy machine (it goes
    // wherever the focus is at that moment), so each try waits a while for its effect,
    // and then types again. Only for keys whose repetition does no harm beyond what
    // `done` checks (Tab through a cycle of controls, the release of a key that is up).
    ::testing::AssertionResult TypeUntil(const std::function<void()>& type, const std::function<bool()>& done,
                                         const char* what) {
        const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
        std::string lastTry;
        while (GetTickCount64() < deadline) {
            if (done()) return ::testing::AssertionSuccess();
            type();
            auto r = test::WaitFor(done, 2000);
            if (r) return r;
            lastTry = r.message();
        }
        return ::testing::AssertionFailure() << what << ": not reached within " << kPatienceMs
                                             << " ms of typing (last try: " << lastTry << ")";
    }
    ::testing::AssertionResult TypeUntil(WORD key, const std::function<bool()>& done, const char* what) {
        return TypeUntil([key] { Key(key); }, done, what);
    }
    // Presses the button and tells whether its click returned without a question: the
    // press is sent from a thread of its own, and this one waits until either the send
    // has returned or a "Confirm" box of the program has appeared, whichever comes.
    // A question is then answered with Cancel, so that nothing is done.
    bool PressReturnsWithoutAQuestion(HWND button) {
        const SentMessage press(button, BM_CLICK, 0, 0, 10 * kPatienceMs);
        HWND box = nullptr;
        // One of the two comes, as the question is asked inside the click: a wait that
        // runs out proves neither.
        EXPECT_TRUE(WaitFor([&] { return press.Returned() || (box = TopWindow(Pid(), L"Confirm")) != nullptr; }))
            << "the click neither returned nor asked";
        if (box && !press.Returned()) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return box == nullptr;
    }

    // A dialog box (class "#32770") of the program with this caption, once it is there.
    HWND Box(const std::wstring& caption) {
        HWND box = nullptr;
        WaitFor([&] {
            box = TopWindowOfClass(Pid(), L"#32770");
            return box && Text(box) == caption;
        });
        return box && Text(box) == caption ? box : nullptr;
    }
    // The window that has the keyboard focus in the program.
    HWND Focus() const { return GuiThread().hwndFocus; }
    std::vector<std::wstring> SelectedNames() {
        HWND list = FileList();
        std::vector<std::wstring> names;
        const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            if (SendMessageW(list, LB_GETSEL, i, 0) <= 0) continue;
            wchar_t item[MAX_PATH] = L"";
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
            names.push_back(item);
        }
        return names;
    }
    bool SelectedInList(const std::wstring& name) {
        const std::vector<std::wstring> selected = SelectedNames();
        return std::find(selected.begin(), selected.end(), name) != selected.end();
    }
    // Key presses as the keyboard makes them: down, or up, or both.
    static void KeyDown(WORD key) { Keys(key, true, false); }
    static void KeyUp(WORD key) { Keys(key, false, true); }
    static void Key(WORD key) { Keys(key, true, true); }

    HWND main = nullptr;

private:
    static void Keys(WORD key, bool down, bool up) {
        INPUT in[2]{};
        int n = 0;
        if (down) in[n++].ki.wVk = key;
        if (up) {
            in[n].ki.wVk = key;
            in[n++].ki.dwFlags = KEYEVENTF_KEYUP;
        }
        for (int i = 0; i < n; ++i) in[i].type = INPUT_KEYBOARD;
        SendInput(static_cast<UINT>(n), in, sizeof(INPUT));
    }

    PROCESS_INFORMATION pi_{};
};

class EndToEndTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        const char* built = std::getenv("VRNL_EXE");
        ASSERT_NE(built, nullptr) << "VRNL_EXE names the program to test";
        program = Dir() + L"program\\";
        data = Dir() + L"data\\";
        CreateDirectoryW(program.c_str(), nullptr);
        CreateDirectoryW(data.c_str(), nullptr);
        // A copy of its own, so that its settings file is this test's.
        exe = program + L"vrnl.exe";
        ASSERT_TRUE(CopyFileW(std::wstring(built, built + strlen(built)).c_str(), exe.c_str(), FALSE));
        for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.msg"}) test::WriteBytes(data + n, kText);
    }
    // Answers the "Confirm" box of `app` with OK, after checking its question.
    void ConfirmWithOk(Varnel& app, const std::wstring& question) {
        HWND box = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (box = TopWindow(app.Pid(), L"Confirm")) != nullptr; }));
        EXPECT_EQ(ClassOf(box), L"#32770");
        EXPECT_NE(ChildWithText(box, question), nullptr) << "the question";
        EXPECT_NE(ChildWithText(box, L"Cancel"), nullptr);
        HWND ok = ChildWithText(box, L"OK");
        ASSERT_NE(ok, nullptr);
        PostMessageW(ok, BM_CLICK, 0, 0);
    }
    // The program's settings file before it starts: flags 1-5, the extension, the folder.
    void Settings(const std::string& flags, const std::string& ext = "vnl") {
        test::WriteBytes(program + L"vrnl.dat", flags + ext + "\r\n" + test::Narrow(data.substr(0, data.size() - 1)) +
                                                    "\r\n");
    }
    HWND RunButton(Varnel& app) { return ChildWithText(app.main, L"Дублировать строки"); }
    // `count` files in the data folder, named by `format` (printf, with their number),
    // each holding `text` of its number.
    std::vector<std::wstring> ManyFiles(const wchar_t* format, int count, const std::function<std::string(int)>& text) {
        std::vector<std::wstring> names;
        for (int i = 0; i < count; ++i) {
            wchar_t name[32];
            std::swprintf(name, 32, format, i);
            names.push_back(name);
            test::WriteBytes(data + name, text(i));
        }
        return names;
    }
    std::wstring program, data, exe;
};

TEST_F(EndToEndTest, SelectRunConfirmAndClose) {
    Varnel app(exe, data);
    ASSERT_NE(app.main, nullptr) << "the main window appears";
    app.Select({L"a.txt", L"c.msg"});
    PostMessageW(ChildWithText(app.main, L"Дублировать строки"), BM_CLICK, 0, 0);
    ConfirmWithOk(app, L"Дублировать строки в 2 файлах ?");
    ASSERT_TRUE(WaitForBytes(data + L"c.msg", kDoubled));
    EXPECT_EQ(test::ReadBytes(data + L"a.txt"), kDoubled);
    EXPECT_EQ(test::ReadBytes(data + L"b.txt"), kText);

    PostMessageW(app.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Ended());
    const std::wstring dir = data.substr(0, data.size() - 1);
    EXPECT_EQ(test::ReadBytes(program + L"vrnl.dat"), "1\r\n1\r\n1\r\n1\r\n1\r\nvnl\r\n" + test::Narrow(dir) + "\r\n");
    EXPECT_EQ(test::ListFiles(data), (std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.msg"}));
}

TEST_F(EndToEndTest, ASelectionStaysInItsFolder) {
    CreateDirectoryW((data + L"sub").c_str(), nullptr);
    test::WriteBytes(data + L"sub\\a.txt", kText);
    Varnel app(exe, data);
    ASSERT_NE(app.main, nullptr);
    app.Select({L"a.txt"});

    // Open "sub" in the directory list: highlight it, then Enter.
    HWND dirs = Child(app.main, [](HWND h) {
        return ClassOf(h) == L"ListBox" && (GetWindowLongW(h, GWL_STYLE) & LBS_OWNERDRAWFIXED);
    });
    ASSERT_NE(dirs, nullptr);
    const int n = static_cast<int>(SendMessageW(dirs, LB_GETCOUNT, 0, 0));
    int sub = -1;
    for (int i = 0; i < n; ++i) {
        wchar_t item[MAX_PATH] = L"";
        SendMessageW(dirs, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
        if (std::wstring(item) == L"sub") sub = i;
    }
    ASSERT_GE(sub, 0);
    SendMessageW(dirs, LB_SETCURSEL, sub, 0);
    PostMessageW(dirs, WM_KEYDOWN, VK_RETURN, 1);
    HWND files = app.FileList();
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(files, LB_GETCOUNT, 0, 0) == 1; })) << "sub on view";
    EXPECT_EQ(SendMessageW(files, LB_GETSELCOUNT, 0, 0), 0);

    // The button, pressed there, finds nothing to do: no question, no file touched.
    EXPECT_TRUE(app.PressReturnsWithoutAQuestion(ChildWithText(app.main, L"Дублировать строки")))
        << "a question was asked";
    PostMessageW(app.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Ended());
    EXPECT_EQ(test::ReadBytes(data + L"sub\\a.txt"), kText);
    EXPECT_EQ(test::ReadBytes(data + L"a.txt"), kText);
}

TEST_F(EndToEndTest, OptionsChangedInTheDialogTakeEffectAndSurviveARestart) {
    {
        Varnel app(exe, data);
        ASSERT_NE(app.main, nullptr);
        ASSERT_TRUE(app.MenuCommand(1, 0));  // "Настройки" / "Опции..."
        HWND dialog = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (dialog = TopWindow(app.Pid(), L"Varnel 1.0 - Параметры")) != nullptr; }));
        EXPECT_FALSE(IsWindowVisible(app.main)) << "the main window is hidden meanwhile";
        PostMessageW(ChildWithText(dialog, L"В другой файл :          * ."), BM_CLICK, 0, 0);
        PostMessageW(ChildWithText(dialog, L"Запрос на подтверждение"), BM_CLICK, 0, 0);
        PostMessageW(ChildWithText(dialog, L"OK"), BM_CLICK, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.main) != 0; }));

        app.Select({L"b.txt"});
        PostMessageW(ChildWithText(app.main, L"Дублировать строки"), BM_CLICK, 0, 0);
        ASSERT_TRUE(WaitForBytes(data + L"b.vnl", kDoubled)) << "no question asked any more";
        EXPECT_EQ(test::ReadBytes(data + L"b.txt"), kText);
        ASSERT_TRUE(app.MenuCommand(0, 2));  // "Файл" / "Выход"
        ASSERT_TRUE(app.Ended());
    }
    EXPECT_EQ(test::ReadBytes(program + L"vrnl.dat").substr(0, 20), "1\r\n1\r\n0\r\n1\r\n0\r\nvnl\r\n");

    Varnel again(exe, data);
    ASSERT_NE(again.main, nullptr);
    ASSERT_TRUE(again.MenuCommand(1, 0));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = TopWindow(again.Pid(), L"Varnel 1.0 - Параметры")) != nullptr; }));
    EXPECT_EQ(SendMessageW(ChildWithText(dialog, L"В другой файл :          * ."), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(ChildWithText(dialog, L"Запрос на подтверждение"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    PostMessageW(ChildWithText(dialog, L"Отмена"), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(again.main) != 0; }));
    PostMessageW(again.main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(again.Ended());
}

// "Файл" / "Обновить по новым оригиналам...": the folder typed into the system's picker,
// the question answered, the translated file brought up to its new original, and the
// box of counts.
TEST_F(EndToEndTest, ATranslatedFileIsRefreshedFromTheFolderOfNewOriginals) {
    test::WriteBytes(data + L"tr.txt", "#Hello\r\nHallo\r\n\r\n#Good bye\r\nTschuess\r\n");
    CreateDirectoryW((data + L"new").c_str(), nullptr);
    test::WriteBytes(data + L"new\\tr.txt", "Hello\r\n\r\nGood bye!\r\nNew line\r\n");
    Settings("1\r\n1\r\n1\r\n1\r\n0\r\n");
    Varnel app(exe, data);
    ASSERT_NE(app.main, nullptr);
    app.Select({L"tr.txt", L"a.txt"});
    ASSERT_TRUE(app.MenuCommand(0, 0));  // "Файл" / "Обновить по новым оригиналам..."
    // The picker: its name box takes the folder, then Open.
    HWND picker = nullptr, name = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        picker = TopWindowWhere(app.Pid(), [](HWND h) { return ClassOf(h) == L"#32770" && GetDlgItem(h, 1152); });
        return picker && (name = GetDlgItem(picker, 1152)) != nullptr && IsWindowVisible(name);
    })) << "the folder picker";
    const std::wstring folder = data + L"new";
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    PostMessageW(picker, WM_COMMAND, IDOK, 0);
    ConfirmWithOk(app, L"Обновить 1 файл по новым оригиналам из папки\n" + folder +
                           L" ?\n\nНет нового оригинала у 1 файла, они останутся как были:\na.txt");
    HWND box = app.Box(L"Varnel 1.0");
    ASSERT_NE(box, nullptr) << "the box of counts";
    EXPECT_NE(ChildWithText(box, L"Обновлено файлов: 1. Строк без изменений: 2, изменённых: 1 (помечены «#|»), новых: "
                                 L"1, удалённых: 0."),
              nullptr);
    EXPECT_EQ(test::ReadBytes(data + L"tr.txt"),
              "#Hello\r\nHallo\r\n\r\n#| Good bye\r\n#Good bye!\r\nTschuess\r\n#New line\r\nNew line\r\n");
    EXPECT_EQ(test::ReadBytes(data + L"a.txt"), kText);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return TopWindowOfClass(app.Pid(), L"#32770") == nullptr; }));
    PostMessageW(app.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Ended());
}

TEST_F(EndToEndTest, AUtf16FileIsDoubledInItsOwnEncoding) {
    using namespace std::string_literals;
    // "Привет" CR LF "Кот" CR LF as Notepad saves "Unicode".
    const std::string privet = "\x1F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04"s;
    const std::string kot = "\x1A\x04\x3E\x04\x42\x04"s;
    const std::string crlf = "\r\0\n\0"s;
    const std::string hash = "#\0"s;
    test::WriteBytes(data + L"ru.txt", "\xFF\xFE" + privet + crlf + kot + crlf);
    Varnel app(exe, data);
    ASSERT_NE(app.main, nullptr);
    app.Select({L"ru.txt"});
    PostMessageW(RunButton(app), BM_CLICK, 0, 0);
    ConfirmWithOk(app, L"Дублировать строки в выделенном файле ?");
    EXPECT_TRUE(WaitForBytes(data + L"ru.txt",
                             "\xFF\xFE" + hash + privet + crlf + privet + crlf + hash + kot + crlf + kot + crlf));
    PostMessageW(app.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Ended());
}

// ---- Nothing is lost by the program's own rules ----------------------------------------

TEST_F(EndToEndTest, SiblingsThatWouldOverwriteEachOtherStopTheRunBeforeAnything) {
    test::WriteBytes(data + L"report.txt", "t\r\n");
    test::WriteBytes(data + L"report.msg", "m\r\n");
    Settings("1\r\n1\r\n0\r\n1\r\n0\r\n");  // to siblings, no question
    Varnel app(exe, data);
    ASSERT_NE(app.main, nullptr);
    app.Select({L"report.msg", L"report.txt"});
    PostMessageW(RunButton(app), BM_CLICK, 0, 0);
    HWND box = app.Box(L"Varnel 1.0");
    ASSERT_NE(box, nullptr) << "the error box";
    EXPECT_NE(ChildWithText(box, L"Файлы report.msg и report.txt записали бы результат в один и тот же файл "
                                 L"report.vnl.\nНи один файл не изменён."),
              nullptr);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    PostMessageW(app.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Ended());
    EXPECT_EQ(test::ReadBytes(data + L"report.txt"), "t\r\n");
    EXPECT_EQ(test::ReadBytes(data + L"report.msg"), "m\r\n");
    EXPECT_FALSE(test::Exists(data + L"report.vnl"));
}

TEST_F(EndToEndTest, ARetryAfterAnErrorDoublesOnlyWhatWasNotDone) {
    Settings("1\r\n1\r\n1\r\n1\r\n0\r\n");  // in place, no question
    Varnel app(exe, data);
    ASSERT_NE(app.main, nullptr);
    app.Select({L"a.txt", L"b.txt", L"c.msg"});
    {
        test::HeldFile editor(data + L"b.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        PostMessageW(RunButton(app), BM_CLICK, 0, 0);
        HWND box = app.Box(L"Varnel 1.0");
        ASSERT_NE(box, nullptr) << "the error box";
        EXPECT_NE(ChildWithText(box, L"I/O error 32.\nФайл открыт другой программой: b.txt.\n" + data +
                                         L"b.txt\nОбработано файлов: 1 из 3"),
                  nullptr)
            << "the message, what it was and of which file, the file, how far the run got";
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return TopWindowOfClass(app.Pid(), L"#32770") == nullptr; }));
    }
    EXPECT_EQ(test::ReadBytes(data + L"a.txt"), kDoubled);
    EXPECT_EQ(test::ReadBytes(data + L"b.txt"), kText);
    EXPECT_FALSE(app.SelectedInList(L"a.txt")) << "done, so no longer selected";
    EXPECT_TRUE(app.SelectedInList(L"b.txt"));
    EXPECT_TRUE(app.SelectedInList(L"c.msg"));

    // The file is free again: the same press does the rest, and a.txt only once.
    PostMessageW(RunButton(app), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitForBytes(data + L"c.msg", kDoubled));
    EXPECT_EQ(test::ReadBytes(data + L"b.txt"), kDoubled);
    EXPECT_EQ(test::ReadBytes(data + L"a.txt"), kDoubled);
    PostMessageW(app.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Ended());
}

// Enter held on the run button as a person holds it, the key-downs of its repeats 80 ms
// apart, then released, all typed from this process: the question comes at the release,
// and nothing of the held key answers it; a new press does. (The pace is the typing's
// own: under Wine, a window that becomes active while a typed key is down has that key
// set up again, after which the next repeat reads as a new press.) A Tab after them
// moves the focus in the box to Cancel: when it has, the keys before it have been
// handled (they come from the same queue).
TEST_F(EndToEndTest, AnEnterHeldOnTheRunButtonDoesNotAnswerTheQuestion) {
    Varnel app(exe, data);
    ASSERT_NE(app.main, nullptr);
    app.Select({L"a.txt"});
    SetForegroundWindow(app.main);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == app.main; }));
    // From the file list, where the focus starts, Tab goes through the other three
    // controls to the button.
    HWND button = RunButton(app);
    ASSERT_TRUE(app.TypeUntil(VK_TAB, [&] { return app.Focus() == button; }, "the focus on the run button"));

    for (int i = 0; i < 12; ++i) {
        Varnel::KeyDown(VK_RETURN);
        Sleep(80);
    }
    // A release of a key that is up does nothing: a lost one is typed again.
    HWND box = nullptr;
    ASSERT_TRUE(app.TypeUntil([] { Varnel::KeyUp(VK_RETURN); },
                              [&] { return (box = TopWindow(app.Pid(), L"Confirm")) != nullptr; },
                              "the question, at the release"));
    HWND cancel = ChildWithText(box, L"Cancel");
    HWND ok = ChildWithText(box, L"OK");
    ASSERT_TRUE(app.TypeUntil(VK_TAB, [&] { return !IsWindow(box) || app.Focus() == cancel; }, "Tab to Cancel"));
    ASSERT_TRUE(IsWindowVisible(box)) << "the held key answered the question";
    EXPECT_EQ(test::ReadBytes(data + L"a.txt"), kText);

    // A new press does answer it. Typed again only while the box is there: once it has
    // gone, the file is doubled, and a second press finds nothing selected.
    ASSERT_TRUE(app.TypeUntil(VK_TAB, [&] { return app.Focus() == ok; }, "Tab to OK"));
    ASSERT_TRUE(app.TypeUntil(VK_RETURN, [&] { return !IsWindow(box); }, "Enter answers the question"));
    ASSERT_TRUE(WaitForBytes(data + L"a.txt", kDoubled));
    PostMessageW(app.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Ended());
    EXPECT_EQ(test::ReadBytes(data + L"a.txt"), kDoubled) << "doubled once";
}

TEST_F(EndToEndTest, OptionsThatCouldNotBeSavedAreForgottenOnCancel) {
    Settings("1\r\n1\r\n1\r\n1\r\n1\r\n");
    ASSERT_TRUE(SetFileAttributesW((program + L"vrnl.dat").c_str(), FILE_ATTRIBUTE_READONLY));
    Varnel app(exe, data);
    ASSERT_NE(app.main, nullptr);
    ASSERT_TRUE(app.MenuCommand(1, 0));  // "Настройки" / "Опции..."
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = TopWindow(app.Pid(), L"Varnel 1.0 - Параметры")) != nullptr; }));
    HWND confirm = ChildWithText(dialog, L"Запрос на подтверждение");
    PostMessageW(confirm, BM_CLICK, 0, 0);
    PostMessageW(ChildWithText(dialog, L"OK"), BM_CLICK, 0, 0);
    HWND box = app.Box(L"Varnel 1.0");
    ASSERT_NE(box, nullptr) << "the error box";
    EXPECT_NE(ChildWithText(box, L"File access denied.\n" + program + L"vrnl.dat"), nullptr);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return TopWindowOfClass(app.Pid(), L"#32770") == nullptr; }));
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays open";
    EXPECT_EQ(SendMessageW(confirm, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "with the edits";

    PostMessageW(ChildWithText(dialog, L"Отмена"), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.main) != 0; }));
    // The question is still asked: the unsaved change did not take effect.
    app.Select({L"a.txt"});
    EXPECT_FALSE(app.PressReturnsWithoutAQuestion(RunButton(app))) << "no question: the cancelled edit took effect";
    EXPECT_EQ(test::ReadBytes(data + L"a.txt"), kText);

    ASSERT_TRUE(app.MenuCommand(1, 0));
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(dialog) != 0; }));
    EXPECT_EQ(SendMessageW(confirm, BM_GETCHECK, 0, 0), BST_CHECKED) << "the next opening shows the option as it is";
    PostMessageW(ChildWithText(dialog, L"Отмена"), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.main) != 0; }));
    PostMessageW(app.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Ended());
    SetFileAttributesW((program + L"vrnl.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// ---- A long run -------------------------------------------------------------------------

// A file big enough that its run outlasts the delay before the run's window appears,
// on any machine of ours: 512 MiB of lines.
void WriteBigFile(const std::wstring& name, std::uint64_t bytes) {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string block;
    while (block.size() < (4u << 20)) block += "a line of a big message file, of the kind a translator keeps\r\n";
    for (std::uint64_t written = 0; written < bytes; written += block.size()) {
        DWORD put = 0;
        ASSERT_TRUE(WriteFile(h, block.data(), static_cast<DWORD>(block.size()), &put, nullptr));
    }
    CloseHandle(h);
}

// Asks the main window something (WM_NULL) again and again, and keeps the slowest
// answer. A window whose thread does the run answers nothing until the run has ended;
// the test asserts that it answers, and prints how fast (tests assert no time; the
// closing figures come from here).
class Answers {
public:
    explicit Answers(HWND main) : main_(main) {}
    ~Answers() {
        std::printf("main window: %d answers, the slowest in %llu ms\n", count_, slowest_);
        ::testing::Test::RecordProperty("slowest_answer_ms", static_cast<int>(slowest_));
    }
    bool operator()() {
        DWORD_PTR ignored;
        const ULONGLONG t0 = GetTickCount64();
        if (!SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, kPatienceMs, &ignored)) return false;
        slowest_ = std::max(slowest_, GetTickCount64() - t0);
        ++count_;
        return true;
    }
    int Count() const { return count_; }

private:
    HWND main_;
    int count_ = 0;
    ULONGLONG slowest_ = 0;
};

// The window goes on answering throughout, the run's window appears with the file and
// its number, and its Отмена stops the run with the file as it was and no temporary
// file left. A machine fast enough to end the run before the click reaches it gets a
// file twice as large, and again: what is asserted is the stop, not the machine's speed.
TEST_F(EndToEndTest, ALongRunCanBeWatchedAndStopped) {
    Settings("1\r\n1\r\n1\r\n1\r\n0\r\n");  // in place, no question
    const std::wstring big = data + L"big.txt";
    for (std::uint64_t mib = 512;; mib *= 2) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        WriteBigFile(big, mib << 20);
        const std::uint64_t size = plat::FileSizeOf(big);
        Varnel app(exe, data);
        ASSERT_NE(app.main, nullptr);
        app.Select({L"big.txt"});
        PostMessageW(RunButton(app), BM_CLICK, 0, 0);

        HWND progress = nullptr;
        Answers answers(app.main);
        ASSERT_TRUE(WaitFor([&] {
            EXPECT_TRUE(answers()) << "the main window did not answer";
            progress = TopWindow(app.Pid(), L"Дублирование строк");
            return progress != nullptr || plat::FileSizeOf(big) != size;
        }));
        bool ranThrough = progress == nullptr;
        if (!ranThrough) {
            EXPECT_EQ(GetWindow(progress, GW_OWNER), app.main);
            EXPECT_FALSE(IsWindowEnabled(app.main)) << "the main window takes no input meanwhile";
            EXPECT_NE(ChildWithText(progress, big), nullptr) << "the file in hand";
            EXPECT_NE(ChildWithText(progress, L"файл 1 из 1"), nullptr);
            for (int i = 0; i < 5; ++i) EXPECT_TRUE(answers());
            PostMessageW(ChildWithText(progress, L"Отмена"), BM_CLICK, 0, 0);
            ASSERT_TRUE(WaitFor([&] {
                answers();
                return !IsWindowVisible(progress) && IsWindowEnabled(app.main);
            }));
            EXPECT_GT(answers.Count(), 5);
            ranThrough = plat::FileSizeOf(big) != size && !app.SelectedInList(L"big.txt");
        }
        if (ranThrough && mib < 2048) {
            PostMessageW(app.main, WM_CLOSE, 0, 0);
            ASSERT_TRUE(app.Ended());
            continue;  // the run was done before the click: more to do next time
        }
        EXPECT_EQ(plat::FileSizeOf(big), size) << "the file in hand is as it was";
        EXPECT_EQ(test::ListFiles(data), (std::vector<std::wstring>{L"a.txt", L"b.txt", L"big.txt", L"c.msg"}))
            << "no temporary file left";
        EXPECT_TRUE(app.SelectedInList(L"big.txt")) << "not done, so still selected";
        PostMessageW(app.main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(app.Ended());
        break;
    }
    DeleteFileW(big.c_str());
}

// A batch of many small files, each flushed to the disk: the window answers while it
// goes on and shows which file is in hand; stopped, every file before the one in hand
// is doubled, the rest are as they were and stay selected, and what was done went to
// the Recycle Bin. A run that ends before the click is tried again with four times the
// files.
TEST_F(EndToEndTest, ALongBatchCanBeWatchedAndStopped) {
    Settings("1\r\n1\r\n1\r\n1\r\n0\r\n");  // in place, no question
    for (int attempt = 0, files = 400;; ++attempt, files *= 4) {
        SCOPED_TRACE(std::to_string(files) + " files");
        const std::wstring format = L"m" + std::to_wstring(attempt) + L"_%04d.msg";
        const std::vector<std::wstring> names = ManyFiles(format.c_str(), files, [](int) { return kText; });
        std::vector<std::wstring> trashedBefore;
        for (const test::Trashed& t : test::TrashedFrom(data)) trashedBefore.push_back(t.name);
        Varnel app(exe, data);
        ASSERT_NE(app.main, nullptr);
        app.Select(names);
        PostMessageW(RunButton(app), BM_CLICK, 0, 0);

        HWND progress = nullptr;
        Answers answers(app.main);
        const auto doubledSoFar = [&] {
            int n = 0;
            while (n < files && test::ReadBytes(data + names[n]) == kDoubled) ++n;
            return n;
        };
        ASSERT_TRUE(WaitFor([&] {
            EXPECT_TRUE(answers()) << "the main window did not answer";
            progress = TopWindow(app.Pid(), L"Дублирование строк");
            return progress != nullptr || test::ReadBytes(data + names.back()) == kDoubled;
        }));
        if (progress) {
            HWND number = Child(progress, [](HWND h) { return Text(h).starts_with(L"файл "); });
            ASSERT_NE(number, nullptr);
            EXPECT_TRUE(Text(number).ends_with(L" из " + std::to_wstring(files))) << test::Narrow(Text(number));
            PostMessageW(ChildWithText(progress, L"Отмена"), BM_CLICK, 0, 0);
            ASSERT_TRUE(WaitFor([&] {
                answers();
                return !IsWindowVisible(progress) && IsWindowEnabled(app.main);
            }));
        }
        const int done = doubledSoFar();
        if (done == files && attempt < 2) {
            PostMessageW(app.main, WM_CLOSE, 0, 0);
            ASSERT_TRUE(app.Ended());
            for (const std::wstring& n : names) DeleteFileW((data + n).c_str());
            continue;  // the run was done before the click: more to do next time
        }
        ASSERT_NE(progress, nullptr) << "the run ended before its window appeared";
        const std::vector<std::wstring> selected = app.SelectedNames();  // once: many looks across processes
        for (int i = 0; i < files; ++i) {
            EXPECT_EQ(test::ReadBytes(data + names[i]), i < done ? kDoubled : kText) << test::Narrow(names[i]);
            const bool isSelected = std::find(selected.begin(), selected.end(), names[i]) != selected.end();
            EXPECT_EQ(isSelected, i >= done) << test::Narrow(names[i]);
        }
        std::vector<std::wstring> expected = names;
        for (const wchar_t* n : {L"a.txt", L"b.txt", L"c.msg"}) expected.push_back(n);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(test::ListFiles(data), expected) << "no temporary file left";
        // What was done before the stop went to the Recycle Bin, with its old texts.
        std::vector<test::Trashed> recycled;
        for (const test::Trashed& t : test::TrashedFrom(data))
            if (std::find(trashedBefore.begin(), trashedBefore.end(), t.name) == trashedBefore.end())
                recycled.push_back(t);
        ASSERT_EQ(recycled.size(), 1u);
        const std::vector<std::wstring> kept =
            test::ListFiles(test::TrashFolder() + L"\\files\\" + recycled[0].name + L"\\");
        EXPECT_EQ(kept, std::vector<std::wstring>(names.begin(), names.begin() + done));
        PostMessageW(app.main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(app.Ended());
        break;
    }
}

// Killed in the middle of a run, the program leaves every file with all of its old text
// or all of its new, and the folder of the run beside them holds the old text of each
// one it has rewritten: nothing is lost. (The safe replace moves the old file into the
// folder and then the new one to its name: a kill between the two renames leaves that
// one name empty, its old text in the folder and its new one in the run's temporary
// file there, which is nothing lost too.)
TEST_F(EndToEndTest, KilledDuringARunNothingIsLost) {
    // Enough that the run is still going when its window shows its third file.
    constexpr int kFiles = 1500;
    const std::vector<std::wstring> names =
        ManyFiles(L"k%04d.msg", kFiles, [](int i) { return kText + std::to_string(i) + "\r\n"; });
    Settings("1\r\n1\r\n1\r\n1\r\n0\r\n");  // in place, no question
    Varnel app(exe, data);
    ASSERT_NE(app.main, nullptr);
    app.Select(names);
    PostMessageW(RunButton(app), BM_CLICK, 0, 0);
    // Killed once the run's window says it is past its second file.
    HWND progress = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        progress = TopWindow(app.Pid(), L"Дублирование строк");
        HWND number = progress ? Child(progress, [](HWND h) { return Text(h).starts_with(L"файл "); }) : nullptr;
        const std::wstring shown = number ? Text(number) : L"";
        return shown.size() > 5 && std::wcstol(shown.c_str() + 5, nullptr, 10) >= 3;
    })) << "the run's window never showed its third file";
    ASSERT_TRUE(app.Kill());

    const std::wstring folder = test::KeptFolderIn(data);
    ASSERT_FALSE(folder.empty()) << "no folder of old texts beside the files";
    int rewritten = 0, betweenTheRenames = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string old = kText + std::to_string(i) + "\r\n";
        const std::string doubled = "#a\r\na\r\n\r\n#b\r\n#" + std::to_string(i) + "\r\n" + std::to_string(i) + "\r\n";
        std::string now;
        unsigned long error = 0;
        if (!test::TryReadBytes(data + names[i], now, error)) {
            ++betweenTheRenames;
            EXPECT_EQ(error, 2ul) << test::Narrow(names[i]);
            EXPECT_EQ(test::ReadBytes(folder + names[i]), old) << "the old text of " << test::Narrow(names[i]);
            bool newTextThere = false;
            for (const std::wstring& temp : test::ListFiles(folder))
                if (temp.starts_with(L"vrnl") && test::ReadBytes(folder + temp) == doubled) newTextThere = true;
            EXPECT_TRUE(newTextThere) << "the new text of " << test::Narrow(names[i]);
            continue;
        }
        if (now == old) continue;
        ++rewritten;
        EXPECT_EQ(now, doubled) << test::Narrow(names[i]);
        EXPECT_EQ(test::ReadBytes(folder + names[i]), old) << "the old text of " << test::Narrow(names[i]);
    }
    EXPECT_GE(rewritten, 2);
    EXPECT_LE(betweenTheRenames, 1) << "one file at most is being put in place";
    EXPECT_TRUE(test::TrashedFrom(data).empty()) << "nothing went to the Recycle Bin";
}

// Where a person looks for what a run replaced: in the Recycle Bin, a folder that was
// beside the files, named for the run, holding the old texts under their own names;
// and on a drive without one, in that folder beside the files, as a box says.
TEST_F(EndToEndTest, TheOldTextsAreInTheRecycleBinOrBesideTheFiles) {
    for (int bin = 1; bin >= 0; --bin) {
        for (const wchar_t* n : {L"a.txt", L"c.msg"}) test::WriteBytes(data + n, kText);
        std::optional<test::NoRecycleBin> none;
        if (!bin) none.emplace();
        Varnel app(exe, data);
        ASSERT_NE(app.main, nullptr);
        app.Select({L"a.txt", L"c.msg"});
        PostMessageW(RunButton(app), BM_CLICK, 0, 0);
        ConfirmWithOk(app, L"Дублировать строки в 2 файлах ?");
        ASSERT_TRUE(WaitForBytes(data + L"c.msg", kDoubled));
        std::wstring folder;
        if (bin) {
            ASSERT_TRUE(WaitFor([&] { return !test::TrashedFrom(data).empty(); })) << "nothing in the Recycle Bin";
            const auto recycled = test::TrashedFrom(data);
            ASSERT_EQ(recycled.size(), 1u);
            EXPECT_EQ(plat::ExtractFilePath(recycled[0].fromPath), data) << "it was beside the files";
            EXPECT_TRUE(plat::ExtractFileName(recycled[0].fromPath).starts_with(L"Varnel \u2014 исходные файлы 20"));
            folder = test::TrashFolder() + L"\\files\\" + recycled[0].name + L"\\";
        } else {
            HWND box = app.Box(L"Varnel 1.0");
            ASSERT_NE(box, nullptr) << "no box says where the old texts are";
            folder = test::KeptFolderIn(data);
            ASSERT_FALSE(folder.empty()) << "no folder beside the files";
            const std::wstring named = folder.substr(0, folder.size() - 1);
            EXPECT_NE(Child(box, [&](HWND c) { return Text(c).find(named) != std::wstring::npos; }), nullptr)
                << "the box names the folder";
            EXPECT_EQ(GetWindow(box, GW_OWNER), app.main);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        EXPECT_EQ(test::ListFiles(folder), (std::vector<std::wstring>{L"a.txt", L"c.msg"}));
        EXPECT_EQ(test::ReadBytes(folder + L"a.txt"), kText);
        PostMessageW(app.main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(app.Ended());
    }
}

// Files sent to Varnel from Explorer ("Send To", or dropped on its icon) come on its
// command line, each quoted: it opens their folder with exactly them selected, and says
// what it left out.
TEST_F(EndToEndTest, FilesOnTheCommandLineAreOpenedSelected) {
    const std::wstring folder = data + L"Папка с сообщениями игры";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring longName = L"Сообщения первой главы, длинное имя.txt";
    for (const std::wstring& n : {longName, std::wstring(L"b.msg"), std::wstring(L"c.txt")})
        test::WriteBytes(folder + L"\\" + n, kText);
    Settings("1\r\n1\r\n1\r\n1\r\n1\r\n");  // the last folder is another one
    Varnel app(exe, data,
               L"\"" + folder + L"\\" + longName + L"\" \"" + folder + L"\\b.msg\" \"" + data + L"gone.txt\"");
    ASSERT_NE(app.main, nullptr);
    HWND box = app.Box(L"Varnel 1.0");
    ASSERT_NE(box, nullptr) << "nothing says that gone.txt was left out";
    EXPECT_NE(Child(box, [&](HWND c) { return Text(c).find(data + L"gone.txt") != std::wstring::npos; }), nullptr);
    EXPECT_EQ(GetWindow(box, GW_OWNER), app.main);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return TopWindowOfClass(app.Pid(), L"#32770") == nullptr; }));
    std::vector<std::wstring> selected = app.SelectedNames();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::wstring>{L"b.msg", longName}));
    EXPECT_EQ(SendMessageW(app.FileList(), LB_GETCOUNT, 0, 0), 3) << "the folder of the files on view";
    EXPECT_EQ(test::ReadBytes(folder + L"\\b.msg"), kText) << "nothing runs before the button";
    PostMessageW(app.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(app.Ended());
}

// Unzipped where its user cannot write (C:\\Program Files, say), Varnel keeps its
// options under %APPDATA%\\Varnel: OK stores them there, and they come back at the next
// start. Run by tests/as-user as a user other than root, from a folder of mode 555.
class ReadOnlyProgramFolderTest : public test::FolderTest {};

TEST_F(ReadOnlyProgramFolderTest, TheOptionsAreKeptForTheUser) {
    const char* built = std::getenv("VRNL_EXE");
    ASSERT_NE(built, nullptr) << "VRNL_EXE names the program, in a folder this user cannot write";
    const std::wstring exe(built, built + std::strlen(built));
    const std::wstring program = plat::ExtractFilePath(exe);
    // Else the test would prove nothing.
    const HANDLE probe = CreateFileW((program + L"probe.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_EQ(probe, INVALID_HANDLE_VALUE) << "the program's folder can be written";
    PWSTR appData = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &appData)));
    const std::wstring own = std::wstring(appData) + L"\\Varnel\\vrnl.dat";
    CoTaskMemFree(appData);
    const std::wstring data = Dir();
    test::WriteBytes(data + L"a.txt", kText);
    {
        Varnel app(exe, data);
        ASSERT_NE(app.main, nullptr);
        ASSERT_TRUE(app.MenuCommand(1, 0));  // "Настройки" / "Опции..."
        HWND dialog = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (dialog = TopWindow(app.Pid(), L"Varnel 1.0 - Параметры")) != nullptr; }));
        PostMessageW(ChildWithText(dialog, L"Запрос на подтверждение"), BM_CLICK, 0, 0);
        PostMessageW(ChildWithText(dialog, L"OK"), BM_CLICK, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.main) != 0; })) << "OK did not store the options";
        EXPECT_EQ(TopWindowOfClass(app.Pid(), L"#32770"), nullptr) << "an error box";
        EXPECT_EQ(test::ReadBytes(own).substr(0, 15), "1\r\n1\r\n1\r\n1\r\n0\r\n");
        ASSERT_TRUE(app.MenuCommand(0, 2));  // "Файл" / "Выход"
        ASSERT_TRUE(app.Ended());
    }
    Varnel again(exe, data);
    ASSERT_NE(again.main, nullptr);
    ASSERT_TRUE(again.MenuCommand(1, 0));
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = TopWindow(again.Pid(), L"Varnel 1.0 - Параметры")) != nullptr; }));
    EXPECT_EQ(SendMessageW(ChildWithText(dialog, L"Запрос на подтверждение"), BM_GETCHECK, 0, 0), BST_UNCHECKED)
        << "the options did not survive the restart";
    PostMessageW(ChildWithText(dialog, L"Отмена"), BM_CLICK, 0, 0);
    PostMessageW(again.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(again.Ended());
    EXPECT_EQ(test::ListFiles(program), (std::vector<std::wstring>{L"vrnl.exe"})) << "nothing written beside the program";
}

// ---- What the file says of itself ------------------------------------------------------

// What Windows shows in the file's properties: the version resource.
TEST_F(EndToEndTest, TheProgramFileSaysWhatItIs) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u) << "1.0";
    EXPECT_EQ(fixed->dwFileVersionLS, 0u) << ".0.0";
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    const auto text = [&](const wchar_t* key) {
        wchar_t* value = nullptr;
        UINT n = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041904E3\\") + key;
        return VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &n) && value
                   ? std::wstring(value)
                   : std::wstring();
    };
    EXPECT_EQ(text(L"ProductName"), L"Varnel");
    EXPECT_EQ(text(L"FileVersion"), L"1.0.0.0");
    EXPECT_EQ(text(L"ProductVersion"), L"1.0.0.0");
    EXPECT_EQ(text(L"FileDescription"), L"Varnel: дублирование строк текстовых файлов");
    EXPECT_EQ(text(L"LegalCopyright"), L"© 2026 Разработчики Varnel");
}

}  // namespace
