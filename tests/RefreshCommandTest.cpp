// "Файл" / "Обновить по новым оригиналам...": the selected translated files brought up
// to the files of their names in a folder of new originals, through the window.

#include <windows.h>

#include <string>
#include <vector>

#include "core/Options.h"
#include "core/RefreshFile.h"
#include "core/RunPlan.h"
#include "platform/win/Application.h"
#include "tests/ProgramFixture.h"
#include "tests/Trash.h"
#include "ui/Unit1.h"

using vrnl::Form1;
using vrnl::Options;

namespace {

// "Hello" kept, "Good bye" changed a little in the new original, a line added.
const std::string kTranslated = "#Hello\r\nПривет\r\n\r\n#Good bye\r\nПока\r\n";
const std::string kNewOriginal = "Hello\r\n\r\nGood bye!\r\nNew line\r\n";
const std::string kRefreshed = "#Hello\r\nПривет\r\n\r\n#| Good bye\r\n#Good bye!\r\nПока\r\n#New line\r\nNew line\r\n";
const std::string kOther = "#a\r\nA\r\n";

// Answers what the command shows, as a person would, from inside its modal loops: the
// folder picker with `folder` typed in ("" cancels it), each confirmation with OK or,
// where `cancel` says so, Cancel, a question of Да, Нет and Отмена with `yesNo`;
// remembering the boxes' texts.
class Answers {
public:
    explicit Answers(std::wstring folder, bool cancelQuestion = false, int yesNo = IDYES)
        : folder_(std::move(folder)), cancel_(cancelQuestion), yesNo_(yesNo) {
        current = this;
        timer_ = SetTimer(nullptr, 0, 20, Tick);
    }
    ~Answers() {
        KillTimer(nullptr, timer_);
        current = nullptr;
    }
    bool picked = false;
    std::vector<std::wstring> questions;  // the confirmation boxes' texts
    std::vector<std::wstring> messages;   // the message boxes' texts

private:
    static HWND EditOf(HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1152);  // the picker's name box
        return edit && IsWindowVisible(edit) ? edit : nullptr;
    }
    static std::wstring TextOf(HWND box) {
        std::wstring all;
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            wchar_t cls[16] = L"";
            GetClassNameW(c, cls, 16);
            if (_wcsicmp(cls, L"Static") == 0 && !test::WindowText(c).empty()) all += test::WindowText(c);
        }
        return all;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Answers* a = current;
        if (!a) return;
        for (HWND box : test::VisibleBoxes()) {
            if (std::find(a->answered_.begin(), a->answered_.end(), box) != a->answered_.end()) continue;
            a->answered_.push_back(box);
            if (HWND edit = EditOf(box)) {
                a->picked = true;
                SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a->folder_.c_str()));
                PostMessageW(box, WM_COMMAND, a->folder_.empty() ? IDCANCEL : IDOK, 0);
            } else if (test::WindowText(box) == L"Confirm") {
                a->questions.push_back(TextOf(box));
                PostMessageW(box, WM_COMMAND, a->cancel_ ? IDCANCEL : IDOK, 0);
            } else if (GetDlgItem(box, IDYES)) {
                a->questions.push_back(TextOf(box));
                PostMessageW(box, WM_COMMAND, a->yesNo_, 0);
            } else {
                a->messages.push_back(TextOf(box));
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            }
        }
    }
    static inline Answers* current = nullptr;
    std::wstring folder_;
    bool cancel_;
    int yesNo_;
    UINT_PTR timer_;
    std::vector<HWND> answered_;
};

class RefreshCommandTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        test::ProgramFixture::SetUp();
        CreateDirectoryW(L"new", nullptr);
        test::WriteBytes(L"tr.txt", kTranslated);
        test::WriteBytes(L"other.txt", kOther);
        // The new original's name in another case: names compare as Windows compares them.
        test::WriteBytes(L"new\\TR.TXT", kNewOriginal);
        Start();
        Options.ConfirmRun = 0;  // the refresh asks all the same
    }
    static void Select(std::initializer_list<const wchar_t*> names) {
        for (int i = 0; i < Form1->FileListBox1->Count(); ++i)
            for (const wchar_t* n : names)
                if (Form1->FileListBox1->ItemText(i) == n) Form1->FileListBox1->SetSelected(i, true);
    }
    static bool Selected(const wchar_t* name) {
        for (int i = 0; i < Form1->FileListBox1->Count(); ++i)
            if (Form1->FileListBox1->ItemText(i) == name) return Form1->FileListBox1->Selected(i);
        return false;
    }
    // The command, chosen from the menu, and its end.
    void Refresh(Answers& answers) {
        PostMessageW(Form1->Handle(), WM_COMMAND,
                     MAKEWPARAM(GetMenuItemID(GetSubMenu(GetMenu(Form1->Handle()), 0), 0), 0), 0);
        ASSERT_TRUE(test::WaitUntil([&] { return answers.picked && !Form1->Running() && test::VisibleBoxes().empty(); },
                                    20000));
    }
};

TEST_F(RefreshCommandTest, RefreshesTheSelectedFilesThatHaveANewOriginalAndSaysWhatItDid) {
    Select({L"tr.txt", L"other.txt"});
    Answers answers(Here() + L"\\new");
    Refresh(answers);
    ASSERT_TRUE(test::WaitUntil([&] { return !answers.messages.empty(); }, 20000));
    EXPECT_EQ(answers.questions,
              (std::vector<std::wstring>{vrnl::RefreshQuestion(1, Here() + L"\\new", {L"other.txt"}, {})}));
    EXPECT_EQ(answers.messages,
              (std::vector<std::wstring>{L"Обновлено файлов: 1. Строк без изменений: 2, изменённых: 1 "
                                         L"(помечены «#|»), новых: 1, удалённых: 0."}));
    EXPECT_EQ(test::ReadBytes(L"tr.txt"), kRefreshed);
    EXPECT_EQ(test::ReadBytes(L"other.txt"), kOther) << "no new original, so left as it was";
    EXPECT_EQ(test::ReadBytes(L"new\\TR.TXT"), kNewOriginal);
    EXPECT_FALSE(Selected(L"tr.txt")) << "refreshed, so no longer selected";
    EXPECT_TRUE(Selected(L"other.txt"));
    // The old text went to the Recycle Bin, as a run's do.
    const auto recycled = test::TrashedFrom(Here());
    ASSERT_EQ(recycled.size(), 1u);
    EXPECT_EQ(test::ReadBytes(test::TrashFolder() + L"\\files\\" + recycled[0].name + L"\\tr.txt"), kTranslated);
}

TEST_F(RefreshCommandTest, ToASiblingTheTranslatedFileStaysAsItWas) {
    Options.ToSource = 0;
    Select({L"tr.txt"});
    Answers answers(Here() + L"\\new");
    Refresh(answers);
    ASSERT_TRUE(test::WaitUntil([&] { return !answers.messages.empty(); }, 20000));
    EXPECT_EQ(test::ReadBytes(L"tr.vnl"), kRefreshed);
    EXPECT_EQ(test::ReadBytes(L"tr.txt"), kTranslated);
}

// A new original with no translation in the folder on view: the question offers it, Да
// doubles it into the folder beside the refreshed ones, Нет refreshes alone. Written to
// siblings (ToSource 0), NAME.vnl pairs with the new original NAME of the message mask.
TEST_F(RefreshCommandTest, NewOriginalsWithoutATranslationAreOfferedToo) {
    test::WriteBytes(L"new\\fresh.txt", "Fresh\r\n");
    test::WriteBytes(L"new\\notes.doc", "not a message file\r\n");
    for (const int answer : {IDNO, IDYES}) {
        test::WriteBytes(L"tr.txt", kTranslated);
        Form1->FileListBox1->Update();
        Select({L"tr.txt"});
        Answers answers(Here() + L"\\new", false, answer);
        Refresh(answers);
        ASSERT_TRUE(test::WaitUntil([&] { return !answers.messages.empty(); }, 20000));
        EXPECT_EQ(answers.questions, (std::vector<std::wstring>{vrnl::RefreshQuestion(
                                         1, Here() + L"\\new", {}, {Here() + L"\\new\\fresh.txt"})}));
        EXPECT_EQ(test::ReadBytes(L"tr.txt"), kRefreshed);
        EXPECT_EQ(test::Exists(L"fresh.txt"), answer == IDYES);
        std::wstring summary = L"Обновлено файлов: 1. Строк без изменений: 2, изменённых: 1 (помечены «#|»), новых: 1, "
                               L"удалённых: 0.";
        if (answer == IDYES) summary += L" Добавлено новых: 1.";
        EXPECT_EQ(answers.messages, (std::vector<std::wstring>{summary}));
    }
    EXPECT_EQ(test::ReadBytes(L"fresh.txt"), "#Fresh\r\nFresh\r\n");
    EXPECT_FALSE(test::Exists(L"notes.doc")) << "not under the message files' mask";
    // Siblings: tr.vnl is the translation of new\tr.txt.
    Options.ToSource = 0;
    DeleteFileW(L"new\\fresh.txt");
    DeleteFileW(L"new\\TR.TXT");
    test::WriteBytes(L"new\\tr.txt", kNewOriginal);
    test::WriteBytes(L"tr.vnl", kTranslated);
    Form1->FilterComboBox1->Choose(1);
    Select({L"tr.vnl"});
    Answers answers(Here() + L"\\new");
    Refresh(answers);
    ASSERT_TRUE(test::WaitUntil([&] { return !answers.messages.empty(); }, 20000));
    EXPECT_EQ(test::ReadBytes(L"tr.vnl"), kRefreshed);
}

// Cancelled in the picker or at the question, or with no new original at all: nothing
// changes.
TEST_F(RefreshCommandTest, NothingChangesWithoutAFolderAQuestionAnsweredOrANewOriginal) {
    Select({L"tr.txt", L"other.txt"});
    {
        Answers answers(L"");
        Refresh(answers);
        EXPECT_TRUE(answers.questions.empty());
    }
    {
        Answers answers(Here() + L"\\new", true);
        Refresh(answers);
        EXPECT_EQ(answers.questions.size(), 1u);
        EXPECT_TRUE(answers.messages.empty());
    }
    Form1->FileListBox1->SetSelected(0, false);
    Form1->FileListBox1->SetSelected(1, false);
    Select({L"other.txt"});
    {
        Answers answers(Here() + L"\\new");
        Refresh(answers);
        EXPECT_TRUE(answers.questions.empty());
        EXPECT_EQ(answers.messages,
                  (std::vector<std::wstring>{L"В папке " + Here() +
                                             L"\\new нет новых оригиналов "
                                             L"выделенных файлов: файлов с теми же именами там нет."}));
    }
    EXPECT_EQ(test::ReadBytes(L"tr.txt"), kTranslated);
    EXPECT_EQ(test::ReadBytes(L"other.txt"), kOther);
    EXPECT_TRUE(test::TrashedFrom(Here()).empty());
}

// A file that does not read as a doubled one stops the refresh as a file that cannot be
// read stops a run: the error box names it and its line.
TEST_F(RefreshCommandTest, AFileThatIsNotDoubledIsRefusedWithItsLine) {
    test::WriteBytes(L"tr.txt", "#Hello\r\nПривет\r\nstray\r\n");
    Select({L"tr.txt"});
    Answers answers(Here() + L"\\new");
    Refresh(answers);
    ASSERT_TRUE(test::WaitUntil([&] { return !answers.messages.empty(); }, 20000));
    EXPECT_EQ(answers.messages,
              (std::vector<std::wstring>{L"Файл tr.txt не изменён: он не читается как файл с "
                                         L"удвоенными строками при нынешних параметрах (строка 3).\n" +
                                         Dir() + L"tr.txt\nОбработано файлов: 0 из 1"}));
    EXPECT_EQ(test::ReadBytes(L"tr.txt"), "#Hello\r\nПривет\r\nstray\r\n");
}

}  // namespace
