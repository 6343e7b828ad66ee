#include <windows.h>

#include <random>

#include "core/DoubleFile.h"
#include "core/Options.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/TextReader.h"
#include "tests/IoErrorCheck.h"
#include "tests/Reference.h"
#include "tests/RunAndWait.h"
#include "tests/TestFolder.h"
#include "tests/TestProcess.h"

using namespace std::string_literals;
using test::DoubleFile;
using vrnl::Options;

namespace {

class DoublingTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        vrnl::SetDefaultOptions();
    }
    void SetSkips(int skipEmpty, int skipHashed) {
        Options.SkipEmpty = static_cast<vrnl::Flag>(skipEmpty);
        Options.SkipHashed = static_cast<vrnl::Flag>(skipHashed);
    }
    // Calls DoubleFile and returns the error code it raised, 0 when none.
    static int Run(const std::wstring& name) {
        return test::IoErrorCode([&] { DoubleFile(name); });
    }
};

// Read-only, hidden and system. Wine reports every file as archive as well.
DWORD UserAttributes(const wchar_t* name) {
    return GetFileAttributesW(name) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// ---- The transform, byte for byte --------------------------------------------------

struct TransformCase {
    const char* name;
    std::string input;
    int skipEmpty;
    int skipHashed;
    std::string output;
};

class TransformTest : public DoublingTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(TransformTest, InPlaceAndToSiblingGiveTheSameBytes) {
    const TransformCase& c = GetParam();
    SetSkips(c.skipEmpty, c.skipHashed);

    test::WriteBytes(L"msg.txt", c.input);
    Options.ToSource = 1;
    ASSERT_EQ(Run(L"msg.txt"), 0);
    EXPECT_EQ(test::ReadBytes(L"msg.txt"), c.output);

    test::WriteBytes(L"other.msg", c.input);
    Options.ToSource = 0;
    ASSERT_EQ(Run(L"other.msg"), 0);
    EXPECT_EQ(test::ReadBytes(L"other.vnl"), c.output);
    EXPECT_EQ(test::ReadBytes(L"other.msg"), c.input) << "the source is not touched";

    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"msg.txt", L"other.msg", L"other.vnl"}))
        << "no temporary file stays behind";
}

const std::string kExample = "a\r\n\r\n#b\r\n";

INSTANTIATE_TEST_SUITE_P(
    Transform, TransformTest,
    ::testing::Values(TransformCase{"Example11", kExample, 1, 1, "#a\r\na\r\n\r\n#b\r\n"},
                      TransformCase{"Example00", kExample, 0, 0, "#a\r\na\r\n#\r\n\r\n##b\r\n#b\r\n"},
                      TransformCase{"Example10", kExample, 1, 0, "#a\r\na\r\n\r\n##b\r\n#b\r\n"},
                      TransformCase{"Example01", kExample, 0, 1, "#a\r\na\r\n#\r\n\r\n#b\r\n"},
                      TransformCase{"EmptyFileSkipEmpty", "", 1, 1, "\r\n"},
                      TransformCase{"EmptyFileNoSkip", "", 0, 1, "#\r\n\r\n"},
                      TransformCase{"LfOnlyIsOneLine", "x\ny\n", 1, 1, "#x\ny\n\r\nx\ny\n\r\n"},
                      TransformCase{"LoneCrEndsALine", "a\rb", 1, 1, "#a\r\na\r\n#b\r\nb\r\n"},
                      TransformCase{"CtrlZEndsTheText", "a\r\nb\x1a", 1, 1, "#a\r\na\r\n#b\r\nb\r\n"},
                      TransformCase{"CtrlZPaddingEndsTheText", "a\r\nb\r\n\x1a\x1a\x1a\x1a", 1, 1,
                                    "#a\r\na\r\n#b\r\nb\r\n"},
                      TransformCase{"OnlyCtrlZ", "\x1a", 1, 1, "\r\n"},
                      TransformCase{"NulLedLineCountsEmpty", "\0#x\r\n"s, 1, 1, "\0#x\r\n"s},
                      TransformCase{"NulLedLineCopiedWhenEmptyKept", "\0#x\r\n"s, 0, 1, "#\0#x\r\n\0#x\r\n"s},
                      TransformCase{"NulInsideDoesNotMatter", "a\0\r\n"s, 1, 1, "#a\0\r\na\0\r\n"s},
                      TransformCase{"SpacesAreNotEmpty", "  \r\n", 1, 1, "#  \r\n  \r\n"},
                      TransformCase{"HashInsideIsNoComment", "a#\r\n", 1, 1, "#a#\r\na#\r\n"},
                      TransformCase{"LastLineWithoutEnd", "p\r\nq", 1, 1, "#p\r\np\r\n#q\r\nq\r\n"},
                      TransformCase{"BytesUnchanged", "\xcf\xf0\xe8\xe2\xe5\xf2\t\r\n", 1, 1,
                                    "#\xcf\xf0\xe8\xe2\xe5\xf2\t\r\n\xcf\xf0\xe8\xe2\xe5\xf2\t\r\n"},
                      TransformCase{"FlagsOtherThanOneAreOff", kExample, 2, 255, "#a\r\na\r\n#\r\n\r\n##b\r\n#b\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, LinesLongerThanTheBufferAreDoubledWhole) {
    // Lone LFs keep this one line of several buffers' length.
    std::string plain;
    while (plain.size() < 3 * plat::kTextBufferSize + 123) plain += "line of text\n";
    std::string hashed = "#" + plain;
    // Fits the reader's buffer, but its doubled form does not fit the writer's.
    const std::string half(plat::kTextBufferSize * 3 / 4, 'h');
    std::string input = plain + "\r\n" + hashed + "\r\n" + half + "\r\nshort";
    test::WriteBytes(L"long.txt", input);

    SetSkips(1, 1);
    ASSERT_EQ(Run(L"long.txt"), 0);
    EXPECT_EQ(test::ReadBytes(L"long.txt"), "#" + plain + "\r\n" + plain + "\r\n" + hashed + "\r\n#" + half + "\r\n" +
                                                half + "\r\n#short\r\nshort\r\n");

    test::WriteBytes(L"long.txt", input);
    SetSkips(1, 0);
    ASSERT_EQ(Run(L"long.txt"), 0);
    EXPECT_EQ(test::ReadBytes(L"long.txt"), "#" + plain + "\r\n" + plain + "\r\n#" + hashed + "\r\n" + hashed +
                                                "\r\n#" + half + "\r\n" + half + "\r\n#short\r\nshort\r\n");
}

// The common case composes a whole doubled line straight into the output buffer when
// it fits there, and goes through the writer's own buffering when it does not. With a
// writer of 64 or 65 bytes, lines whose doubled size is just under, exactly at and just
// over the capacity, alone and after a line that leaves the buffer partly full (also so
// full that the two together are just under, at and just over the capacity); and
// readers that hold the line whole or only in part.
TEST_F(TransformTest, LinesAtTheEdgesOfTheBuffersComeOutAsTheReferenceSays) {
    struct Edge {
        std::size_t output;  // the writer's capacity
        std::size_t length;  // of the line under test
    };
    std::vector<Edge> edges;
    for (std::size_t output : {std::size_t{64}, std::size_t{65}}) {
        // 2n + 5 bytes with its copy (odd: 63, 65, 67 around 64 and 65), n + 2 without.
        for (std::size_t n = (output - 5) / 2 - 1; n <= (output - 5) / 2 + 1; ++n) edges.push_back({output, n});
        for (std::size_t n = output - 3; n <= output - 1; ++n) edges.push_back({output, n});
    }
    for (const Edge& e : edges) {
        // The line before it, lead - 1 bytes and CR LF, takes 2 * lead + 3 bytes doubled
        // (it gets its copy); the line under test 2n + 5 or n + 2.
        std::vector<std::size_t> leads = {0, 1, 7, 30};
        for (std::size_t size : {2 * e.length + 5, e.length + 2})
            for (std::size_t total : {e.output - 1, e.output, e.output + 1})
                if (total > size + 3 && (total - size - 3) % 2 == 0 && (total - size - 3) / 2 >= 2)
                    leads.push_back((total - size - 3) / 2);
        for (std::size_t lead : leads) {
            for (const char first : {'x', '#'}) {
                std::string line(e.length, 'y');
                line[0] = first;
                const std::string input = (lead ? std::string(lead - 1, 'p') + "\r\n" : "") + line + "\r\n" + "z";
                for (std::size_t inputSize : {std::size_t{16}, e.length + 2, e.length + 3, std::size_t{256}}) {
                    for (int skipHashed : {0, 1}) {
                        SetSkips(1, skipHashed);
                        test::WriteBytes(L"edge.txt", input);
                        ASSERT_EQ(test::IoErrorCode([&] { DoubleFile(L"edge.txt", {inputSize, e.output}); }), 0);
                        ASSERT_EQ(test::ReadBytes(L"edge.txt"), test::ReferenceDoubled(input, true, skipHashed))
                            << "writer " << e.output << ", line " << e.length << " after " << lead << ", reader "
                            << inputSize << ", first " << first << ", skip hashed " << skipHashed;
                    }
                }
            }
        }
    }
}

TEST_F(TransformTest, SmallBuffersMatchTheReferenceOnRandomText) {
    std::mt19937 rng(17);
    const char alphabet[] = {'a', '#', ' ', '\r', '\n', '\0', '\xe9'};
    for (int round = 0; round < 200; ++round) {
        std::string input;
        const std::size_t length = rng() % 300;
        for (std::size_t i = 0; i < length; ++i) input += alphabet[rng() % sizeof alphabet];
        const bool skipEmpty = rng() % 2, skipHashed = rng() % 2;
        SetSkips(skipEmpty, skipHashed);
        const std::size_t inputSize = 16 + rng() % 40, outputSize = 16 + rng() % 80;
        test::WriteBytes(L"random.txt", input);
        ASSERT_EQ(test::IoErrorCode([&] { DoubleFile(L"random.txt", {inputSize, outputSize}); }), 0);
        ASSERT_EQ(test::ReadBytes(L"random.txt"), test::ReferenceDoubled(input, skipEmpty, skipHashed))
            << "round " << round << ": " << test::Printable(input) << ", reader " << inputSize << ", writer "
            << outputSize;
    }
}

// Byte 26 ends the text. Where anything but more bytes 26 follows it, doubling would
// lose that: the file is not rewritten, in either place, and the run is told why.
struct EndOfTextCase {
    const char* name;
    std::string input;
    bool refused;
};

class TransformEndOfTextTest : public DoublingTest, public ::testing::WithParamInterface<EndOfTextCase> {};

std::string PngStart() {
    std::string png = "\x89PNG\r\n\x1a\n"s + "\0\0\0\rIHDR"s;
    for (int i = 0; i < 900; ++i) png += static_cast<char>(i * 7);
    return png;
}

TEST_P(TransformEndOfTextTest, TextAfterTheEndIsNeverLost) {
    const EndOfTextCase& c = GetParam();
    for (int toSource : {1, 0}) {
        for (std::size_t buffer : {plat::kTextBufferSize, std::size_t{16}}) {
            Options.ToSource = static_cast<vrnl::Flag>(toSource);
            test::WriteBytes(L"t.txt", c.input);
            try {
                DoubleFile(L"t.txt", {buffer, buffer});
                EXPECT_FALSE(c.refused) << "rewritten";
                const std::wstring out = toSource ? L"t.txt" : L"t.vnl";
                EXPECT_EQ(test::ReadBytes(out), test::ReferenceDoubled(c.input, true, true));
            } catch (const plat::EInOutError& e) {
                ADD_FAILURE() << "I/O error " << e.ErrorCode;
            } catch (const plat::Exception& e) {
                EXPECT_TRUE(c.refused) << test::Narrow(e.Message());
                EXPECT_EQ(e.Message(), L"Файл t.txt не изменён: текст в нём кончается символом конца текста "
                                       L"(Ctrl+Z, код 26), а за ним идут другие данные, которые при дублировании "
                                       L"пропали бы.");
                EXPECT_EQ(test::ReadBytes(L"t.txt"), c.input);
                EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"t.txt"}));
            }
            DeleteFileW(L"t.vnl");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transform, TransformEndOfTextTest,
    ::testing::Values(EndOfTextCase{"AtTheEnd", "first line\r\nsecond\x1a", false},
                      EndOfTextCase{"APaddingRunAtTheEnd", "a\r\n" + std::string(40, '\x1a'), false},
                      EndOfTextCase{"InTheMiddle",
                                    "first line\r\nsecond \x1a line\r\nthird line\r\nfourth line\r\n", true},
                      EndOfTextCase{"ALineEndAfterIt", "a\x1a\r\n", true},
                      EndOfTextCase{"AfterAPaddingRun", "a\x1a" + std::string(40, '\x1a') + "b", true},
                      EndOfTextCase{"ABinaryFilesSignature", PngStart(), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, AnEmptyNameDoesNothing) {
    test::WriteBytes(L"a.txt", "a\r\n");
    EXPECT_EQ(Run(L""), 0);
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"a.txt"}));
}

// ---- Placement -------------------------------------------------------------------

using PlacementTest = DoublingTest;

// With no extension, the name Windows gives the file: no dot at its end, unless the name
// ends in its dot already (then it is that file).
TEST(Placement, SiblingNames) {
    struct {
        const wchar_t* source;
        const wchar_t* ext;
        const wchar_t* target;
    } cases[] = {
        {L"readme.txt", L"vnl", L"readme.vnl"},
        {L"a.b.txt", L"vnl", L"a.b.vnl"},
        {L"noext", L"vnl", L"noext.vnl"},
        {L".profile", L"vnl", L".vnl"},
        {L"readme.txt", L"", L"readme"},
        {L"noext", L"", L"noext"},
        {L"a.", L"", L"a."},
    };
    for (const auto& c : cases) EXPECT_EQ(vrnl::SiblingName(c.source, c.ext), c.target) << test::Narrow(c.source);
}

TEST_F(PlacementTest, InPlaceLeavesTheArchiveAttributeAlone) {
    const DWORD kinds[] = {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM};
    for (DWORD attributes : kinds) {
        test::WriteBytes(L"attr.txt", "x\r\n");
        ASSERT_TRUE(SetFileAttributesW(L"attr.txt", attributes));
        ASSERT_EQ(Run(L"attr.txt"), 0) << attributes;
        EXPECT_EQ(GetFileAttributesW(L"attr.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE)) << attributes;
        EXPECT_EQ(test::ReadBytes(L"attr.txt"), "#x\r\nx\r\n");
    }
}

// In place, the file is replaced as a Windows save replaces it (ReplaceFileW): it stays
// the same file, with its creation time, security descriptor and named streams. Wine
// keeps none of these (it has no creation time of its own to keep, and no ACLs or
// streams on its disks), so what is tested here is what it can show: the old content
// went through a backup name of ours, and neither it nor anything else is left behind;
// what follows each failure of the replace is tested as a function of its code.
TEST_F(PlacementTest, InPlaceTheSafeReplaceLeavesNothingBehind) {
    for (const char* text : {"m\r\n", ""}) {
        test::WriteBytes(L"made.txt", text);
        ASSERT_EQ(Run(L"made.txt"), 0);
        EXPECT_EQ(test::ReadBytes(L"made.txt"), test::ReferenceDoubled(std::string(text), true, true));
        EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"made.txt"})) << "no backup or temporary file left";
    }
}

TEST_F(PlacementTest, ToSiblingLeavesTheSourceAttributesAndReplacesAnOldSibling) {
    test::WriteBytes(L"s.txt", "new\r\n");
    test::WriteBytes(L"s.vnl", "output of an earlier run\r\n");
    ASSERT_TRUE(SetFileAttributesW(L"s.txt", FILE_ATTRIBUTE_HIDDEN));
    Options.ToSource = 0;
    ASSERT_EQ(Run(L"s.txt"), 0);
    EXPECT_EQ(test::ReadBytes(L"s.vnl"), "#new\r\nnew\r\n");
    EXPECT_EQ(test::ReadBytes(L"s.txt"), "new\r\n");
    EXPECT_EQ(UserAttributes(L"s.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
}

TEST_F(PlacementTest, ASiblingThatNamesTheSourceItselfIsAnInPlaceRewrite) {
    struct {
        const wchar_t* source;
        const wchar_t* ext;
    } cases[] = {
        {L"same.TXT", L"txt"},  // the source's own extension, in another case
        {L"noext", L""},        // "noext." is the file "noext"
    };
    for (const auto& c : cases) {
        test::WriteBytes(c.source, "z\r\n");
        ASSERT_TRUE(SetFileAttributesW(c.source, FILE_ATTRIBUTE_READONLY));
        Options.ToSource = 0;
        Options.OutExt = c.ext;
        ASSERT_EQ(Run(c.source), 0) << test::Narrow(c.source);
        EXPECT_EQ(test::ReadBytes(c.source), "#z\r\nz\r\n");
        EXPECT_EQ(GetFileAttributesW(c.source), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
        EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{c.source}));
        DeleteFileW(c.source);
    }
}

TEST_F(PlacementTest, AnEmptyExtensionGivesANameEndingInTheDot) {
    test::WriteBytes(L"readme.txt", "r\r\n");
    Options.ToSource = 0;
    Options.OutExt = L"";
    ASSERT_EQ(Run(L"readme.txt"), 0);
    // Windows drops a trailing dot from a file name: "readme." is the file "readme".
    EXPECT_EQ(test::ReadBytes(L"readme."), "#r\r\nr\r\n");
    EXPECT_EQ(test::ReadBytes(L"readme.txt"), "r\r\n");
}

// A name ending in a dot (Linux tools and shares make them) can only be named through
// "\\?\": so named, it is doubled in place and to a sibling, and the file of the name
// without the dot, which the system's trimming would have named, stays as it was.
TEST_F(PlacementTest, ANameEndingInADotNamedExactlyIsDoubled) {
    const std::wstring exact = L"\\\\?\\" + Dir() + L"a.";
    test::WriteBytes(L"a", "other\r\n");
    for (int toSource : {1, 0}) {
        test::WriteBytes(exact, "d\r\n");
        Options.ToSource = static_cast<std::uint8_t>(toSource);
        ASSERT_EQ(Run(exact), 0) << toSource;
        EXPECT_EQ(test::ReadBytes(toSource ? exact : Dir() + L"a.vnl"), "#d\r\nd\r\n") << toSource;
        EXPECT_EQ(test::ReadBytes(L"a"), "other\r\n");
    }
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"a", L"a.", L"a.vnl"}));
}

TEST_F(PlacementTest, ANameInAnyScriptIsProcessed) {
    const std::wstring name = L"Привет-世界.txt";
    test::WriteBytes(name, "h\r\n");
    ASSERT_EQ(Run(name), 0);
    EXPECT_EQ(test::ReadBytes(name), "#h\r\nh\r\n");
}

// ---- Failures ------------------------------------------------------------------------

using IoErrorsTest = DoublingTest;

TEST(IoErrors, MessagesFollowTheTable) {
    struct {
        int code;
        const wchar_t* message;
    } cases[] = {
        {2, L"File not found"},
        {3, L"Invalid filename"},
        {4, L"Too many open files"},
        {5, L"File access denied"},
        {100, L"Read beyond end of file"},
        {101, L"Disk full"},
        {106, L"Invalid numeric input"},
        {32, L"I/O error 32"},
        {112, L"I/O error 112"},
    };
    for (const auto& c : cases) {
        plat::EInOutError e(c.code);
        EXPECT_EQ(e.ErrorCode, c.code);
        EXPECT_EQ(e.Message(), c.message);
    }
}

TEST_F(IoErrorsTest, AMissingFileIsCode2AndLeavesNothing) {
    const auto e = test::IoErrorOf([&] { DoubleFile(L"missing.txt"); });
    ASSERT_TRUE(e) << "no exception";
    EXPECT_EQ(e->ErrorCode, 2);
    EXPECT_STREQ(e->what(), "File not found");
    EXPECT_TRUE(test::ListFiles(Dir()).empty());
}

// Whatever the options hold, a bad extension names no file: it is refused with 123
// before anything is created or written. "f.a" would be the file that "f.a\0b" names
// to every Win32 call, and "f.a:b" a stream of it.
TEST_F(IoErrorsTest, AnExtensionThatCannotBeInAFileNameIsRefused) {
    const std::wstring bad[] = {L"a\0b"s, L"a\x01", L"\t", L"a:b", L"<", L">", L"\"", L"/", L"\\", L"|", L"?", L"*"};
    for (const std::wstring& ext : bad) {
        test::WriteBytes(L"f.txt", "x\r\n");
        test::WriteBytes(L"f.a", "mine\r\n");
        Options.ToSource = 0;
        Options.OutExt = ext;
        EXPECT_EQ(Run(L"f.txt"), 123) << test::Narrow(ext);
        EXPECT_EQ(test::ReadBytes(L"f.txt"), "x\r\n");
        EXPECT_EQ(test::ReadBytes(L"f.a"), "mine\r\n");
        EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"f.a", L"f.txt"})) << test::Narrow(ext);
    }
    // In place, the extension plays no part.
    Options.ToSource = 1;
    EXPECT_EQ(Run(L"f.txt"), 0);
    EXPECT_EQ(test::ReadBytes(L"f.txt"), "#x\r\nx\r\n");
}

TEST_F(IoErrorsTest, AFileOpenInAnotherWriterIsCode32) {
    test::WriteBytes(L"busy.txt", "b\r\n");
    test::HeldFile editor(Dir() + L"busy.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(Run(L"busy.txt"), 32);
    EXPECT_EQ(test::ReadBytes(L"busy.txt"), "b\r\n");
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"busy.txt"}));
}

TEST_F(IoErrorsTest, ASiblingHeldByAnotherProgramFailsAndKeepsEverything) {
    test::WriteBytes(L"src.txt", "s\r\n");
    test::WriteBytes(L"src.vnl", "old\r\n");
    Options.ToSource = 0;
    {
        test::HeldFile viewer(Dir() + L"src.vnl", GENERIC_READ, FILE_SHARE_READ);
        int code = Run(L"src.txt");
        EXPECT_TRUE(code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) << code;
    }
    EXPECT_EQ(test::ReadBytes(L"src.txt"), "s\r\n");
    EXPECT_EQ(test::ReadBytes(L"src.vnl"), "old\r\n");
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"src.txt", L"src.vnl"}));
}

TEST_F(IoErrorsTest, AFailedInPlaceReplaceKeepsTheSourceAndItsAttributes) {
    test::WriteBytes(L"keep.txt", "k\r\n");
    ASSERT_TRUE(SetFileAttributesW(L"keep.txt", FILE_ATTRIBUTE_HIDDEN));
    {
        // A reader that lets us read too, but not replace the file under it.
        test::HeldFile reader(Dir() + L"keep.txt", GENERIC_READ, FILE_SHARE_READ);
        int code = Run(L"keep.txt");
        EXPECT_TRUE(code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) << code;
    }
    EXPECT_EQ(test::ReadBytes(L"keep.txt"), "k\r\n");
    EXPECT_EQ(UserAttributes(L"keep.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"keep.txt"}));
}

// The replace is tried again while another program holds the file without letting it
// be deleted, as an indexer or a virus scanner does for a moment. The test's own pause
// between attempts stands for that moment: it lets the holder go at the first one, or
// never, and counts the pauses.
class IoErrorsRetryTest : public IoErrorsTest {
protected:
    void SetUp() override {
        IoErrorsTest::SetUp();
        pauses = 0;
        releaseAtPause = nullptr;
        old_ = plat::SetReplaceRetryPause([](int) {
            ++pauses;
            if (releaseAtPause) releaseAtPause->Release();
        });
    }
    void TearDown() override {
        plat::SetReplaceRetryPause(old_);
        IoErrorsTest::TearDown();
    }
    static inline int pauses = 0;
    static inline test::HeldFile* releaseAtPause = nullptr;

private:
    plat::ReplaceRetryPause old_ = nullptr;
};

TEST_F(IoErrorsRetryTest, AFileHeldForAMomentIsReplacedOnTheNextAttempt) {
    test::WriteBytes(L"scan.txt", "s\r\n");
    test::HeldFile scanner(Dir() + L"scan.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    releaseAtPause = &scanner;
    EXPECT_EQ(Run(L"scan.txt"), 0);
    EXPECT_EQ(pauses, 1) << "the first attempt met the holder, the second did not";
    EXPECT_EQ(test::ReadBytes(L"scan.txt"), "#s\r\ns\r\n");
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"scan.txt"}));
}

TEST_F(IoErrorsRetryTest, AFileHeldForGoodFailsAfterEveryAttemptAndStaysAsItWas) {
    test::WriteBytes(L"held.txt", "h\r\n");
    test::WriteBytes(L"held.vnl", "old\r\n");
    test::HeldFile holder(Dir() + L"held.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    test::HeldFile siblingHolder(Dir() + L"held.vnl", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    for (int toSource : {1, 0}) {
        Options.ToSource = static_cast<vrnl::Flag>(toSource);
        pauses = 0;
        const int code = Run(L"held.txt");
        EXPECT_TRUE(code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) << code;
        EXPECT_EQ(pauses, 7) << "eight attempts, a pause between each two";
        EXPECT_EQ(test::ReadBytes(L"held.txt"), "h\r\n");
        EXPECT_EQ(test::ReadBytes(L"held.vnl"), "old\r\n");
        EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"held.txt", L"held.vnl"}));
    }
}

TEST_F(IoErrorsTest, AReadOnlySiblingIsFileAccessDenied) {
    test::WriteBytes(L"r.txt", "r\r\n");
    test::WriteBytes(L"r.vnl", "old\r\n");
    ASSERT_TRUE(SetFileAttributesW(L"r.vnl", FILE_ATTRIBUTE_READONLY));
    Options.ToSource = 0;
    const auto e = test::IoErrorOf([&] { DoubleFile(L"r.txt"); });
    ASSERT_TRUE(e) << "no exception";
    EXPECT_EQ(e->ErrorCode, 5);
    EXPECT_EQ(e->Message(), L"File access denied");
    EXPECT_EQ(test::ReadBytes(L"r.vnl"), "old\r\n");
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"r.txt", L"r.vnl"}));
}

// ---- A full disk -----------------------------------------------------------------------

// The test session mounts a 1 MiB disk as Q: where it may (it needs root).
class FullDiskTest : public DoublingTest {
protected:
    void SetUp() override {
        DoublingTest::SetUp();
        if (!test::Exists(L"Q:\\vrnl-small-disk"))
            GTEST_SKIP() << "no small disk mounted as Q: (mounting a tmpfs needs root); full-disk case not run";
    }
    void TearDown() override {
        DeleteFileW(L"Q:\\big.txt");
        DoublingTest::TearDown();
    }
};

TEST_F(FullDiskTest, ADiskFullWriteIsCode112AndLeavesTheSourceWhole) {
    std::string input;
    while (input.size() < 600 * 1024) input += "a message line of text\r\n";
    test::WriteBytes(L"Q:\\big.txt", input);
    ASSERT_TRUE(SetCurrentDirectoryW(L"Q:\\"));
    int code = Run(L"big.txt");
    EXPECT_EQ(code, ERROR_DISK_FULL);
    EXPECT_EQ(plat::EInOutError(code).Message(), L"I/O error 112");
    EXPECT_EQ(test::ReadBytes(L"Q:\\big.txt"), input);
    EXPECT_EQ(test::ListFiles(L"Q:\\"), (std::vector<std::wstring>{L"big.txt", L"vrnl-small-disk"}));
}

// ---- The temporary file ----------------------------------------------------------------

using TempNameTest = DoublingTest;

TEST_F(TempNameTest, AUsersVrnlTmpIsNeverTouched) {
    test::WriteBytes(L"vrnl.tmp", "the user's own");
    test::WriteBytes(L"vrnl1.tmp", "also the user's");
    test::WriteBytes(L"a.txt", "a\r\n");
    ASSERT_EQ(Run(L"a.txt"), 0);
    EXPECT_EQ(test::ReadBytes(L"a.txt"), "#a\r\na\r\n");
    EXPECT_EQ(test::ReadBytes(L"vrnl.tmp"), "the user's own");
    EXPECT_EQ(test::ReadBytes(L"vrnl1.tmp"), "also the user's");
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"a.txt", L"vrnl.tmp", L"vrnl1.tmp"}));
}

TEST_F(TempNameTest, VrnlTmpItselfCanBeProcessed) {
    test::WriteBytes(L"vrnl.tmp", "t\r\n");
    ASSERT_EQ(Run(L"vrnl.tmp"), 0);
    EXPECT_EQ(test::ReadBytes(L"vrnl.tmp"), "#t\r\nt\r\n");
    EXPECT_EQ(test::ListFiles(Dir()), (std::vector<std::wstring>{L"vrnl.tmp"}));
}

}  // namespace
