// What is left to translate, read on a thread of its own: each file's numbers in list
// order, why a file has none, what is read since a moment, and a stop that ends the
// reading between files and within one.

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/StatsJob.h"
#include "core/TranslationStats.h"
#include "tests/StatsFixture.h"
#include "tests/TestFolder.h"

namespace {

using vrnl::StatsJob;

class StatsJobTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        test::WriteBytes(L"tr.txt", test::kStatsTranslated);
        test::WriteBytes(L"un.txt", test::kStatsUntranslated);
        test::WriteBytes(L"m.txt", test::kStatsMarked);
        test::WriteBytes(L"plain.txt", test::kStatsPlain);
    }
    static StatsJob::State ReadToEnd(const StatsJob& job) {
        EXPECT_TRUE(test::WaitFor([&] { return job.Read(0).finished; }, 20000));
        return job.Read(0);
    }
};

// The program's own: empty lines and lines that begin with "#" get no copy.
vrnl::TOptions Defaults() {
    vrnl::TOptions options;
    options.SkipEmpty = 1;
    options.SkipHashed = 1;
    return options;
}

struct Numbers {
    std::size_t pairs, translated, untranslated, marked, notDoubledAt;
};

Numbers NumbersOf(const vrnl::TranslationStats& s) {
    return {s.pairs, s.translated, s.untranslated, s.marked, s.notDoubledAt};
}

TEST_F(StatsJobTest, EachFileInOrderWithItsNumbersOrWhyItHasNone) {
    const std::vector<std::wstring> paths = {Dir() + L"tr.txt", Dir() + L"un.txt", Dir() + L"m.txt",
                                             Dir() + L"plain.txt", Dir() + L"gone.txt"};
    const StatsJob job(paths, Defaults());
    const StatsJob::State state = ReadToEnd(job);
    ASSERT_EQ(state.read, 5u);
    ASSERT_EQ(state.fresh.size(), 5u);
    const struct {
        Numbers numbers;
        bool counted;
        const wchar_t* words;  // what a row says in place of numbers
    } expected[] = {
        {{2, 2, 0, 0, 0}, true, L""},      {{1, 0, 1, 0, 0}, true, L""},
        {{3, 1, 1, 1, 0}, true, L""},      {{0, 0, 0, 0, 1}, false, L"не продублирован (строка 1)"},
        {{0, 0, 0, 0, 0}, false, nullptr},
    };
    for (std::size_t k = 0; k < 5; ++k) {
        const StatsJob::FileStats& f = state.fresh[k];
        SCOPED_TRACE(test::Narrow(paths[k]));
        EXPECT_EQ(f.path, paths[k]);
        const Numbers n = NumbersOf(f.stats);
        EXPECT_EQ(n.pairs, expected[k].numbers.pairs);
        EXPECT_EQ(n.translated, expected[k].numbers.translated);
        EXPECT_EQ(n.untranslated, expected[k].numbers.untranslated);
        EXPECT_EQ(n.marked, expected[k].numbers.marked);
        EXPECT_EQ(n.notDoubledAt, expected[k].numbers.notDoubledAt);
        EXPECT_EQ(f.Counted(), expected[k].counted);
        if (expected[k].words) {
            EXPECT_EQ(vrnl::NoStatsText(f), expected[k].words);
        }
        EXPECT_TRUE(f.stats.left.empty()) << "no lines asked for";
    }
    // The file that is not there: the failure as a box says it, on one line in a row.
    EXPECT_NE(state.fresh[4].failure.find(L'\n'), std::wstring::npos) << "a box's text of more than one line";
    const std::wstring words = vrnl::NoStatsText(state.fresh[4]);
    EXPECT_EQ(words.rfind(L"File not found.", 0), 0u) << test::Narrow(words);
    EXPECT_EQ(words.find(L'\n'), std::wstring::npos) << test::Narrow(words);
    EXPECT_NE(words.find(L"gone.txt"), std::wstring::npos) << "the cause names the file: " << test::Narrow(words);

    // What has come since a moment: only the files after those known.
    const StatsJob::State since = job.Read(3);
    EXPECT_EQ(since.read, 5u);
    ASSERT_EQ(since.fresh.size(), 2u);
    EXPECT_EQ(since.fresh[0].path, paths[3]);
    EXPECT_TRUE(job.Read(5).fresh.empty());
}

TEST_F(StatsJobTest, TheOptionsSayWhichLinesGotCopies) {
    // An empty line with no copy above it is a line skipped, unless empty lines are copied.
    for (const bool skipEmpty : {true, false}) {
        vrnl::TOptions options = Defaults();
        options.SkipEmpty = vrnl::ToFlag(skipEmpty);
        const StatsJob job({Dir() + L"tr.txt"}, options);
        const StatsJob::State state = ReadToEnd(job);
        ASSERT_EQ(state.fresh.size(), 1u);
        EXPECT_EQ(state.fresh[0].stats.notDoubledAt, skipEmpty ? 0u : 3u) << "skipEmpty " << skipEmpty;
    }
}

TEST_F(StatsJobTest, AStopEndsTheReadingBeforeTheFileHeld) {
    for (const bool cancelFirst : {true, false}) {
        SCOPED_TRACE(cancelFirst ? "Cancel, then the end" : "the end alone");
        test::StatsHold hold(1);
        int endedSeen = 0;
        {
            StatsJob job({Dir() + L"tr.txt", Dir() + L"un.txt", Dir() + L"m.txt"}, Defaults(), hold.Hooks());
            ASSERT_TRUE(test::WaitFor([&] { return hold.holding.load(); }, 20000));
            const StatsJob::State held = job.Read(0);
            EXPECT_FALSE(held.finished);
            ASSERT_EQ(held.fresh.size(), 1u) << "the file before the one held";
            if (cancelFirst) {
                job.Cancel();
                ASSERT_TRUE(test::WaitFor([&] { return job.Read(0).finished; }, 20000));
                const StatsJob::State stopped = job.Read(0);
                EXPECT_EQ(stopped.read, 1u) << "nothing read after the stop";
                endedSeen = hold.ended;
            }
        }
        // The end of the job waits for its thread, which told its end once.
        EXPECT_EQ(hold.ended, 1);
        if (cancelFirst) {
            EXPECT_EQ(endedSeen, 1) << "told at the moment the state said finished";
        }
    }
}

TEST_F(StatsJobTest, ALargeFileHeedsAStopAsItsLinesAreRead) {
    std::string big;
    std::size_t pairs = 0;
    for (; big.size() < 4 * 1024 * 1024; ++pairs) big += "#a line of a big file\r\nстрока большого файла\r\n";
    test::WriteBytes(L"big.txt", big);
    std::atomic<bool> stop{false};
    EXPECT_EQ(vrnl::StatsOf(Dir() + L"big.txt", Defaults(), false, vrnl::StopSignal(&stop)).pairs, pairs);
    stop = true;
    EXPECT_THROW(vrnl::StatsOf(Dir() + L"big.txt", Defaults(), false, vrnl::StopSignal(&stop)), vrnl::ERunCancelled);
    // In the job: asked to stop as the big file's reading starts, it reads none of it, and
    // nothing after it.
    std::atomic<StatsJob*> self{nullptr};
    std::atomic<int> ended{0};
    StatsJob::Hooks hooks;
    hooks.reading = [&](std::size_t k, const vrnl::StopSignal&) {
        while (!self) Sleep(1);
        if (k == 0) self.load()->Cancel();
    };
    hooks.ended = [&] { ++ended; };
    StatsJob job({Dir() + L"big.txt", Dir() + L"tr.txt"}, Defaults(), hooks);
    self = &job;
    ASSERT_TRUE(test::WaitFor([&] { return job.Read(0).finished; }, 20000));
    EXPECT_EQ(job.Read(0).read, 0u);
    EXPECT_EQ(ended, 1);
}

}  // namespace
