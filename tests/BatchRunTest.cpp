#include "core/BatchRun.h"
#include "core/Options.h"
#include "platform/io/IoError.h"
#include "tests/IoErrorCheck.h"
#include "tests/TestFolder.h"

namespace {

// The file list as the run sees it, remembering which entries the run asked for.
class FakeList : public vrnl::FileEntries {
public:
    struct Entry {
        std::wstring name;
        bool selected;
    };
    explicit FakeList(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    int Count() const override { return static_cast<int>(entries_.size()); }
    bool Selected(int i) const override { return entries_[i].selected; }
    std::wstring Item(int i) const override {
        asked.push_back(entries_[i].name);
        return entries_[i].name;
    }
    mutable std::vector<std::wstring> asked;

private:
    std::vector<Entry> entries_;
};

class BatchRunTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        vrnl::SetDefaultOptions();
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt", L"d.txt"}) test::WriteBytes(name, "x\r\n");
    }
    // A confirmation that records its questions and gives a fixed answer.
    vrnl::ConfirmFn Answer(bool ok) {
        return [this, ok](const std::wstring& q) {
            questions.push_back(q);
            return ok;
        };
    }
    static bool Doubled(const wchar_t* name) { return test::ReadBytes(name) == "#x\r\nx\r\n"; }
    static bool Untouched(const wchar_t* name) { return test::ReadBytes(name) == "x\r\n"; }

    std::vector<std::wstring> questions;
};

TEST(BatchRun, QuestionTexts) {
    EXPECT_EQ(vrnl::ConfirmQuestion(1), L"Дублировать строки в выделенном файле ?");
    EXPECT_EQ(vrnl::ConfirmQuestion(3), L"Дублировать строки в 3 файлах ?");
    EXPECT_EQ(vrnl::ConfirmQuestion(12), L"Дублировать строки в 12 файлах ?");
}

TEST_F(BatchRunTest, OkProcessesTheSelectedFilesInListOrder) {
    FakeList list({{L"a.txt", true}, {L"b.txt", false}, {L"c.txt", true}, {L"d.txt", true}});
    vrnl::RunBatch(list, Answer(true));
    EXPECT_EQ(questions, (std::vector<std::wstring>{L"Дублировать строки в 3 файлах ?"}));
    EXPECT_EQ(list.asked, (std::vector<std::wstring>{L"a.txt", L"c.txt", L"d.txt"}));
    EXPECT_TRUE(Doubled(L"a.txt"));
    EXPECT_TRUE(Untouched(L"b.txt"));
    EXPECT_TRUE(Doubled(L"c.txt"));
    EXPECT_TRUE(Doubled(L"d.txt"));
}

TEST_F(BatchRunTest, OneFileGetsTheSingularQuestion) {
    FakeList list({{L"a.txt", false}, {L"b.txt", true}});
    vrnl::RunBatch(list, Answer(true));
    EXPECT_EQ(questions, (std::vector<std::wstring>{L"Дублировать строки в выделенном файле ?"}));
    EXPECT_TRUE(Doubled(L"b.txt"));
}

TEST_F(BatchRunTest, CancelChangesNothing) {
    FakeList list({{L"a.txt", true}, {L"b.txt", true}});
    vrnl::RunBatch(list, Answer(false));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(list.asked.empty());
    EXPECT_TRUE(Untouched(L"a.txt"));
    EXPECT_TRUE(Untouched(L"b.txt"));
}

TEST_F(BatchRunTest, NothingSelectedAsksNothingAndDoesNothing) {
    FakeList list({{L"a.txt", false}, {L"b.txt", false}});
    vrnl::RunBatch(list, Answer(true));
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(Untouched(L"a.txt"));
}

TEST_F(BatchRunTest, WithoutConfirmationTheRunStartsAtOnce) {
    vrnl::Options.ConfirmRun = 0;
    FakeList list({{L"a.txt", true}, {L"b.txt", true}});
    vrnl::RunBatch(list, Answer(false));
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(Doubled(L"a.txt"));
    EXPECT_TRUE(Doubled(L"b.txt"));
}

TEST_F(BatchRunTest, TheFirstFailureEndsTheRun) {
    FakeList list({{L"a.txt", true}, {L"gone.txt", true}, {L"c.txt", true}});
    const auto e = test::IoErrorOf([&] { vrnl::RunBatch(list, Answer(true)); });
    ASSERT_TRUE(e) << "no exception";
    EXPECT_EQ(e->ErrorCode, 2);
    EXPECT_TRUE(Doubled(L"a.txt"));
    EXPECT_TRUE(Untouched(L"c.txt"));
    EXPECT_EQ(list.asked, (std::vector<std::wstring>{L"a.txt", L"gone.txt"}));
}

}  // namespace
