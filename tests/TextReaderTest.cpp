// The text reader: the reading rules, long lines in pieces, seeking, its errors.

#include <windows.h>

#include <random>

#include "platform/io/IoError.h"
#include "platform/io/TextReader.h"
#include "tests/IoErrorCheck.h"
#include "tests/Reference.h"
#include "tests/TestFolder.h"

using plat::IoChecking;
using plat::TextReader;

namespace {

// The end is tested after a read, not before, so an empty file still gives one empty line. A file
// that ends in a line end gives no extra one: "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string> ReadAllLines(const std::wstring& name, std::size_t bufferSize) {
    TextReader in(IoChecking::Checked, bufferSize);
    in.Open(name);
    std::vector<std::string> lines;
    std::string line;
    do {
        in.ReadLine(line);
        lines.push_back(line);
    } while (!in.Eof());
    return lines;
}

using test::ReferenceLines;

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The bytes and lines are std::string because some cases hold NUL bytes.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// The TEST_F tests below use this fixture too. They must not call GetParam, which has a value only
// in a TEST_P.
class TextReaderTest : public test::FolderTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TextReaderTest, FollowsTheReadingRules) {
    const ReadCase& c = GetParam();
    test::WriteBytes(L"in.txt", c.bytes);
    // The small buffer brings block edges into short inputs. In CrLfAcrossBufferEdge the CR is
    // byte 15, the last of the first 16, and its LF is the first byte of the next block.
    for (std::size_t bufferSize : {plat::kTextBufferSize, std::size_t{16}}) {
        EXPECT_EQ(ReadAllLines(L"in.txt", bufferSize), c.lines) << "buffer " << bufferSize;
    }
}

using namespace std::string_literals;

// A hex escape takes in the hex digits that follow it, so "\x1a" is closed before "abc" and "cd".
// The cases with NUL bytes need the s suffix, because a plain literal would be cut at its first
// NUL.
INSTANTIATE_TEST_SUITE_P(
    TextReader, TextReaderTest,
    ::testing::Values(ReadCase{"Empty", "", {""}},
                      ReadCase{"OnlyCtrlZ",
                               "\x1a"
                               "abc",
                               {""}},
                      ReadCase{"CrLfEnds", "a\r\nb\r\n", {"a", "b"}},
                      ReadCase{"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
                      ReadCase{"LoneCrEnds", "a\rb\r", {"a", "b"}}, ReadCase{"LoneLfStays", "a\nb\nc", {"a\nb\nc"}},
                      ReadCase{"LfCrIsLfThenEnd", "a\n\rb", {"a\n", "b"}},
                      ReadCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}}, ReadCase{"EmptyLines", "\r\n\r\n", {"", ""}},
                      ReadCase{"CtrlZMidLine",
                               "ab\x1a"
                               "cd\r\nef",
                               {"ab"}},
                      ReadCase{"CtrlZAfterCr", "ab\r\x1a\nx", {"ab"}},
                      ReadCase{"NulBytesKept", "\0a\r\n\0"s, {"\0a"s, "\0"s}},
                      ReadCase{"HighBytesKept", "\xcf\xf0\xe8\r\n\xff", {"\xcf\xf0\xe8", "\xff"}},
                      ReadCase{"CrLfAcrossBufferEdge", "0123456789abcde\r\nxyz", {"0123456789abcde", "xyz"}},
                      ReadCase{"LongLine", std::string(100, 'x') + "\r\ny", {std::string(100, 'x'), "y"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextReaderTest, MatchesThePlainRulesOnRandomInput) {
    // With a fixed seed and plain remainders the inputs are the same on each run, so the round
    // number in a failure is enough to find its input again.
    std::mt19937 rng(20261216);
    const char alphabet[] = {'a', '#', ' ', '\r', '\n', '\0', '\x1a', '\xe9'};
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        // Lengths run from 0 to 79, so inputs range from an empty file to several blocks.
        std::size_t length = rng() % 80;
        for (std::size_t i = 0; i < length; ++i) {
            // Ctrl+Z rarely, so that most inputs run to their end.
            unsigned pick = rng() % 60;
            // Picks 0 to 51 spread over the first six characters. Picks 52 to 59 alternate between
            // Ctrl+Z and \xe9, so Ctrl+Z comes about once in 15 bytes.
            bytes += pick < 52 ? alphabet[pick % 6] : alphabet[6 + pick % 2];
        }
        test::WriteBytes(L"r.txt", bytes);
        // Sizes from 16 to 23 move the block edges about, so that line ends fall before, on and
        // after them.
        std::size_t bufferSize = 16 + rng() % 8;
        ASSERT_EQ(ReadAllLines(L"r.txt", bufferSize), ReferenceLines(bytes)) << "round " << round;
    }
}

TEST_F(TextReaderTest, PiecesOfALongLineAndSeekingBack) {
    std::string line(50, 'x');
    line[0] = '#';
    test::WriteBytes(L"p.txt", "ab\r\n" + line + "\r\nz");
    TextReader in(IoChecking::Checked, 16);
    in.Open(L"p.txt");
    std::string first;
    in.ReadLine(first);
    // Taken between two lines, so the seek below goes back to the '#' that begins the long line.
    const TextReader::Position start = in.Tell();
    for (int pass = 0; pass < 2; ++pass) {
        std::string whole;
        bool done = false;
        int pieces = 0;
        while (!done) {
            whole += in.ReadLinePiece(done);
            ++pieces;
        }
        EXPECT_EQ(whole, line);
        // Fifty characters cannot come out of a 16-byte buffer in one piece.
        EXPECT_GT(pieces, 1);
        // Only the first pass seeks back. The second leaves the reader after the long line, where
        // "z" is read.
        if (pass == 0) in.Seek(start);
    }
    std::string last;
    in.ReadLine(last);
    EXPECT_EQ(last, "z");
    EXPECT_TRUE(in.Eof());
}

TEST_F(TextReaderTest, SeekBackAfterCrAtBufferEndSkipsItsLf) {
    // "0123456789abcde\r" fills the 16-byte buffer; its LF comes with the next block.
    test::WriteBytes(L"s.txt", "0123456789abcde\r\n" + std::string(40, 'y'));
    TextReader in(IoChecking::Checked, 16);
    in.Open(L"s.txt");
    std::string line;
    in.ReadLine(line);
    // The position must also remember that a CR has just ended a line. With the offset alone, the
    // LF would come back as the first character of the next line, since a lone LF is text.
    const TextReader::Position start = in.Tell();
    in.ReadLine(line);
    in.Seek(start);
    in.ReadLine(line);
    EXPECT_EQ(line, std::string(40, 'y'));
}

TEST_F(TextReaderTest, ReadingPastTheEndGivesEmptyLines) {
    test::WriteBytes(L"e.txt", "only\r\n");
    TextReader in;
    in.Open(L"e.txt");
    std::string line;
    in.ReadLine(line);
    // The end is reported as soon as the last line end has been read, without another read to find
    // it.
    EXPECT_TRUE(in.Eof());
    in.ReadLine(line);
    EXPECT_EQ(line, "");
}

TEST_F(TextReaderTest, CheckedOpenOfAMissingFileRaisesCode2) {
    TextReader in;
    const auto e = test::IoErrorOf([&] { in.Open(L"missing.txt"); });
    // Stops the test here, since the lines below dereference the result.
    ASSERT_TRUE(e) << "no exception";
    EXPECT_EQ(e->ErrorCode, 2);
    EXPECT_EQ(e->Message(), L"File not found");
}

TEST_F(TextReaderTest, UncheckedOpenRecordsTheCodeAndReadsNothing) {
    TextReader in(IoChecking::Unchecked);
    in.Open(L"missing.txt");
    // Starts with some text, to show that a read with no file open empties the string.
    std::string line = "left over";
    in.ReadLine(line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(in.IOResult(), 2);
    // Asking for the result also clears it: the first call gives 2, the second 0.
    EXPECT_EQ(in.IOResult(), 0);
}

TEST_F(TextReaderTest, OthersMayReadButNotWriteOrDeleteWhileOpen) {
    test::WriteBytes(L"lock.txt", "x");
    TextReader in;
    in.Open(L"lock.txt");
    // This open succeeds only if the text reader shares reading and itself holds no write access,
    // because it shares nothing but reading in return.
    HANDLE reader = CreateFileW(L"lock.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    // It shares both reading and writing, so a refusal comes from the share mode of the open
    // reader and not from its own.
    HANDLE writer =
        CreateFileW(L"lock.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileW(L"lock.txt"));
    in.Close();
    // The same delete works once the reader is closed, so its handle was what prevented it.
    EXPECT_TRUE(DeleteFileW(L"lock.txt"));
}

}  // namespace
