// Telling a text that is doubled already from one to double: one table of texts, each
// looked at as a run looks at a file, and read as a refresh reads it; long lines in
// pieces; and the plain texts of this machine, none of which is doubled until it is.

#include <windows.h>

#include <string>
#include <vector>

#include "core/DoubledText.h"
#include "core/TextLook.h"
#include "tests/Reference.h"
#include "tests/TestFolder.h"

namespace {

using vrnl::FoundText;

vrnl::TOptions OptionsOf(bool skipEmpty, bool skipHashed) {
    vrnl::TOptions options;
    options.SkipEmpty = vrnl::ToFlag(skipEmpty);
    options.SkipHashed = vrnl::ToFlag(skipHashed);
    return options;
}

vrnl::DoubledRule<char> RuleOf(bool skipEmpty, bool skipHashed) {
    return vrnl::DoubledRule<char>::Of(OptionsOf(skipEmpty, skipHashed), plat::ByteOrder::Little);
}

// The refresh's reading of `lines`, one letter a unit: P a pair, M a marked pair, L a
// lone line; "fault at N" where no reading accounts for line N.
std::string Reading(const std::vector<std::string>& text, const vrnl::DoubledRule<char>& rule) {
    const std::vector<std::string_view> lines(text.begin(), text.end());
    std::vector<vrnl::TextUnit> units;
    const vrnl::ReadingFault fault = vrnl::ReadDoubledText(lines, rule, units);
    if (fault.line) return "fault at " + std::to_string(fault.line);
    std::string shape;
    for (const vrnl::TextUnit& u : units)
        shape += u.kind == vrnl::UnitKind::Pair ? 'P' : u.kind == vrnl::UnitKind::MarkedPair ? 'M' : 'L';
    return shape;
}

class Doubled : public test::FolderTest {};

TEST_F(Doubled, TheRuleOverTextsOfEveryKind) {
    const std::string nul("\0", 1);
    const struct {
        const char* name;
        std::string bytes;
        bool skipEmpty, skipHashed;
        FoundText found;
        const char* reading;  // the refresh's, for texts of bytes; nullptr where it is not asked
    } cases[] = {
        // Translated and untranslated: a pair is a copy and any line under it.
        {"translated", "#Hello\r\nПривет\r\n#Good bye\r\nПока\r\n", true, true, FoundText::Doubled, "PP"},
        {"untranslated", "#a\r\na\r\n\r\n#b\r\n", true, true, FoundText::Doubled, "PLL"},
        {"a translation that begins with #", "#Hello\r\n#Привет\r\n#a\r\nb\r\n", true, true, FoundText::Doubled,
         "LLP"},
        {"a line of its own, then a pair", "#comment\r\n#Open\r\nOpen\r\n", true, true, FoundText::Doubled, "LP"},
        {"comments above a pair", "# a\r\n# b\r\n#Hello\r\nПривет\r\n", true, true, FoundText::Doubled, "LLP"},
        {"every line copied", "#a\r\nA\r\n#\r\n\r\n##b\r\n#B\r\n", false, false, FoundText::Doubled, "PPP"},
        {"a copy of a #-line, copied", "## c\r\nx\r\n", true, false, FoundText::Doubled, "P"},
        // A NUL-led line is empty (the reading), but a file that holds NUL bytes without a
        // mark is no text to double (the look).
        {"a NUL-led line is empty", nul + "x\r\n#a\r\nb\r\n", true, true, FoundText::NotText, "LP"},
        // Marked: the mark stands above its pair's copy.
        {"marked", "#| Good bye\r\n#Good bye!\r\nПока\r\n", true, true, FoundText::Doubled, "M"},
        {"a mark among pairs", "#a\r\nA\r\n#| Old\r\n#New\r\nНовый\r\n", true, true, FoundText::Doubled, "PM"},
        {"a mark that reads as a copy", "#| x\r\nperevod\r\n", true, true, FoundText::Doubled, "P"},
        {"a mark at the end", "#a\r\nb\r\n#| x\r\n", true, true, FoundText::Doubled, "PL"},
        {"a mark at the end, #-lines copied", "#a\r\nb\r\n#| x\r\n", true, false, FoundText::Original,
         "fault at 3"},
        // UTF-16 and UTF-32, in their own units.
        {"UTF-16 LE", std::string("\xFF\xFE#\0a\0\r\0\n\0A\0\r\0\n\0", 14), true, true, FoundText::Doubled, nullptr},
        {"UTF-16 BE", std::string("\xFE\xFF\0#\0a\0\r\0\n\0A\0\r\0\n", 14), true, true, FoundText::Doubled, nullptr},
        {"UTF-16 LE, an original", std::string("\xFF\xFE" "a\0\r\0\n\0", 8), true, true, FoundText::Original,
         nullptr},
        {"UTF-32 LE", std::string("\xFF\xFE\0\0#\0\0\0a\0\0\0\r\0\0\0\n\0\0\0A\0\0\0\r\0\0\0\n\0\0\0", 28), true,
         true, FoundText::Doubled, nullptr},
        // Its doubling is itself: lone lines alone, each ended by CR LF.
        {"one empty line", "\r\n", true, true, FoundText::SameWhenDoubled, "L"},
        {"empty lines only", "\r\n\r\n\r\n", true, true, FoundText::SameWhenDoubled, "LLL"},
        {"#-lines only", "#\r\n#\r\n", true, true, FoundText::SameWhenDoubled, "LL"},
        {"nothing at all", "", true, true, FoundText::Original, "L"},
        {"a lone CR ends the line", "\r", true, true, FoundText::Original, "L"},
        {"no line end at the end", "#", true, true, FoundText::Original, "L"},
        {"a Ctrl+Z after the lines", "\r\n\x1A", true, true, FoundText::Original, "L"},
        {"empty lines, copied", "\r\n", false, true, FoundText::Original, "fault at 1"},
        // Originals that merely hold "#" lines: a line the options copy that no reading
        // makes a translation.
        {"a header, then lines", "# header\r\na\r\nb\r\n", true, true, FoundText::Original, "fault at 3"},
        {"a pair, then a line", "#a\r\na\r\nb\r\n", true, true, FoundText::Original, "fault at 3"},
        {"lines only", "Hello\r\nWorld\r\n", true, true, FoundText::Original, "fault at 1"},
        {"a copy left at the end", "#a\r\na\r\n#b\r\n", false, false, FoundText::Original, "fault at 3"},
        {"a comment without its copy", "#a\r\na\r\n#b\r\nc\r\nd\r\n", false, false, FoundText::Original,
         "fault at 5"},
        {"an empty line without its copy", "#a\r\na\r\n\r\nb\r\n", false, true, FoundText::Original, "fault at 3"},
        // Not for doubling at all.
        {"LF line ends", "#a\na\nb\n", true, true, FoundText::OneLine, nullptr},
        {"LF line ends, UTF-16", std::string("\xFF\xFE" "a\0\n\0b\0\n\0", 10), true, true, FoundText::OneLine,
         nullptr},
        {"a lone LF inside a line", "a\nb\r\nc\r\n", true, true, FoundText::Original, nullptr},
        {"UTF-16 without its mark", std::string("a\0\r\0\n\0", 6), true, true, FoundText::NotText, nullptr},
        {"a program", std::string("MZ\x90\0\x03\0\0\0", 8), true, true, FoundText::NotText, nullptr},
        {"a NUL in a marked UTF-8 text", "\xEF\xBB\xBFx" + nul + "\r\n", true, true, FoundText::Original, nullptr},
    };
    for (const auto& c : cases) {
        test::WriteBytes(L"t.txt", c.bytes);
        EXPECT_EQ(vrnl::LookAtFile(L"t.txt", OptionsOf(c.skipEmpty, c.skipHashed)), c.found) << c.name;
        if (c.reading) {
            EXPECT_EQ(Reading(test::ReferenceLines(c.bytes), RuleOf(c.skipEmpty, c.skipHashed)), c.reading) << c.name;
        }
    }
}

// A look reads only as far as decides: an original is decided at its first line (a NUL
// past the first block is not seen), a doubled text is read to its end.
TEST_F(Doubled, AnOriginalIsDecidedAtItsFirstLines) {
    std::string text = "Hello\r\n";
    text += std::string(200000, 'x') + std::string("\0", 1) + "\r\n";
    test::WriteBytes(L"t.txt", text);
    EXPECT_EQ(vrnl::LookAtFile(L"t.txt", OptionsOf(true, true)), FoundText::Original);
    // One line at the end that no reading takes.
    test::WriteBytes(L"d.txt", "#a\r\nA\r\n" + std::string(200000, '#') + "\r\nb\r\n");
    EXPECT_EQ(vrnl::LookAtFile(L"d.txt", OptionsOf(true, true)), FoundText::Original);
    test::WriteBytes(L"d.txt", "#a\r\nA\r\n" + std::string(200000, '#') + "\r\n");
    EXPECT_EQ(vrnl::LookAtFile(L"d.txt", OptionsOf(true, true)), FoundText::Doubled);
}

// Lines come in pieces where they are longer than the reader's buffer: what a line can be
// is told by its first units, however it is cut.
TEST(DoubledCheck, LongLinesInPiecesReadAsWholeOnes) {
    const std::string line(300000, 'x');
    const auto fed = [](const std::vector<std::string>& lines, std::size_t cut) {
        vrnl::DoubledCheck<char> check(RuleOf(true, true));
        std::uint64_t units = 0;
        for (const std::string& l : lines) {
            check.Begin();
            for (std::size_t at = 0; at < l.size(); at += cut) check.Piece(std::string_view(l).substr(at, cut));
            check.End();
            units += l.size() + 2;
        }
        return check.Verdict(units);
    };
    using V = vrnl::TextVerdict;
    for (const std::size_t cut : {std::size_t{1} << 20, std::size_t{65536}, std::size_t{2}, std::size_t{1}}) {
        EXPECT_EQ(fed({"#" + line, "перевод"}, cut), V::Doubled) << cut;
        EXPECT_EQ(fed({"#" + line, line, line}, cut), V::Original) << cut;
        EXPECT_EQ(fed({"#| " + line, "#" + line, line}, cut), V::Doubled) << cut;
        EXPECT_EQ(fed({"#" + line, "#" + line}, cut), V::Doubled) << cut;
        EXPECT_EQ(fed({"#", "", "#"}, cut), V::SameWhenDoubled) << cut;
    }
}

// The plain texts under /usr/share (drive Z: is the whole Unix file system): none is
// doubled under any options; each one doubled is, and stays so once every line under
// a copy has been "translated".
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

// Every line under a copy replaced by another text.
std::string Translated(const std::string& doubled, const vrnl::DoubledRule<char>& rule) {
    const std::vector<std::string> lines = test::ReferenceLines(doubled);
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    std::vector<vrnl::TextUnit> units;
    if (vrnl::ReadDoubledText(views, rule, units).line) return {};
    std::vector<std::string> out = lines;
    for (const vrnl::TextUnit& u : units)
        if (u.kind != vrnl::UnitKind::Lone) out[u.line + 1] = "перевод " + std::to_string(u.line);
    std::string text;
    for (const std::string& l : out) text += l + "\r\n";
    return text;
}

TEST(DoubledCheck, NoPlainTextOfThisMachineIsTakenForADoubledOne) {
    const std::vector<std::wstring> texts = PlainTexts();
    ASSERT_GE(texts.size(), 50u) << "too few texts under /usr/share/doc to say anything";
    int withCopies = 0;
    const auto verdict = [](const std::string& bytes, const vrnl::DoubledRule<char>& rule) {
        vrnl::DoubledCheck<char> check(rule);
        for (const std::string& line : test::ReferenceLines(bytes)) {
            check.Begin();
            check.Piece(line);
            check.End();
        }
        return check.Verdict(bytes.size());
    };
    for (const std::wstring& path : texts) {
        const std::string bytes = test::ReadBytes(path);
        for (const bool skipEmpty : {true, false})
            for (const bool skipHashed : {true, false}) {
                const vrnl::DoubledRule<char> rule = RuleOf(skipEmpty, skipHashed);
                const std::string where = test::Narrow(path) + " " + std::to_string(skipEmpty) + std::to_string(skipHashed);
                EXPECT_EQ(verdict(bytes, rule), vrnl::TextVerdict::Original) << where;
                // Doubled, it is one, unless no line of it gets a copy.
                bool anyCopy = false;
                for (const std::string& line : test::ReferenceLines(bytes)) anyCopy = anyCopy || rule.copy.WantsCopy(line);
                if (!anyCopy) continue;
                ++withCopies;
                const std::string doubled = test::ReferenceDoubled(bytes, skipEmpty, skipHashed);
                EXPECT_EQ(verdict(doubled, rule), vrnl::TextVerdict::Doubled) << where;
                const std::string translated = Translated(doubled, rule);
                ASSERT_FALSE(translated.empty()) << where;
                EXPECT_EQ(verdict(translated, rule), vrnl::TextVerdict::Doubled) << where << " translated";
            }
    }
    EXPECT_GT(withCopies, 0);
}

}  // namespace
