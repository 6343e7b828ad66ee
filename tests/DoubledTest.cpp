// Telling a text that already is doubled: made texts under each pair of options, and
// the plain texts of this machine, none of which is one.

#include <windows.h>

#include <string>
#include <vector>

#include "core/CopyRule.h"
#include "tests/Reference.h"
#include "tests/TestFolder.h"

namespace {

using Rule = vrnl::CopyRule<char>;

bool Doubled(const std::vector<std::string>& lines, bool skipEmpty, bool skipHashed) {
    vrnl::DoubledCheck<char> check(Rule{skipEmpty, skipHashed, '#'});
    for (const std::string& line : lines) check.Line(line);
    return check.Doubled();
}

TEST(Doubled, MadeTextsUnderEachPairOfOptions) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        bool skipEmpty, skipHashed;
        bool doubled;
    } cases[] = {
        {"a pair", {"#a", "a"}, true, true, true},
        {"pairs, an empty line and a comment", {"#a", "a", "", "# c", "#b", "b"}, true, true, true},
        {"a comment just before its look-alike", {"#b", "#b", "b"}, true, true, true},
        {"a line without its copy", {"#a", "a", "b"}, true, true, false},
        {"a copy whose line differs", {"#a", "b"}, true, true, false},
        {"lines of their own only", {"", "# c", "#"}, true, true, false},
        {"a copy left at the end", {"#a", "a", "#b"}, true, true, true},
        {"every line copied", {"#a", "a", "#", "", "##b", "#b"}, false, false, true},
        {"an empty line without its copy", {"#a", "a", ""}, false, false, false},
        {"a comment without its copy", {"#a", "a", "#b"}, false, false, false},
        {"empty lines copied, comments not", {"#", "", "#b", "#a", "a"}, false, true, true},
        {"comments copied, empty lines not", {"##b", "#b", "", "#a", "a"}, true, false, true},
        {"a NUL-led line is empty", {std::string("\0x", 2), "#a", "a"}, true, true, true},
        {"and gets its copy where empty lines do", {std::string("#\0x", 3), std::string("\0x", 2)}, false, true, true},
    };
    for (const auto& c : cases) EXPECT_EQ(Doubled(c.lines, c.skipEmpty, c.skipHashed), c.doubled) << c.name;
}

// Lines come in pieces where they are longer than the reader's buffer: they compare as
// the same lines whole, however they are cut.
TEST(Doubled, LongLinesInPiecesCompareAsWholeOnes) {
    std::string line(300000, 'x');
    line[1] = '#';  // "x#xxx...": a line whose copy is "#x#xxx..."
    const std::string other = line.substr(0, line.size() - 1) + "y";
    const auto fed = [](const std::vector<std::string>& lines, std::size_t cut) {
        vrnl::DoubledCheck<char> check(Rule{true, true, '#'});
        for (const std::string& l : lines) {
            check.Begin();
            for (std::size_t at = 0; at < l.size(); at += cut) check.Piece(std::string_view(l).substr(at, cut));
            check.End();
        }
        return check.Doubled();
    };
    for (const std::size_t cut : {std::size_t{1} << 20, std::size_t{65536}, std::size_t{7}, std::size_t{1}}) {
        EXPECT_TRUE(fed({"#" + line, line}, cut)) << cut;
        EXPECT_FALSE(fed({"#" + line, other}, cut)) << cut;
        EXPECT_FALSE(fed({"#" + line, line + "x"}, cut)) << cut;
        EXPECT_TRUE(fed({"# a comment", "#" + line, line, ""}, cut)) << cut;
    }
}

// The plain texts under /usr/share (drive Z: is the whole Unix file system): none is
// doubled under any options, and each, doubled, is.
std::vector<std::wstring> PlainTexts() {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW fd;
    const std::wstring doc = L"Z:\\usr\\share\\doc\\";
    HANDLE h = FindFirstFileW((doc + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        for (const wchar_t* file : {L"\\copyright", L"\\README", L"\\NEWS", L"\\README.txt"}) {
            const std::wstring path = doc + name + file;
            if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) found.push_back(path);
        }
    } while (FindNextFileW(h, &fd) && found.size() < 400);
    FindClose(h);
    return found;
}

TEST(Doubled, NoPlainTextOfThisMachineIsTakenForADoubledOne) {
    const std::vector<std::wstring> texts = PlainTexts();
    ASSERT_GE(texts.size(), 50u) << "too few texts under /usr/share/doc to say anything";
    int withCopies = 0;
    for (const std::wstring& path : texts) {
        const std::string bytes = test::ReadBytes(path);
        for (const bool skipEmpty : {true, false})
            for (const bool skipHashed : {true, false}) {
                EXPECT_FALSE(Doubled(test::ReferenceLines(bytes), skipEmpty, skipHashed))
                    << test::Narrow(path) << " " << skipEmpty << skipHashed;
                const std::vector<std::string> doubled =
                    test::ReferenceLines(test::ReferenceDoubled(bytes, skipEmpty, skipHashed));
                // Doubled, it is one (lines of any length), unless no line of it gets a copy.
                const Rule rule{skipEmpty, skipHashed, '#'};
                bool anyCopy = false;
                for (const std::string& line : test::ReferenceLines(bytes)) anyCopy = anyCopy || rule.WantsCopy(line);
                if (!anyCopy) continue;
                ++withCopies;
                EXPECT_TRUE(Doubled(doubled, skipEmpty, skipHashed))
                    << test::Narrow(path) << " " << skipEmpty << skipHashed;
            }
    }
    EXPECT_GT(withCopies, 0);
}

}  // namespace
