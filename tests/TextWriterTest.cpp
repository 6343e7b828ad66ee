// The text writer: line ends, buffering, creation and its errors.

#include <windows.h>

#include "platform/io/IoError.h"
#include "platform/io/TextReader.h"
#include "platform/io/TextWriter.h"
#include "tests/IoErrorCheck.h"
#include "tests/TestFolder.h"

using plat::TextWriter;

namespace {

using TextWriterTest = test::FolderTest;

TEST_F(TextWriterTest, LinesEndInCrLfAndBytesStayAsTheyAre) {
    TextWriter out;
    ASSERT_TRUE(out.CreateNew(L"w.txt"));
    out.WriteLine("a\nb");
    out.WriteLine("");
    // The length is given because the text begins with a NUL.
    out.WriteLine(std::string("\0\xff\r", 3));
    out.Close();
    // Twelve bytes: 3 and a line end, a line end alone, then 3 and a line end. The CR inside the
    // last text stays beside the added one.
    EXPECT_EQ(test::ReadBytes(L"w.txt"), std::string("a\nb\r\n\r\n\0\xff\r\r\n", 12));
}

TEST_F(TextWriterTest, LargeWritesPassTheBuffer) {
    TextWriter out(16);
    ASSERT_TRUE(out.CreateNew(L"w.txt"));
    std::string big(100, 'b');
    // These five bytes are still waiting when a write larger than the buffer comes, and must reach
    // the file before it.
    out.Write("12345");
    out.Write(big);
    out.WriteLine("end");
    out.Close();
    EXPECT_EQ(test::ReadBytes(L"w.txt"), "12345" + big + "end\r\n");
}

TEST_F(TextWriterTest, CreateNewLeavesAnExistingFileAlone) {
    test::WriteBytes(L"mine.tmp", "keep");
    TextWriter out;
    // A name already taken gives false without an exception, and the same writer can then create
    // another file.
    EXPECT_FALSE(out.CreateNew(L"mine.tmp"));
    EXPECT_EQ(test::ReadBytes(L"mine.tmp"), "keep");
    EXPECT_TRUE(out.CreateNew(L"fresh.tmp"));
}

TEST_F(TextWriterTest, CreateInAMissingFolderRaisesCode3) {
    TextWriter out;
    // Any other failure, such as a missing folder, raises instead of returning false.
    const auto e = test::IoErrorOf([&] { out.CreateNew(L"no-such-folder\\w.txt"); });
    ASSERT_TRUE(e) << "no exception";
    EXPECT_EQ(e->ErrorCode, 3);
    EXPECT_EQ(e->Message(), L"Invalid filename");
}

}  // namespace
