/*
 * Checks a run over selected files from the question asked beforehand to the bytes left on disk,
 * including what a cancel, a failure or a refusal leaves behind. Most tests hand a FakeList to the
 * run through RunOn or test::RunSelected, then compare the questions recorded by the fixture, the
 * names the list was asked for, the entries deselected and the contents of the files. Others stop
 * at the plan, or run a plan directly with hooks that hold and watch the composing. The fixture
 * gives each of its tests four small files and default options, since vrnl::Options is shared
 * state that many tests change.
 */
#include "core/RunJob.h"
#include "core/RunPlan.h"

#include <windows.h>

#include <atomic>

#include "core/DoubleFile.h"
#include "core/Options.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "tests/IoErrorCheck.h"
#include "tests/RunAndWait.h"
#include "tests/TestFolder.h"

namespace {

// The file list as the run sees it, remembering which entries the run asked for and
// which it deselected.
class FakeList : public vrnl::FileEntries {
public:
    // A row of the list: the name as the folder shows it, and whether the user has it selected.
    struct Entry {
        std::wstring name;
        bool selected;
    };
    explicit FakeList(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    int Count() const override { return static_cast<int>(entries_.size()); }
    bool Selected(int i) const override { return entries_[i].selected; }
    // Records before it returns, so `asked` holds the names in the order the run wanted them,
    // repeats included. The method is const in the interface, which is why `asked` is mutable.
    std::wstring Item(int i) const override {
        asked.push_back(entries_[i].name);
        return entries_[i].name;
    }
    // Clears the flag but keeps the row, so the indices the run still holds go on naming the same
    // entries. A later run over the same list sees the new selection, which the retry tests rely
    // on.
    void Deselect(int i) {
        entries_[i].selected = false;
        deselected.push_back(entries_[i].name);
    }
    mutable std::vector<std::wstring> asked;
    std::vector<std::wstring> deselected;

private:
    std::vector<Entry> entries_;
};

// Passes no answer for files found doubled already; tests that care about that question call
// test::RunSelected themselves with a fourth argument. `list` is captured by reference, so
// deselections reach the caller's object.
void RunOn(FakeList& list, const vrnl::ConfirmFn& confirm) {
    test::RunSelected(list, confirm, [&list](int i) { list.Deselect(i); });
}

class BatchRunTest : public test::FolderTest {
protected:
    // The base goes first because the files are written by relative name and must land in the
    // test's own folder. The options are put back to their defaults here since tests below change
    // ConfirmRun, ToSource and OutExt in the one global object.
    void SetUp() override {
        test::FolderTest::SetUp();
        vrnl::SetDefaultOptions();
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt", L"d.txt"}) test::WriteBytes(name, "x\r\n");
    }
    // A confirmation that records its questions and gives a fixed answer.
    vrnl::ConfirmFn Answer(bool ok) {
        // Captures the fixture by pointer, so the function must not outlive the test. `ok` is
        // copied and stays the same however often the question comes.
        return [this, ok](const std::wstring& q) {
            questions.push_back(q);
            return ok;
        };
    }
    // True only for a file doubled exactly once. The one line "x" becomes "#x" and "x"; a second
    // pass would keep the "#x" line and double "x" again, giving "#x", "#x", "x", which does not
    // match.
    static bool Doubled(const wchar_t* name) { return test::ReadBytes(name) == "#x\r\nx\r\n"; }
    static bool Untouched(const wchar_t* name) { return test::ReadBytes(name) == "x\r\n"; }

    std::vector<std::wstring> questions;
};

TEST(BatchRun, QuestionTexts) {
    // One file gets a text without a number. Above that the noun follows the Russian plural rule
    // for this case: a count ending in 1 takes "файле" (21, 101, 1001), unless it ends in 11 (11,
    // 111), and the rest take "файлах". Testing only the last digit would get 11 and 111 wrong.
    const struct {
        int count;
        const wchar_t* question;
    } cases[] = {
        {1, L"Дублировать строки в выделенном файле ?"},
        {2, L"Дублировать строки в 2 файлах ?"},
        {5, L"Дублировать строки в 5 файлах ?"},
        {11, L"Дублировать строки в 11 файлах ?"},
        {12, L"Дублировать строки в 12 файлах ?"},
        {21, L"Дублировать строки в 21 файле ?"},
        {22, L"Дублировать строки в 22 файлах ?"},
        {101, L"Дублировать строки в 101 файле ?"},
        {111, L"Дублировать строки в 111 файлах ?"},
        {1001, L"Дублировать строки в 1001 файле ?"},
    };
    for (const auto& c : cases) EXPECT_EQ(vrnl::ConfirmQuestion(c.count), c.question) << c.count;
}

TEST_F(BatchRunTest, OkProcessesTheSelectedFilesInListOrder) {
    FakeList list({{L"a.txt", true}, {L"b.txt", false}, {L"c.txt", true}, {L"d.txt", true}});
    RunOn(list, Answer(true));
    EXPECT_EQ(questions, (std::vector<std::wstring>{L"Дублировать строки в 3 файлах ?"}));
    // b.txt is missing here: the name of an entry that is not selected is never asked for.
    EXPECT_EQ(list.asked, (std::vector<std::wstring>{L"a.txt", L"c.txt", L"d.txt"}));
    EXPECT_TRUE(Doubled(L"a.txt"));
    EXPECT_TRUE(Untouched(L"b.txt"));
    EXPECT_TRUE(Doubled(L"c.txt"));
    EXPECT_TRUE(Doubled(L"d.txt"));
}

TEST_F(BatchRunTest, OneFileGetsTheSingularQuestion) {
    FakeList list({{L"a.txt", false}, {L"b.txt", true}});
    RunOn(list, Answer(true));
    EXPECT_EQ(questions, (std::vector<std::wstring>{L"Дублировать строки в выделенном файле ?"}));
    EXPECT_TRUE(Doubled(L"b.txt"));
}

TEST_F(BatchRunTest, CancelChangesNothing) {
    FakeList list({{L"a.txt", true}, {L"b.txt", true}});
    RunOn(list, Answer(false));
    // Exactly one question shows that the run got as far as asking, so the untouched files below
    // are due to the answer and not to an empty selection.
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(Untouched(L"a.txt"));
    EXPECT_TRUE(Untouched(L"b.txt"));
}

TEST_F(BatchRunTest, NothingSelectedAsksNothingAndDoesNothing) {
    FakeList list({{L"a.txt", false}, {L"b.txt", false}});
    // The answer is yes, so only the empty selection can be what keeps the run from starting.
    RunOn(list, Answer(true));
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(Untouched(L"a.txt"));
}

TEST_F(BatchRunTest, WithoutConfirmationTheRunStartsAtOnce) {
    vrnl::Options.ConfirmRun = 0;
    FakeList list({{L"a.txt", true}, {L"b.txt", true}});
    // The answer would be no if it were asked for. Doubled files therefore prove that the
    // confirmation was skipped, not merely that it was agreed to.
    RunOn(list, Answer(false));
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(Doubled(L"a.txt"));
    EXPECT_TRUE(Doubled(L"b.txt"));
}

TEST_F(BatchRunTest, TheFirstFailureEndsTheRun) {
    FakeList list({{L"a.txt", true}, {L"gone.txt", true}, {L"c.txt", true}});
    const auto e = test::IoErrorOf([&] { RunOn(list, Answer(true)); });
    ASSERT_TRUE(e) << "no exception";
    // 2 is ERROR_FILE_NOT_FOUND: gone.txt is selected but was never made. a.txt, before it in the
    // list, stays doubled, as a run does not roll back what it has finished.
    EXPECT_EQ(e->ErrorCode, 2);
    EXPECT_TRUE(Doubled(L"a.txt"));
    EXPECT_TRUE(Untouched(L"c.txt"));
    EXPECT_EQ(list.asked, (std::vector<std::wstring>{L"a.txt", L"gone.txt", L"c.txt"})) << "read before the run";
}

// A file the rewrite would cut short stops the run as a file that cannot be read does:
// the message says which and why, the next lines where and how far the run got.
TEST_F(BatchRunTest, AFileThatWouldLoseItsEndStopsTheRunThere) {
    // A hex escape takes in every hex digit after it. The "l" of "lost" is not one, so the byte is
    // 0x1A; a word starting with a to f would be swallowed into the escape.
    test::WriteBytes(L"b.txt", "x\r\n\x1Alost\r\n");
    FakeList list({{L"a.txt", true}, {L"b.txt", true}, {L"c.txt", true}});
    try {
        RunOn(list, Answer(true));
        FAIL() << "no refusal";
    } catch (const plat::Exception& e) {
        // Only the start is compared, so the wording of the reason can change without breaking
        // this test.
        EXPECT_TRUE(e.Message().starts_with(L"Файл b.txt не изменён: ")) << test::Narrow(e.Message());
        // The first line is the full path, the second the progress: a.txt was finished before
        // b.txt stopped the run, hence 1 of 3.
        EXPECT_EQ(e.Details(), Dir() + L"b.txt\nОбработано файлов: 1 из 3");
    }
    EXPECT_TRUE(Doubled(L"a.txt"));
    EXPECT_EQ(test::ReadBytes(L"b.txt"), "x\r\n\x1Alost\r\n");
    EXPECT_TRUE(Untouched(L"c.txt"));
    EXPECT_EQ(list.deselected, (std::vector<std::wstring>{L"a.txt"}));
}

// The window's start of a run: the entries named in the list's folder, whatever the
// current directory is; Cancel gives nothing to run.
TEST_F(BatchRunTest, TheStartNamesTheEntriesInTheirFolder) {
    CreateDirectoryW(L"sub", nullptr);
    // The same name as the b.txt in the current directory but twice its length, 6 bytes against 3.
    // The size checked below thus tells which of the two files the plan looked at.
    test::WriteBytes(L"sub\\b.txt", "x\r\nx\r\n");
    FakeList list({{L"a.txt", false}, {L"b.txt", true}});
    const std::optional<vrnl::RunPlan> plan = vrnl::PrepareRun(list, Here() + L"\\sub", vrnl::Options, Answer(true), test::NoFoundQuestion);
    ASSERT_TRUE(plan);
    EXPECT_EQ(questions, (std::vector<std::wstring>{L"Дублировать строки в выделенном файле ?"}));
    ASSERT_EQ(plan->files.size(), 1u);
    const vrnl::RunFile& b = plan->files[0];
    // The position in the list, not in the plan: b.txt is the plan's only file, at 0, but the
    // list's second row. Deselecting goes by this number.
    EXPECT_EQ(b.index, 1);
    EXPECT_EQ(b.entry, L"b.txt");
    EXPECT_EQ(b.path, Here() + L"\\sub\\b.txt");
    EXPECT_EQ(b.size, 6u);
    EXPECT_EQ(b.target, b.path);
    EXPECT_TRUE(b.rewritesSource);
    EXPECT_EQ(b.keptName, L"b.txt");
    EXPECT_EQ(plan->folder, Here() + L"\\sub");
    EXPECT_FALSE(vrnl::PrepareRun(list, Here() + L"\\sub", vrnl::Options, Answer(false), test::NoFoundQuestion))
        << "Cancel";
    // Still the original bytes, although the first call was answered with yes: preparing a run
    // only plans it, and nothing is written until the plan is run.
    EXPECT_EQ(test::ReadBytes(L"sub\\b.txt"), "x\r\nx\r\n");
}

// An entry the system would trim (the list shows what the folder holds): the run
// doubles that file, not the one its name without the dot would name.
TEST_F(BatchRunTest, AnEntryEndingInADotIsThatFile) {
    test::WriteBytes(L"\\\\?\\" + Dir() + L"e.", "x\r\n");
    test::WriteBytes(L"e", "x\r\n");
    FakeList list({{L"e", false}, {L"e.", true}});
    RunOn(list, Answer(true));
    EXPECT_EQ(test::ReadBytes(L"\\\\?\\" + Dir() + L"e."), "#x\r\nx\r\n");
    EXPECT_TRUE(Untouched(L"e"));
    EXPECT_EQ(list.deselected, (std::vector<std::wstring>{L"e."}));
}

// The files after the one in hand are composed ahead on threads of their own: a failure
// at the one in hand stops them where they are, so that it is reported without waiting
// for files that will not be put in place. Held so: the failing file waits until the big
// one after it is being read, and the big one then waits for its stop.
TEST_F(BatchRunTest, AFailureStopsTheFilesComposedAhead) {
    std::string big;
    while (big.size() < 4 * 1024 * 1024) big += "a line of a big file\r\n";
    test::WriteBytes(L"big.txt", big);
    // Atomic because the hook is called on the composing threads while the test's thread reads the
    // results afterwards.
    std::atomic<bool> bigRead{false}, stopSeen{false};
    std::atomic<std::uint64_t> mostRead{0};
    vrnl::RunJob::Hooks hooks;
    // `k` is the file's place in the plan and `read` how much of it has been read so far, 0 before
    // the first read. Both waits give up after 20 seconds, so a broken run fails the checks below
    // instead of hanging.
    hooks.fill = [&](std::size_t k, std::uint64_t read, const vrnl::StopSignal& stop) {
        if (k == 0 && read == 0) test::WaitFor([&] { return bigRead.load(); }, 20000);
        if (k != 1 || read == 0) return;
        mostRead = std::max<std::uint64_t>(mostRead, read);
        // exchange returns the old value, so only the first call with something read goes on to
        // the wait. Later calls leave here, after having updated mostRead.
        if (bigRead.exchange(true)) return;
        stopSeen = test::WaitFor([&] { return stop(); }, 20000);
    };
    // gone.txt does not exist, and this line stands outside the IoErrorCode check: planning must
    // get past a missing file, and the error has to come from the run.
    vrnl::RunPlan plan = vrnl::PlanRun({{0, L"gone.txt", L"gone.txt"}, {1, L"big.txt", L"big.txt"}}, vrnl::Options);
    EXPECT_EQ(test::IoErrorCode([&] { test::RunAndWait(std::move(plan), hooks); }), 2);
    EXPECT_TRUE(bigRead) << "the big file was not being composed";
    EXPECT_TRUE(stopSeen) << "the failure did not stop the file composed ahead";
    // The big file is at least 4 MiB, so a stop that takes effect leaves the highest count short
    // of its size. Seeing the signal alone would not show that the reading ended.
    EXPECT_LT(mostRead.load(), big.size()) << "read to its end";
    EXPECT_EQ(test::ReadBytes(L"big.txt"), big);
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"a.txt", L"b.txt", L"big.txt", L"c.txt", L"d.txt"}))
        << "a temporary file or a folder was left";
}

// Where the result of each file goes, decided once as the run is planned. With no
// extension, the target is the name Windows gives the file, without the dot it would end in.
TEST(BatchRun, ThePlanSaysWhetherAFileIsRewrittenInPlace) {
    const struct {
        int toSource;
        const wchar_t* ext;
        const wchar_t* name;
        const wchar_t* target;  // its name
        bool rewritesSource;
    } cases[] = {
        {1, L"vnl", L"a.txt", L"a.txt", true},
        {0, L"vnl", L"a.txt", L"a.vnl", false},
        {0, L"TXT", L"a.txt", L"a.TXT", true},
        {0, L"", L"a.txt", L"a", false},
        {0, L"txt", L"noext", L"noext.txt", false},
        {0, L"", L"noext", L"noext", true},
        {0, L"", L"a.", L"a.", true},
        {0, L"vnl", L"a.b.txt", L"a.b.vnl", false},
        {0, L"vnl", L".profile", L".vnl", false},
    };
    // Only the last extension is replaced, so a.b.txt gives a.b.vnl, while .profile is all
    // extension and gives .vnl. Windows ignores case in names, so a.TXT is the source itself and
    // counts as rewritten in place, though the target keeps the new spelling. The names alone
    // decide here; the test makes no files.
    for (const auto& c : cases) {
        vrnl::TOptions options;
        options.ToSource = static_cast<vrnl::Flag>(c.toSource);
        options.OutExt = c.ext;
        // 3 is an arbitrary list index, chosen only to be found again unchanged in the result.
        const vrnl::RunFile f = vrnl::PlanFile({3, c.name, c.name}, options);
        EXPECT_EQ(plat::ExtractFileName(f.target), c.target) << test::Narrow(c.name) << " ." << test::Narrow(c.ext);
        EXPECT_EQ(f.rewritesSource, c.rewritesSource) << test::Narrow(c.name) << " ." << test::Narrow(c.ext);
        EXPECT_EQ(f.path, plat::GetCurrentDir() + L"\\" + c.name);
        EXPECT_EQ(f.entry, c.name);
        EXPECT_EQ(f.index, 3);
    }
}

// ---- Nothing is doubled twice -----------------------------------------------------------

// A run planned over doubled texts (the console program's, run over a folder a second
// time) looks at each file first and leaves the ones doubled already as they are, with
// nothing composed for them: a line longer than the reader's buffer among them, texts in
// their own units, and a translation.
TEST_F(BatchRunTest, ARunLeavesDoubledTextsAsTheyAre) {
    const std::string longLine(600000, 'L');
    const std::string utf16 = std::string("\xFF\xFE#\0a\0\r\0\n\0a\0\r\0\n\0", 14);
    // A pair, an empty line and a comment line: lines that need no copy do not stop a text from
    // counting as doubled.
    test::WriteBytes(L"doubled.txt", "#a\r\na\r\n\r\n# c\r\n");
    test::WriteBytes(L"long.txt", "#" + longLine + "\r\n" + longLine + "\r\n");
    test::WriteBytes(L"u16.txt", utf16);
    test::WriteBytes(L"translated.txt", "#Hello\r\nПривет\r\n");
    // The last line has no "#" copy above it. One such line is enough for the whole text to count
    // as an original.
    test::WriteBytes(L"almost.txt", "#a\r\na\r\nb\r\n");
    vrnl::RunPlan plan = vrnl::PlanRun({{0, L"doubled.txt", L"doubled.txt"},
                                        {1, L"long.txt", L"long.txt"},
                                        {2, L"u16.txt", L"u16.txt"},
                                        {3, L"translated.txt", L"translated.txt"},
                                        {4, L"almost.txt", L"almost.txt"},
                                        {5, L"a.txt", L"a.txt"}},
                                       vrnl::Options);
    std::vector<vrnl::FoundText> found;
    // Taken before the plan is moved into the run below, after which it must not be read.
    for (const vrnl::RunFile& f : plan.files) found.push_back(f.found);
    using F = vrnl::FoundText;
    EXPECT_EQ(found, (std::vector<F>{F::Doubled, F::Doubled, F::Doubled, F::Doubled, F::Original, F::Original}));
    vrnl::LeaveAsFound(plan, false);
    std::atomic<int> composing{0};
    vrnl::RunJob::Hooks hooks;
    // The first four files are the doubled ones. Calls with nothing read yet are not counted, so
    // the counter shows actual reading.
    hooks.fill = [&](std::size_t k, std::uint64_t read, const vrnl::StopSignal&) {
        if (read > 0 && k < 4) ++composing;
    };
    std::vector<vrnl::RunJob::Outcome> outcomes;
    const vrnl::RunJob::End end = test::RunAndWait(std::move(plan), hooks);
    for (const vrnl::RunJob::FileResult& r : end.results) outcomes.push_back(r.outcome);
    EXPECT_EQ(end.rewrittenInPlace, (std::vector<std::size_t>{4, 5})) << "the files left alone are not done";
    EXPECT_TRUE(end.stay.empty());
    EXPECT_EQ(composing, 0) << "a file left as it is was read";
    using O = vrnl::RunJob::Outcome;
    EXPECT_EQ(outcomes, (std::vector<O>{O::Left, O::Left, O::Left, O::Left, O::Written, O::Written}));
    EXPECT_EQ(test::ReadBytes(L"doubled.txt"), "#a\r\na\r\n\r\n# c\r\n");
    EXPECT_EQ(test::ReadBytes(L"long.txt"), "#" + longLine + "\r\n" + longLine + "\r\n");
    EXPECT_EQ(test::ReadBytes(L"u16.txt"), utf16);
    EXPECT_EQ(test::ReadBytes(L"translated.txt"), "#Hello\r\nПривет\r\n");
    // Doubling goes line by line without regard to pairs: "#a" is kept, "a" becomes "#a" and "a",
    // and "b" becomes "#b" and "b". That is what leaving doubled texts alone spares them.
    EXPECT_EQ(test::ReadBytes(L"almost.txt"), "#a\r\n#a\r\na\r\n#b\r\nb\r\n");
    EXPECT_TRUE(Doubled(L"a.txt"));
    EXPECT_EQ(test::ListFiles(Dir()),
              (std::vector<std::wstring>{L"a.txt", L"almost.txt", L"b.txt", L"c.txt", L"d.txt", L"doubled.txt",
                                         L"long.txt", L"translated.txt", L"u16.txt"}));
}

// The run button: one question about the files a look found, asked even with the
// confirmation off, naming them (five, then a count), with Да, Нет and Отмена; without
// such files the confirmation as ever. Нет runs the others only; a sibling that holds a
// translation is one such file too.
TEST_F(BatchRunTest, TheRunButtonAsksAboutFilesDoubledAlready) {
    test::WriteBytes(L"a.txt", "#Hello\r\nПривет\r\n");
    test::WriteBytes(L"lf.txt", "x\ny\n");
    // The length has to be given: built from the bare literal, the string would end at the first
    // zero byte and hold just "x".
    test::WriteBytes(L"u16.txt", std::string("x\0\r\0\n\0", 6));
    // Selected, but with no line to double. It is neither named in the question nor counted among
    // the others: of five files three are named, and the remaining count is 1, for b.txt.
    test::WriteBytes(L"empty.txt", "\r\n");
    for (const bool confirm : {true, false}) {
        // The question has to be the same in both rounds, whatever the confirmation setting is.
        vrnl::Options.ConfirmRun = vrnl::ToFlag(confirm);
        std::vector<std::wstring> asked;
        FakeList list({{L"a.txt", true}, {L"b.txt", true}, {L"empty.txt", true}, {L"lf.txt", true},
                       {L"u16.txt", true}});
        test::RunSelected(list, Answer(true), [&list](int i) { list.Deselect(i); }, [&](const std::wstring& q) {
            asked.push_back(q);
            return vrnl::FoundAnswer::Others;
        });
        EXPECT_TRUE(questions.empty()) << "the confirmation came too";
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], L"Эти файлы, похоже, дублировать не нужно:\n"
                            L"a.txt \u2014 уже продублирован\n"
                            L"lf.txt \u2014 строки в нём кончаются одним LF, и он прочитался бы как одна строка\n"
                            L"u16.txt \u2014 это не текст: в нём есть нулевые байты (может быть, это UTF-16 без "
                            L"метки)\n\n"
                            L"Да \u2014 дублировать и их.\n"
                            L"Нет \u2014 дублировать только остальные (1), а эти оставить как есть.\n"
                            L"Отмена \u2014 ничего не делать.");
        // b.txt alone, the others as they were.
        EXPECT_EQ(list.deselected, (std::vector<std::wstring>{L"b.txt"}));
        EXPECT_EQ(test::ReadBytes(L"a.txt"), "#Hello\r\nПривет\r\n");
        EXPECT_EQ(test::ReadBytes(L"lf.txt"), "x\ny\n");
        EXPECT_EQ(test::ReadBytes(L"empty.txt"), "\r\n");
        // The round has doubled b.txt. Left so, the next round would find it doubled already, name
        // it in the question and have no other file to run.
        test::WriteBytes(L"b.txt", "x\r\n");
    }
    // Да: every one of them; Отмена: nothing.
    for (const auto answer : {vrnl::FoundAnswer::None, vrnl::FoundAnswer::All}) {
        // None comes before All because it must leave both files as they were for the second round
        // to start from.
        FakeList list({{L"a.txt", true}, {L"b.txt", true}});
        test::RunSelected(list, Answer(true), {}, [&](const std::wstring&) { return answer; });
        const bool all = answer == vrnl::FoundAnswer::All;
        // The "#Hello" line is kept as it is and only "Привет" gets a copy, so saying yes to a
        // translated file puts "#Привет" between the original and its translation.
        EXPECT_EQ(test::ReadBytes(L"a.txt"), all ? "#Hello\r\n#Привет\r\nПривет\r\n" : "#Hello\r\nПривет\r\n");
        EXPECT_EQ(test::ReadBytes(L"b.txt"), all ? "#x\r\nx\r\n" : "x\r\n");
    }
    EXPECT_TRUE(questions.empty());
}

TEST_F(BatchRunTest, TheQuestionNamesFiveFilesThenACount) {
    // With results going to siblings, what is looked at is the sibling: the t*.txt files are plain
    // originals, and it is their .vnl files that hold translations.
    vrnl::Options.ToSource = vrnl::ToFlag(false);
    std::vector<FakeList::Entry> entries;
    // Seven files, two more than the question names, so the count line reads 2. a.txt has no
    // sibling yet and is the one other file.
    for (int i = 0; i < 7; ++i) {
        const std::wstring name = L"t" + std::to_wstring(i);
        test::WriteBytes(name + L".txt", "Hello\r\n");
        test::WriteBytes(name + L".vnl", "#Hello\r\nПривет\r\n");
        entries.push_back({name + L".txt", true});
    }
    entries.push_back({L"a.txt", true});
    FakeList list(entries);
    std::wstring asked;
    test::RunSelected(list, Answer(true), {}, [&](const std::wstring& q) {
        asked = q;
        return vrnl::FoundAnswer::Others;
    });
    EXPECT_EQ(asked, L"Эти файлы, похоже, дублировать не нужно:\n"
                     L"t0.txt \u2014 уже есть перевод: t0.vnl\nt1.txt \u2014 уже есть перевод: t1.vnl\n"
                     L"t2.txt \u2014 уже есть перевод: t2.vnl\nt3.txt \u2014 уже есть перевод: t3.vnl\n"
                     L"t4.txt \u2014 уже есть перевод: t4.vnl\n... и ещё 2\n\n"
                     L"Да \u2014 дублировать и их.\n"
                     L"Нет \u2014 дублировать только остальные (1), а эти оставить как есть.\n"
                     L"Отмена \u2014 ничего не делать.");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(test::ReadBytes(L"t" + std::to_wstring(i) + L".vnl"), "#Hello\r\nПривет\r\n") << i;
    // Answering Others still runs a.txt, so its sibling is made while the seven translations above
    // keep their text.
    EXPECT_EQ(test::ReadBytes(L"a.vnl"), "#x\r\nx\r\n");
}

TEST_F(BatchRunTest, FilesRewrittenInPlaceAreNoLongerSelected) {
    FakeList list({{L"a.txt", true}, {L"b.txt", false}, {L"c.txt", true}});
    RunOn(list, Answer(true));
    EXPECT_EQ(list.deselected, (std::vector<std::wstring>{L"a.txt", L"c.txt"}));
    // The same press again finds nothing to do.
    questions.clear();
    // The same list object with its selection now empty. Were the entries still selected, this
    // press would meet files that are doubled already.
    RunOn(list, Answer(true));
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(Doubled(L"a.txt"));
    EXPECT_TRUE(Doubled(L"c.txt"));
}

TEST_F(BatchRunTest, ARetryAfterAnErrorDoesJustTheRest) {
    FakeList list({{L"a.txt", true}, {L"gone.txt", true}, {L"c.txt", true}});
    EXPECT_EQ(test::IoErrorCode([&] { RunOn(list, Answer(true)); }), 2);
    // An entry is deselected once its own file is in place, not when the whole run succeeds. That
    // is what makes simply pressing again the right way to go on.
    EXPECT_EQ(list.deselected, (std::vector<std::wstring>{L"a.txt"})) << "the failed file and those after it stay";
    test::WriteBytes(L"gone.txt", "x\r\n");
    RunOn(list, Answer(true));
    // 2 and not 3: a.txt is no longer selected, so only gone.txt, which now exists, and c.txt are
    // left.
    EXPECT_EQ(questions.back(), L"Дублировать строки в 2 файлах ?");
    EXPECT_TRUE(Doubled(L"a.txt")) << "once, not twice";
    EXPECT_TRUE(Doubled(L"gone.txt"));
    EXPECT_TRUE(Doubled(L"c.txt"));
}

TEST_F(BatchRunTest, ARunToSiblingsKeepsTheSelectionButNotForASiblingThatIsTheFileItself) {
    vrnl::Options.ToSource = 0;
    FakeList list({{L"a.txt", true}, {L"c.txt", true}});
    RunOn(list, Answer(true));
    EXPECT_TRUE(list.deselected.empty()) << "a second run writes the same siblings again";
    EXPECT_TRUE(Untouched(L"a.txt"));
    EXPECT_TRUE(test::ReadBytes(L"a.vnl") == "#x\r\nx\r\n");

    vrnl::Options.OutExt = L"TXT";  // the sibling of a.txt is a.txt itself
    RunOn(list, Answer(true));
    // ToSource is still 0. What decides is whether the target is the source file, so both entries
    // are deselected just as in a run in place.
    EXPECT_EQ(list.deselected, (std::vector<std::wstring>{L"a.txt", L"c.txt"}));
    EXPECT_TRUE(Doubled(L"a.txt"));
}

// ---- Siblings that would lose a file ----------------------------------------------------

struct TargetCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and which must be unique within the suite.
    const char* name;
    std::vector<const wchar_t*> selected;
    const wchar_t* ext;
    const wchar_t* refusal;  // null: the run goes ahead
};

// WithParamInterface adds just the parameter. The fixture is a test class already, and
// TestWithParam would bring in testing::Test a second time.
class BatchRunTargetTest : public BatchRunTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(BatchRunTargetTest, TargetsAreCheckedBeforeAnythingIsTouched) {
    const TargetCase& c = GetParam();
    // All hold the same text as the fixture's files, so one Untouched check fits whichever file a
    // case involves. Making the .vnl files beforehand lets a case have a target that exists.
    for (const wchar_t* name : {L"report.txt", L"report.msg", L"report.sve", L"A.msg", L"a.vnl", L"old.txt", L"old.vnl"})
        test::WriteBytes(name, "x\r\n");
    // Listed before the run so that a refusal can be held against it: no file may appear or
    // vanish.
    const std::vector<std::wstring> before = test::ListFiles(Dir());
    vrnl::Options.ToSource = 0;
    vrnl::Options.OutExt = c.ext;
    std::vector<FakeList::Entry> entries;
    for (const wchar_t* name : c.selected) entries.push_back({name, true});
    FakeList list(entries);
    try {
        RunOn(list, Answer(true));
        // Reached only when nothing was raised, so a case that expects a refusal fails here.
        EXPECT_EQ(c.refusal, nullptr) << "the run went ahead";
        for (const wchar_t* name : c.selected) {
            const std::wstring sibling = vrnl::SiblingName(name, c.ext);
            EXPECT_EQ(test::ReadBytes(sibling), "#x\r\nx\r\n") << test::Narrow(sibling);
            // For A.msg with the extension MSG the sibling is the source, which has just been
            // doubled and cannot be untouched as well.
            if (!plat::SameFileName(sibling, name)) {
                EXPECT_TRUE(Untouched(name)) << test::Narrow(name);
            }
        }
    } catch (const plat::Exception& e) {
        // Has to stop the test: a case that expects no refusal has a null text, which the next
        // line must not compare with.
        ASSERT_NE(c.refusal, nullptr) << test::Narrow(e.Message());
        EXPECT_EQ(e.Message(), c.refusal);
        EXPECT_TRUE(questions.empty()) << "refused before the question";
        EXPECT_EQ(test::ListFiles(Dir()), before) << "no file made";
        for (const std::wstring& name : before) EXPECT_TRUE(Untouched(name.c_str())) << test::Narrow(name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BatchRun, BatchRunTargetTest,
    ::testing::Values(
        TargetCase{"ThreeFilesOneSibling",
                   {L"report.msg", L"report.sve", L"report.txt"},
                   L"vnl",
                   L"Файлы report.msg, report.sve и report.txt записали бы результат в один и тот же файл "
                   L"report.vnl.\nНи один файл не изменён."},
        TargetCase{"NamesDifferingInCase",
                   {L"A.msg", L"a.txt"},
                   L"vnl",
                   L"Файлы A.msg и a.txt записали бы результат в один и тот же файл A.vnl.\nНи один файл не изменён."},
        TargetCase{"ASiblingThatIsAnotherSelectedFile",
                   {L"A.msg", L"a.txt"},
                   L"msg",
                   L"Файл a.txt записал бы результат в файл a.msg, который тоже выделен.\nНи один файл не изменён."},
        TargetCase{"AnOldSiblingThatIsSelected",
                   {L"a.txt", L"a.vnl"},
                   L"vnl",
                   L"Файл a.txt записал бы результат в файл a.vnl, который тоже выделен.\nНи один файл не изменён."},
        TargetCase{"DifferentSiblings", {L"a.txt", L"c.txt"}, L"vnl", nullptr},
        TargetCase{"ASiblingOverAnUnselectedFile", {L"old.txt"}, L"vnl", nullptr},
        TargetCase{"OneFileWhoseSiblingIsItself", {L"A.msg"}, L"MSG", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchRunTest, InPlaceNoSiblingIsChecked) {
    test::WriteBytes(L"a.msg", "x\r\n");
    FakeList list({{L"a.msg", true}, {L"a.txt", true}});
    // To siblings, a.txt would now write into a.msg, which is selected too, and the run would be
    // refused. ToSource keeps its default here, so each result goes back to its own file and the
    // extension plays no part.
    vrnl::Options.OutExt = L"msg";
    RunOn(list, Answer(true));
    EXPECT_TRUE(Doubled(L"a.msg"));
    EXPECT_TRUE(Doubled(L"a.txt"));
}

}  // namespace
