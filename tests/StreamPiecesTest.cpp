// The stream doubled ahead in pieces gives the very bytes, refusals and failures of the
// stream doubled on one thread, wherever the cuts fall.

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/Composed.h"
#include "core/DoubleStream.h"
#include "core/Options.h"
#include "core/TempNames.h"
#include "platform/io/IoError.h"
#include "platform/io/TextReader.h"
#include "platform/io/UniqueHandle.h"
#include "tests/TestFolder.h"

using namespace std::string_literals;

namespace {

// Threads of this process now.
std::size_t ThreadsHere() {
    const plat::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    std::size_t n = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (bool more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
        n += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    return n;
}

// What a stream gave: its output after what the output file held, what it raised (as
// the console says it), and how it went.
struct Streamed {
    std::string output;
    std::string raised;
    bool cancelled = false;
    vrnl::StreamOutcome outcome = vrnl::StreamOutcome::Doubled;
    bool operator==(const Streamed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Streamed& s) {
    return os << "output " << test::Printable(s.output) << ", raised \"" << s.raised << "\""
              << (s.cancelled ? ", cancelled" : "")
              << (s.outcome == vrnl::StreamOutcome::AsItCame ? ", as it came" : "");
}

const std::string kBefore = "before\r\n";

class StreamPiecesTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        vrnl::SetDefaultOptions();
    }
    void SetSkips(int skipEmpty, int skipHashed) {
        vrnl::Options.SkipEmpty = static_cast<vrnl::Flag>(skipEmpty);
        vrnl::Options.SkipHashed = static_cast<vrnl::Flag>(skipHashed);
    }

    // Standard input the file in.txt, standard output out.txt after what it holds, as
    // "vrnlc - < in.txt >> out.txt" has them; the input written beforehand.
    Streamed Stream(bool force, const vrnl::TextPieces& pieces, const vrnl::FileControl& control = {}) {
        test::WriteBytes(L"out.txt", kBefore);
        plat::UniqueFile in(CreateFileW(L"in.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        plat::UniqueFile out(
            CreateFileW(L"out.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        LARGE_INTEGER zero{};
        SetFilePointerEx(out.get(), zero, nullptr, FILE_END);
        return Into(std::move(in), std::move(out), force, pieces, control);
    }
    Streamed Into(plat::UniqueFile in, plat::UniqueFile out, bool force, const vrnl::TextPieces& pieces,
                  const vrnl::FileControl& control = {}) {
        Streamed s;
        try {
            s.outcome = vrnl::DoubleStream(std::move(in), std::move(out), vrnl::Options, vrnl::TempNamesIn(Dir()),
                                           control, L"«стандартный ввод»", force, pieces);
        } catch (const vrnl::ERunCancelled&) {
            s.cancelled = true;
        } catch (const std::exception& e) {
            s.raised = test::Narrow(plat::FailureText(e));
        }
        std::string bytes;
        unsigned long error = 0;
        if (test::TryReadBytes(L"out.txt", bytes, error))
            s.output = bytes.starts_with(kBefore) ? bytes.substr(kBefore.size()) : "NOT AFTER WHAT IT HELD: " + bytes;
        return s;
    }
};

// ---- The same bytes wherever the cuts fall ------------------------------------------

struct TextCase {
    const char* name;
    std::string input;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name << ": " << test::Printable(c.input); }

std::string Utf16(bool littleEndian, const std::u16string& units) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t c : units) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        bytes += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
    }
    return bytes;
}

// Units whose bytes hold CR, LF and 26 though they are none of them: a cut by bytes, or a
// scan that loses its step, would take them for line ends or for the text's end.
const std::u16string kTrickyUnits = u"a\u0A0D\u0D0A\r\n#b\r\u1A0D\u0D00\r\r\n\r\nc";

const TextCase kTexts[] = {
    {"Example", "a\r\n\r\n#b\r\n"},
    {"CrLfAtEveryCut", "ab\r\ncd\r\n\r\nef\r\ng"},
    {"LoneCrs", "a\rb\r\rc\r"},
    {"CrCrLf", "x\r\r\n\r\ny\r\n\r"},
    {"LastLineWithoutEnd", "p\r\nq"},
    {"Empty", ""},
    {"OneCr", "\r"},
    {"NulLedLines", "\0#x\r\n\0\r\nz\r\n"s},
    {"CtrlZEndsTheText", "a\r\nb\x1A"},
    {"CtrlZPadding", "a\r\nb\r\n\x1A\x1A\x1A\x1A"},
    {"OnlyCtrlZ", "\x1A"},
    {"CtrlZAfterACr", "a\r\x1A\x1A"},
    {"DataAfterCtrlZ", "a\r\nb\r\n\x1A\x1Alost"},
    {"LfLineEnds", "x\ny\nz\n"},
    {"NotText", "a\0b\0\r\0\n\0"s},
    {"DoubledAlready", "#a\r\nA\r\n\r\n#b\r\nb\r\n"},
    {"Utf8Mark", "\xEF\xBB\xBF\xC3\xA9\r\n#x\r\n\r\nlast"},
    {"Utf16LE", Utf16(true, kTrickyUnits)},
    {"Utf16BE", Utf16(false, kTrickyUnits)},
    {"Utf16CtrlZ", Utf16(true, u"a\r\nb\u001A\u001A")},
    {"Utf16DataAfterCtrlZ", Utf16(true, u"a\r\nb\u001Ac")},
    {"Utf16OddLength", Utf16(true, u"a\r\nb") + "x"},
    {"Utf32LE", "\xFF\xFE\0\0a\0\0\0\r\0\0\0\n\0\0\0\r\0\0\0b\0\0\0"s},
    {"LongLineBetweenShortOnes", "s\r\n" + std::string(40, 'L') + "\r\nafter\r\n#h\r\n\r\nend"},
    {"LongLineLast", "s\r\n\r\n" + std::string(40, 'L')},
    {"LongHashedLine", "#" + std::string(40, 'h') + "\r\nx\r\n"},
    {"LongLineWithLfs", "s\r\n" + std::string(20, 'a') + "\n" + std::string(20, 'b') + "\r\nt\r\n"},
};

class StreamCutsTest : public StreamPiecesTest, public ::testing::WithParamInterface<TextCase> {};

// Every piece size from one byte to past the whole text, under each set of skips, looked
// at first and forced: the bytes, the refusal and what is left in the output file are
// those of the text doubled on one thread.
TEST_P(StreamCutsTest, EveryCutGivesTheBytesOfOnePiece) {
    const TextCase& c = GetParam();
    test::WriteBytes(L"in.txt", c.input);
    for (const auto& [skipEmpty, skipHashed] : {std::pair{1, 1}, std::pair{0, 0}}) {
        SetSkips(skipEmpty, skipHashed);
        for (const bool force : {false, true}) {
            const Streamed whole = Stream(force, {0, 0});
            for (std::size_t bytes = 1; bytes <= c.input.size() + 2; ++bytes)
                ASSERT_EQ(Stream(force, {bytes, 3}), whole)
                    << "skips " << skipEmpty << skipHashed << (force ? ", forced" : "") << ", pieces of " << bytes
                    << " bytes";
            ASSERT_EQ(Stream(force, {}), whole) << "pieces as the program cuts them";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(StreamPieces, StreamCutsTest, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// The oracle itself holds: what one piece gives is the doubling a file gets.
TEST_F(StreamPiecesTest, OnePieceIsTheDoublingOfAFile) {
    SetSkips(1, 1);
    test::WriteBytes(L"in.txt", "a\r\n\r\n#b\rc");
    EXPECT_EQ(Stream(false, {0, 0}).output, "#a\r\na\r\n\r\n#b\r\n#c\r\nc\r\n");
    test::WriteBytes(L"in.txt", "#a\r\nA\r\n");
    EXPECT_EQ(Stream(false, {0, 0}), (Streamed{"#a\r\nA\r\n", "", false, vrnl::StreamOutcome::AsItCame}));
}

// At the program's own piece size: a text of many pieces, with lines of every length and
// one line of several pieces between them (doubled on from its start by the one-thread
// path, the pieces after it on that path too).
TEST_F(StreamPiecesTest, ManyPiecesAndALineLongerThanOne) {
    SetSkips(1, 1);
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += (i % 7 == 0 ? "#" : "") + std::string(static_cast<std::size_t>(i % 97), 'a' + i % 26) + "\r\n";
    std::string input = text;
    for (std::size_t i = 0; i < (5u << 20) / 64; ++i) input += std::string(63, 'l') + "\n";
    input += "\r\n" + text + "end";
    test::WriteBytes(L"in.txt", input);
    const Streamed whole = Stream(false, {0, 0});
    ASSERT_GT(whole.output.size(), 2 * input.size() - (1u << 20));
    EXPECT_EQ(Stream(false, {}), whole);
    EXPECT_EQ(Stream(false, {64 << 10, 1}), whole) << "on one doubling thread";
    test::WriteBytes(L"in.txt", text);
    EXPECT_EQ(Stream(false, {}), Stream(false, {0, 0}));
}

// ---- Failures -------------------------------------------------------------------------

// A text of several pieces for the failures: each is met with pieces written already and
// others being read and doubled.
std::string SeveralPieces() {
    std::string text;
    while (text.size() < (2u << 20)) text += "a line of the text\r\n";
    return text;
}
constexpr vrnl::TextPieces kSmallPieces{64 << 10, 3};

// Standard output a pipe whose reader has gone: the failure the one-thread path raises,
// and no thread left running.
TEST_F(StreamPiecesTest, AClosedPipeFailsAsOnOneThread) {
    test::WriteBytes(L"in.txt", SeveralPieces());
    const auto intoClosedPipe = [&](const vrnl::TextPieces& pieces) {
        HANDLE read = nullptr, write = nullptr;
        EXPECT_TRUE(CreatePipe(&read, &write, nullptr, 0));
        CloseHandle(read);
        return Into(plat::OpenForReading(L"in.txt"), plat::UniqueFile(write), false, pieces).raised;
    };
    const std::string whole = intoClosedPipe({0, 0});
    EXPECT_NE(whole.find("«стандартный вывод»"), std::string::npos) << whole;
    const std::size_t threads = ThreadsHere();
    EXPECT_EQ(intoClosedPipe(kSmallPieces), whole);
    EXPECT_EQ(ThreadsHere(), threads) << "a thread was left running";
}

// A stop (Ctrl+C) asked for once some pieces are out: the reading thread raises it
// mid-way, the writer meets it in its place, and the stream stops, its output taken back,
// with no thread left running. (A read that fails mid-way takes the same way; Wine gives
// no such failure on a disk file: it does not hold a lock against reads.)
TEST_F(StreamPiecesTest, AStopMidwayStops) {
    test::WriteBytes(L"in.txt", SeveralPieces());
    std::atomic<bool> stop{false};
    vrnl::FileControl control{vrnl::StopSignal(&stop), [&](std::uint64_t bytesRead) {
                                  if (bytesRead > (512u << 10)) stop = true;
                              }};
    const std::size_t threads = ThreadsHere();
    const Streamed stopped = Stream(false, kSmallPieces, control);
    EXPECT_TRUE(stopped.cancelled) << stopped;
    EXPECT_EQ(stopped.output, "");
    EXPECT_EQ(ThreadsHere(), threads) << "a thread was left running";
}

}  // namespace
