// Files that begin with a byte order mark: doubled in their own code units, against the
// byte reference run over units, in all five encodings.

#include <windows.h>
#include <psapi.h>

#include <random>

#include "core/DoubleFile.h"
#include "core/MarkedText.h"
#include "core/Options.h"
#include "platform/io/IoError.h"
#include "tests/IoErrorCheck.h"
#include "tests/Reference.h"
#include "tests/RunAndWait.h"
#include "tests/TestFolder.h"
#include "tests/TestProcess.h"

using namespace std::string_literals;
using test::DoubleFile;
using vrnl::Options;

namespace {

struct Encoding {
    const char* name;
    std::string mark;
    unsigned unit;  // bytes
    bool big;       // big-endian
};

const Encoding kEncodings[] = {
    {"UTF-8", "\xEF\xBB\xBF", 1, false},
    {"UTF-16 LE", "\xFF\xFE", 2, false},
    {"UTF-16 BE", "\xFE\xFF", 2, true},
    {"UTF-32 LE", "\xFF\xFE\0\0"s, 4, false},
    {"UTF-32 BE", "\0\0\xFE\xFF"s, 4, true},
};

// The code units of the characters of `text` in `e`. Lone surrogate halves pass as they
// are (UTF-8 writes them in its three-byte form), as an editor may have left them.
std::u32string UnitsOf(const std::u32string& text, const Encoding& e) {
    std::u32string units;
    for (char32_t c : text) {
        if (e.unit == 4) {
            units += c;
        } else if (e.unit == 2) {
            if (c >= 0x10000) {
                units += char32_t(0xD800 + ((c - 0x10000) >> 10));
                units += char32_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                units += c;
            }
        } else if (c < 0x80) {
            units += c;
        } else if (c < 0x800) {
            units += {char32_t(0xC0 | (c >> 6)), char32_t(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            units += {char32_t(0xE0 | (c >> 12)), char32_t(0x80 | ((c >> 6) & 0x3F)), char32_t(0x80 | (c & 0x3F))};
        } else {
            units += {char32_t(0xF0 | (c >> 18)), char32_t(0x80 | ((c >> 12) & 0x3F)),
                      char32_t(0x80 | ((c >> 6) & 0x3F)), char32_t(0x80 | (c & 0x3F))};
        }
    }
    return units;
}

// Units as the bytes of a file in `e`'s byte order.
std::string BytesOf(const std::u32string& units, const Encoding& e) {
    std::string bytes;
    for (char32_t u : units)
        for (unsigned i = 0; i < e.unit; ++i) {
            const unsigned shift = 8 * (e.big ? e.unit - 1 - i : i);
            bytes += static_cast<char>((u >> shift) & 0xFF);
        }
    return bytes;
}

std::string FileOf(const std::u32string& text, const Encoding& e) { return e.mark + BytesOf(UnitsOf(text, e), e); }

// A UTF-16 LE text that begins with U+0000 begins with FF FE 00 00: the mark of UTF-32 LE,
// which is tested first. Such a file reads as UTF-32 LE, as the order of the marks says.
bool ReadsAsAnotherEncoding(const std::u32string& units, const Encoding& e) {
    return std::string(e.name) == "UTF-16 LE" && !units.empty() && units[0] == 0;
}

// What the doubled file must hold: the mark once, then the reference's lines in units.
std::string Expected(const std::u32string& text, const Encoding& e, bool skipEmpty, bool skipHashed) {
    return e.mark + BytesOf(test::ReferenceDoubled(UnitsOf(text, e), skipEmpty, skipHashed), e);
}

class MarkedTextTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        vrnl::SetDefaultOptions();
    }
    void SetSkips(bool skipEmpty, bool skipHashed) {
        Options.SkipEmpty = vrnl::ToFlag(skipEmpty);
        Options.SkipHashed = vrnl::ToFlag(skipHashed);
    }
    // Doubles `bytes` as file `name` in place or to its sibling; returns the result.
    std::string Double(const std::string& bytes, bool inPlace, const vrnl::DoublingBuffers& buffers = {}) {
        test::WriteBytes(L"in.txt", bytes);
        Options.ToSource = vrnl::ToFlag(inPlace);
        DoubleFile(L"in.txt", buffers);
        if (inPlace) return test::ReadBytes(L"in.txt");
        EXPECT_EQ(test::ReadBytes(L"in.txt"), bytes) << "the source is not touched";
        return test::ReadBytes(L"in.vnl");
    }
};

TEST(Marked, MarksAreTestedInTheirOrder) {
    // The kind's name, its unit and byte order: "" for bytes.
    struct {
        std::string head;
        std::wstring expected;
        unsigned unit;
        plat::ByteOrder order;
    } cases[] = {
        {"\xFF\xFE\0\0"s, L"UTF-32 LE", 4, plat::ByteOrder::Little},
        {"\0\0\xFE\xFF"s, L"UTF-32 BE", 4, plat::ByteOrder::Big},
        {"\xEF\xBB\xBF", L"UTF-8", 1, plat::ByteOrder::Little},
        {"\xFF\xFE\x41\0"s, L"UTF-16 LE", 2, plat::ByteOrder::Little},
        {"\xFF\xFE", L"UTF-16 LE", 2, plat::ByteOrder::Little},
        {"\xFE\xFF\0\x41"s, L"UTF-16 BE", 2, plat::ByteOrder::Big},
        {"\xEF\xBB", L"", 1, plat::ByteOrder::Little},
        {"\xFF", L"", 1, plat::ByteOrder::Little},
        {"\0\0\xFE", L"", 1, plat::ByteOrder::Little},
        {"", L"", 1, plat::ByteOrder::Little},
        {"#\xFF\xFE", L"", 1, plat::ByteOrder::Little},
        {"\xBB\xBF", L"", 1, plat::ByteOrder::Little},
    };
    for (const auto& c : cases) {
        const vrnl::TextKind& kind = vrnl::KindOf(c.head);
        EXPECT_EQ(kind.name, c.expected) << test::Printable(c.head);
        EXPECT_EQ(kind.unit, c.unit) << test::Printable(c.head);
        EXPECT_EQ(kind.order == plat::ByteOrder::Big, c.order == plat::ByteOrder::Big) << test::Printable(c.head);
        EXPECT_TRUE(c.head.starts_with(kind.mark)) << test::Printable(c.head);
    }
}

// Texts as characters, each written in every encoding.
struct TextCase {
    const char* name;
    std::u32string text;
};

std::u32string LoneSurrogates() {
    std::u32string t = U"a";
    t += char32_t(0xD800);
    t += U"b\r\n";
    t += char32_t(0xDC00);
    t += U"\r\n";
    return t;
}

const TextCase kTexts[] = {
    {"Empty", U""},
    {"RussianLines", U"Привет\r\nКот\r\n"},
    // U+041A К, U+010D č, U+010A Ċ, U+0D0A, U+0A0D, U+1A0D: units holding bytes 26, 13, 10
    {"UnitsHoldingControlBytes", U"\x041A\x010D\x010A\x0D0A\x0A0D\x1A0D\r\nКлюч=Значение\r\n"},
    {"EndOfTextAtTheEnd", U"a\r\nb\x1a"},
    {"EndOfTextPadding", U"a\r\n\x1a\x1a\x1a"},
    {"Emoji", U"\U0001F600 smile\r\n#\U0001F431\r\n"},
    {"SecondMarkAfterTheMark", U"\xFEFFkey=value\r\n"},
    {"NulLedLine", U"\0#x\r\n\0\r\n"s},
    {"LoneCr", U"a\rb\r"},
    {"LfInside", U"x\ny\n\r\nz"},
    {"HashedAndEmpty", U"#comment\r\n\r\n  \r\nline"},
    {"LongLine", std::u32string(300, U'Ж') + U"\r\n#" + std::u32string(200, U'ё') + U"\r\nend"},
    {"LoneSurrogateHalves", LoneSurrogates()},
};

TEST_F(MarkedTextTest, EveryEncodingIsDoubledInItsOwnCodeUnits) {
    for (const Encoding& e : kEncodings) {
        for (const TextCase& c : kTexts) {
            if (ReadsAsAnotherEncoding(UnitsOf(c.text, e), e)) continue;
            for (const int skips : {0, 1, 2, 3}) {
                const bool skipEmpty = skips & 1, skipHashed = skips & 2;
                SetSkips(skipEmpty, skipHashed);
                const std::string input = FileOf(c.text, e);
                const std::string expected = Expected(c.text, e, skipEmpty, skipHashed);
                EXPECT_EQ(Double(input, true), expected) << e.name << " " << c.name << ", skips " << skips;
                EXPECT_EQ(Double(input, false), expected) << e.name << " " << c.name << " to a sibling";
                // Small buffers, of 16, 17 and 23 units: units, CR LF pairs and long lines
                // across every edge.
                for (std::size_t units : {16, 17, 23}) {
                    const std::size_t size = units * e.unit;
                    EXPECT_EQ(Double(input, true, {size, size + 7}), expected)
                        << e.name << " " << c.name << ", buffers of " << units << " units";
                }
            }
        }
    }
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"in.txt", L"in.vnl"})) << "no temporary file left";
}

TEST_F(MarkedTextTest, AUtf16FileSavedByNotepad) {
    // "Привет" CR LF "Кот" CR LF as Notepad's "Unicode": the К (1A 04) no longer ends it.
    const std::string notepad = "\xFF\xFE\x1F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04\r\0\n\0\x1A\x04\x3E\x04\x42\x04\r\0\n\0"s;
    const std::string doubled =
        "\xFF\xFE#\0\x1F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04\r\0\n\0\x1F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04\r\0\n\0"
        "#\0\x1A\x04\x3E\x04\x42\x04\r\0\n\0\x1A\x04\x3E\x04\x42\x04\r\0\n\0"s;
    EXPECT_EQ(Double(notepad, true), doubled);
}

TEST_F(MarkedTextTest, AUtf16TextThatBeginsWithANulReadsAsUtf32) {
    // FF FE 00 00 "a" as UTF-16 is "\0a"; as UTF-32 LE its length after the mark is 2.
    test::WriteBytes(L"in.txt", "\xFF\xFE\0\0\x41\0\r\0\n\0"s);
    EXPECT_THROW(DoubleFile(L"in.txt"), plat::Exception);
    EXPECT_EQ(test::ReadBytes(L"in.txt"), "\xFF\xFE\0\0\x41\0\r\0\n\0"s);
}

TEST_F(MarkedTextTest, AHashAfterAUtf8MarkIsSeen) {
    SetSkips(true, true);
    EXPECT_EQ(Double("\xEF\xBB\xBF#key\r\nkey=1\r\n", true), "\xEF\xBB\xBF#key\r\n#key=1\r\nkey=1\r\n");
}

TEST_F(MarkedTextTest, RandomUnitsMatchTheReference) {
    std::mt19937 rng(18);
    const char32_t alphabet[] = {U'a', U'#', 13, 10, 0, 0x0D0A, 0x1A0D, 0x0A0D, 0x041A, 0xD83D, 0x0D000000, 0xFEFF};
    for (const Encoding& e : kEncodings) {
        for (int round = 0; round < 60; ++round) {
            std::u32string units;
            const std::size_t length = rng() % 120;
            for (std::size_t i = 0; i < length; ++i) {
                char32_t u = alphabet[rng() % std::size(alphabet)];
                // A unit only as wide as the encoding's.
                u &= e.unit == 1 ? 0xFF : e.unit == 2 ? 0xFFFF : 0xFFFFFFFF;
                if (u == 26) u = U'z';
                units += u;
            }
            // The old end-of-file padding, now and then: the text ends there.
            if (rng() % 4 == 0) units.append(1 + rng() % 3, char32_t{26});
            if (ReadsAsAnotherEncoding(units, e)) units[0] = U'#';
            const bool skipEmpty = rng() % 2, skipHashed = rng() % 2;
            SetSkips(skipEmpty, skipHashed);
            const std::string input = e.mark + BytesOf(units, e);
            const std::string expected = e.mark + BytesOf(test::ReferenceDoubled(units, skipEmpty, skipHashed), e);
            const std::size_t size = (16 + rng() % 20) * e.unit;
            ASSERT_EQ(Double(input, rng() % 2, {size, 16 + rng() % 40}), expected)
                << e.name << ", round " << round << ": " << test::Printable(input);
        }
    }
}

// The same text doubled as UTF-16 and as UTF-8 reads back as the same characters.
TEST_F(MarkedTextTest, Utf16AndUtf8GiveTheSameCharacters) {
    const auto decode = [](const std::string& bytes, UINT codePage) {
        if (codePage == 1200) return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + 3, static_cast<int>(bytes.size() - 3), nullptr, 0);
        std::wstring text(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, bytes.data() + 3, static_cast<int>(bytes.size() - 3), text.data(), n);
        return text;
    };
    for (const TextCase& c : kTexts) {
        if (std::string(c.name) == "LoneSurrogateHalves") continue;  // not text UTF-8 can hold
        if (ReadsAsAnotherEncoding(c.text, kEncodings[1])) continue;
        for (const bool skip : {true, false}) {
            for (const bool inPlace : {true, false}) {
                SetSkips(skip, skip);
                const std::string utf16 = Double(FileOf(c.text, kEncodings[1]), inPlace);
                const std::string utf8 = Double(FileOf(c.text, kEncodings[0]), inPlace);
                EXPECT_EQ(decode(utf16, 1200), decode(utf8, CP_UTF8)) << c.name << (inPlace ? "" : " to a sibling");
            }
        }
    }
}

// ---- What would be lost is not touched ---------------------------------------------------

TEST_F(MarkedTextTest, AMarkedFileThatIsNotWholeUnitsIsRefused) {
    struct {
        std::string bytes;
        const wchar_t* why;
    } cases[] = {
        {"\xFF\xFE\x41\0\x42"s, L"он начинается с метки кодировки UTF-16 LE, но его длина после метки не кратна 2 байтам."},
        {"\xFE\xFF\0"s, L"он начинается с метки кодировки UTF-16 BE, но его длина после метки не кратна 2 байтам."},
        {"\xFF\xFE\0\0\x41\0\0"s, L"он начинается с метки кодировки UTF-32 LE, но его длина после метки не кратна 4 байтам."},
        {"\0\0\xFE\xFF\0\0\0\x41\0"s, L"он начинается с метки кодировки UTF-32 BE, но его длина после метки не кратна 4 байтам."},
    };
    for (const auto& c : cases) {
        for (int inPlace : {1, 0}) {
            test::WriteBytes(L"odd.txt", c.bytes);
            Options.ToSource = vrnl::ToFlag(inPlace);
            try {
                DoubleFile(L"odd.txt");
                ADD_FAILURE() << "not refused: " << test::Printable(c.bytes);
            } catch (const plat::EInOutError& e) {
                ADD_FAILURE() << "an I/O error " << e.ErrorCode;
            } catch (const plat::Exception& e) {
                EXPECT_EQ(e.Message(), std::wstring(L"Файл odd.txt не изменён: ") + c.why);
            }
            EXPECT_EQ(test::ReadBytes(L"odd.txt"), c.bytes);
            EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"odd.txt"}));
        }
    }
}

TEST_F(MarkedTextTest, AUnit26WithTextAfterItIsRefusedInEveryEncoding) {
    for (const Encoding& e : kEncodings) {
        const std::string input = FileOf(U"first\r\nsecond \x1a line\r\nthird\r\n", e);
        test::WriteBytes(L"z.txt", input);
        EXPECT_THROW(DoubleFile(L"z.txt"), plat::Exception) << e.name;
        EXPECT_EQ(test::ReadBytes(L"z.txt"), input) << e.name;
        EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"z.txt"}));
    }
}

// ---- Memory --------------------------------------------------------------------------------

const test::HelperRegistration doubleFileHelper(L"double-file", [](const std::vector<std::wstring>& args) {
    vrnl::SetDefaultOptions();
    DoubleFile(args.at(0));
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return static_cast<int>(pmc.PeakWorkingSetSize / 1024);
});

TEST_F(MarkedTextTest, AHugeUtf16LineIsDoubledInBoundedMemory) {
    test::WriteBytes(L"small.txt", FileOf(U"a\r\n", kEncodings[1]));
    {
        // 64 MiB of UTF-16 and no line end: one line, sixty-four times the buffers.
        HANDLE h = CreateFileW(L"huge.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        ASSERT_TRUE(WriteFile(h, "\xFF\xFE", 2, &put, nullptr));
        const std::string block = BytesOf(std::u32string(1 << 19, U'Ж'), kEncodings[1]);
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(WriteFile(h, block.data(), static_cast<DWORD>(block.size()), &put, nullptr));
        CloseHandle(h);
    }
    const DWORD small = test::RunHelper(L"double-file", {Dir() + L"small.txt"});
    const DWORD huge = test::RunHelper(L"double-file", {Dir() + L"huge.txt"});
    ASSERT_GT(small, 0u) << "the helper reports its peak";
    // The writing and flushing threads, their stacks and buffers come on top for a large
    // file: some MiB, not the line's 128.
    EXPECT_LT(static_cast<long>(huge) - static_cast<long>(small), 16384) << small << " KiB, then " << huge << " KiB";
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(L"huge.txt", GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 2u + 2 * (64u << 20) + 2 + 4 + 4) << "the mark, \"#\", the line twice, two line ends";
}

}  // namespace
