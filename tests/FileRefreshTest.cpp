// A refresh as a file of a run: both texts read by the reading rules in their own units,
// the result put in place as a doubled text is, and the refusals that leave a file as it
// was.

#include <windows.h>

#include <string>
#include <vector>

#include "core/Options.h"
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
        vrnl::RunJob job(
            vrnl::PlanRun({{0, L"tr.txt", L"tr.txt", L"new.txt"}}, vrnl::Options, true, vrnl::RunKind::Refresh));
        job.Wait();
        job.PutAwayKept(nullptr);
        if (job.Error()) std::rethrow_exception(job.Error());
        return job.Read().counts;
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
         L"Файл tr.txt не изменён: у него и у нового оригинала new.txt разные метки кодировки (UTF-8 и без метки)."},
        {"not a doubled file", "#a\r\nA\r\nb\r\n", "a\r\n",
         L"Файл tr.txt не изменён: он не читается как файл с удвоенными строками при нынешних параметрах (строка 3)."},
        {"a mark without its pair", "#| a\r\n\r\n", "a\r\n",
         L"Файл tr.txt не изменён: за пометкой «#|» в строке 1 не следуют копия строки и её перевод."},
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
            EXPECT_EQ(e.Details(), Dir() + L"tr.txt") << c.name;
        }
        EXPECT_EQ(test::ReadBytes(L"tr.txt"), c.translated) << c.name;
        EXPECT_EQ(test::ReadBytes(L"new.txt"), c.fresh) << c.name;
        EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"new.txt", L"tr.txt"})) << c.name;
    }
    EXPECT_TRUE(test::TrashedFrom(Here()).empty());
}

}  // namespace
