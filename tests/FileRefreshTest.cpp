// A refresh as a file of a run: both texts read by the reading rules in their own units,
// the result put in place as a doubled text is, and the refusals that leave a file as it
// was.

#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/Refresh.h"
#include "core/RunJob.h"
#include "core/RunPlan.h"
#include "platform/io/IoError.h"
#include "tests/RunAndWait.h"
#include "tests/TestFolder.h"
#include "tests/Trash.h"

using namespace std::string_literals;

namespace {

class FileRefreshTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        vrnl::SetDefaultOptions();
    }
    // Refreshes tr.txt against new.txt with the Options, as a run in place does; the
    // run's counts.
    static vrnl::RefreshCounts Refresh() {
        return test::RunAndWait(
                   vrnl::PlanRun({{0, L"tr.txt", L"tr.txt", L"new.txt"}}, vrnl::Options, true, vrnl::RunKind::Refresh))
            .counts;
    }
};

// UTF-16 LE in its own units, its mark kept: "a" kept, "b" changed a little ("bbbb" to
// "bbbc"), "c" new.
std::string Utf16(const std::u16string& text) {
    return "\xFF\xFE"s + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

TEST_F(FileRefreshTest, AMarkedFileIsRefreshedInItsOwnUnits) {
    test::WriteBytes(L"tr.txt", Utf16(u"#aaaa\r\nAAAA\r\n#bbbb\r\nBBBB\r\n"));
    test::WriteBytes(L"new.txt", Utf16(u"aaaa\r\nbbbc\r\nc\r\n"));
    const vrnl::RefreshCounts counts = Refresh();
    EXPECT_EQ(test::ReadBytes(L"tr.txt"), Utf16(u"#aaaa\r\nAAAA\r\n#| bbbb\r\n#bbbc\r\nBBBB\r\n#c\r\nc\r\n"));
    EXPECT_EQ(counts.unchanged, 1u);
    EXPECT_EQ(counts.changed, 1u);
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.removed, 0u);
}

// Against the very original it was made from, the file stays as it is, byte for byte:
// nothing is put in place, so nothing is kept or recycled, and a byte of padding after
// its end stays too.
TEST_F(FileRefreshTest, AgainstItsOwnOriginalNothingChanges) {
    const std::string translated = "#a\r\nA\r\n\r\n# c\r\n#b\r\nB\r\n\x1A";
    test::WriteBytes(L"tr.txt", translated);
    test::WriteBytes(L"new.txt", "a\r\n\r\n# c\r\nb\r\n");
    const vrnl::RefreshCounts counts = Refresh();
    EXPECT_EQ(test::ReadBytes(L"tr.txt"), translated);
    EXPECT_EQ(counts.unchanged, 4u);
    EXPECT_TRUE(test::TrashedFrom(Here()).empty()) << "something was replaced";
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"new.txt", L"tr.txt"}));
}

// Each refusal names the file and why, and leaves both files as they were.
TEST_F(FileRefreshTest, RefusalsLeaveTheFilesAsTheyWere) {
    const struct {
        const char* name;
        std::string translated, fresh;
        std::wstring message;
    } cases[] = {
        {"marks that differ", "\xEF\xBB\xBF#a\r\nA\r\n", "a\r\n",
         L"Файл tr.txt не изменён: у него и у нового оригинала new.txt разные метки кодировки (UTF-8 с меткой и без метки)."},
        {"not a doubled file", "#a\r\nA\r\nb\r\n", "a\r\n",
         L"Файл tr.txt не изменён: он не читается как файл с удвоенными строками при нынешних параметрах (строка 3)."},
        {"an original line that would read as a mark", "#a\r\nA\r\n", "a\r\n#| b\r\n",
         L"Файл tr.txt не изменён: строка 2 нового оригинала new.txt читалась бы в нём как пометка «#|»."},
        {"data after the end of the translation", "#a\r\nA\r\n\x1Ax", "a\r\n",
         L"Файл tr.txt не изменён: текст в нём кончается символом конца текста (Ctrl+Z, код 26), а за ним идут "
         L"другие данные, которые при дублировании пропали бы."},
        {"an odd UTF-16 original", Utf16(u"#a\r\nA\r\n"), Utf16(u"a\r\n") + "x",
         L"Файл new.txt не изменён: он начинается с метки кодировки UTF-16 LE, но его длина после метки не кратна 2 "
         L"байтам."},
    };
    for (const auto& c : cases) {
        test::WriteBytes(L"tr.txt", c.translated);
        test::WriteBytes(L"new.txt", c.fresh);
        try {
            Refresh();
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const plat::Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
            EXPECT_EQ(e.Details(), Dir() + L"tr.txt\nОбработано файлов: 0 из 1") << c.name;
        }
        EXPECT_EQ(test::ReadBytes(L"tr.txt"), c.translated) << c.name;
        EXPECT_EQ(test::ReadBytes(L"new.txt"), c.fresh) << c.name;
        EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"new.txt", L"tr.txt"})) << c.name;
    }
    EXPECT_TRUE(test::TrashedFrom(Here()).empty());
}

// The lines of `text` (CR LF after each) as the units of U in memory.
template <class U>
std::vector<std::basic_string_view<U>> SplitAtCrLf(const std::basic_string<U>& text) {
    std::vector<std::basic_string_view<U>> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find(U('\r'), at);
        lines.emplace_back(text.data() + at, end - at);
        at = end + 2;
    }
    return lines;
}

// What the refresh itself gives for the two texts, written out as a file has it.
template <class U>
std::basic_string<U> RefreshedText(const std::basic_string<U>& translated, const std::basic_string<U>& fresh) {
    using Prefix = typename vrnl::RefreshLine<U>::Prefix;
    vrnl::RefreshWorkspace workspace;
    vrnl::RefreshCounts counts;
    const vrnl::RefreshUnits<U> units{U('#'), U('|'), U(' ')};
    const auto doubled = SplitAtCrLf(translated), original = SplitAtCrLf(fresh);
    // The default options: empty and "#"-led lines get no copy.
    vrnl::Refresh<U>(doubled, original, true, true, units, workspace, counts);
    std::basic_string<U> text;
    vrnl::RefreshLine<U> lines[3];
    for (std::size_t j = 0; j < original.size(); ++j) {
        const std::size_t n = vrnl::RefreshedLines<U>(workspace, doubled, original, j, lines);
        for (std::size_t k = 0; k < n; ++k) {
            if (lines[k].prefix != Prefix::None) text += U('#');
            if (lines[k].prefix == Prefix::Mark) text += {U('|'), U(' ')};
            text.append(lines[k].text);
            text += {U('\r'), U('\n')};
        }
    }
    return text;
}

// Files large and small, in one byte and two, refreshed in one run, several at once:
// each comes out as the refresh of its own two texts, whatever the others were.
TEST_F(FileRefreshTest, ARunOfManyFilesGivesEachItsOwnResult) {
    std::mt19937 rng(5);
    struct File {
        std::wstring translated, fresh;
        std::string expected;
    };
    std::vector<File> files;
    std::vector<vrnl::RunSource> sources;
    for (int k = 0; k < 9; ++k) {
        std::string translated, fresh;
        const std::size_t lines = k % 3 == 0 ? 20000 : 1 + rng() % 40;
        for (std::size_t i = 0; i < lines; ++i) {
            // Repeated lines among them, so that some move.
            std::string line = "line ";
            line += std::to_string(rng() % (lines / 2 + 1));
            line += " of ";
            line += std::to_string(k);
            translated += "#" + line + "\r\ntranslation ";
            translated += std::to_string(i) + "\r\n";
            const unsigned draw = rng() % 20;
            if (draw == 0) continue;
            fresh += (draw == 1 ? line + "x" : line) + "\r\n";
            if (draw == 2) fresh += "new\r\n";
        }
        const std::wstring n = std::to_wstring(k);
        File file{L"tr" + n + L".txt", L"new" + n + L".txt", {}};
        if (k % 2) {
            const std::u16string t16(translated.begin(), translated.end()), f16(fresh.begin(), fresh.end());
            test::WriteBytes(file.translated, Utf16(t16));
            test::WriteBytes(file.fresh, Utf16(f16));
            file.expected = Utf16(RefreshedText(t16, f16));
        } else {
            test::WriteBytes(file.translated, translated);
            test::WriteBytes(file.fresh, fresh);
            file.expected = RefreshedText(translated, fresh);
        }
        sources.emplace_back(k, file.translated, file.translated, file.fresh);
        files.push_back(file);
    }
    test::RunAndWait(vrnl::PlanRun(sources, vrnl::Options, true, vrnl::RunKind::Refresh));
    for (const File& file : files) EXPECT_EQ(test::ReadBytes(file.translated), file.expected);
}

}  // namespace
