// The standard streams of the console program: text as UTF-8 where it is redirected,
// through WriteConsoleW where it is a console (read back from a console's screen),
// bytes as they are, the progress line, the Ctrl+C flag's one owner.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/Console.h"
#include "platform/io/Encoding.h"
#include "platform/io/IoError.h"
#include "platform/io/UniqueHandle.h"
#include "tests/ConsoleProcess.h"
#include "tests/TestFolder.h"
#include "tests/TestProcess.h"

namespace {

// The fixture of the tests here. Dir() comes from the base class, and the files the tests write
// and read back go there.
class ConsoleOutput : public test::FolderTest {
protected:
    // CREATE_ALWAYS empties a file that already exists, so a loop can use one name again and each
    // case starts from nothing. The caller owns the handle; writers get only the raw one through
    // get().
    plat::UniqueFile Create(const std::wstring& name) {
        return plat::UniqueFile(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    }
};

struct TextCase {
    const char* name;
    std::wstring text;
    std::string bytes;  // what the file holds after
};

TEST_F(ConsoleOutput, TextToAFileIsUtf8WithCrLfAndNoMark) {
    // Worked through: L"а\nб\n" is four characters and becomes eight bytes, two for each letter
    // and CR LF for each \n. A \n that already follows \r gets no second \r, and a lone \r passes
    // unchanged. The emoji is a surrogate pair in wchar_t, yet must come out as one four-byte
    // sequence.
    const TextCase cases[] = {
        {"Ascii", L"done\n", "done\r\n"},
        {"Russian", L"файл 3 из 120\n", "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB 3 \xD0\xB8\xD0\xB7 120\r\n"},
        {"TwoLines", L"а\nб\n", "\xD0\xB0\r\n\xD0\xB1\r\n"},
        {"CrLfStaysOne", L"x\r\ny\n", "x\r\ny\r\n"},
        {"ALoneCrStays", L"x\ry", "x\ry"},
        {"NoNewLineAdded", L"«ё»", "\xC2\xAB\xD1\x91\xC2\xBB"},
        {"AFourByteCharacter", L"\U0001F600\n", "\xF0\x9F\x98\x80\r\n"},
        {"Nothing", L"", ""},
    };
    for (const TextCase& c : cases) {
        const std::wstring name = Dir() + L"out.txt";
        {
            // Declared in an inner block so that the handle is gone before the file is read back.
            plat::UniqueFile file = Create(name);
            ASSERT_TRUE(file);
            const plat::ConsoleWriter writer(file.get());
            EXPECT_FALSE(writer.IsConsole()) << c.name;
            EXPECT_TRUE(writer.Write(c.text)) << c.name;
        }
        EXPECT_EQ(test::Printable(test::ReadBytes(name)), test::Printable(c.bytes)) << c.name;
    }
}

TEST_F(ConsoleOutput, TextAppendsAsItComes) {
    const std::wstring name = Dir() + L"out.txt";
    {
        plat::UniqueFile file = Create(name);
        const plat::ConsoleWriter writer(file.get());
        EXPECT_TRUE(writer.Write(L"vrnlc: "));
        // Must land straight after the first piece: a write adds neither a line break nor a mark
        // between calls.
        EXPECT_TRUE(writer.Write(L"нет такого файла\n"));
    }
    EXPECT_EQ(test::ReadBytes(name), plat::ToUtf8(L"vrnlc: нет такого файла\r\n"));
}

TEST_F(ConsoleOutput, TextWithoutAStreamOrAReaderIsNotWrittenAndRaisesNothing) {
    // Null and INVALID_HANDLE_VALUE are the two values GetStdHandle gives when there is no usable
    // stream.
    EXPECT_FALSE(plat::ConsoleWriter(static_cast<HANDLE>(nullptr)).Write(L"x\n"));
    EXPECT_FALSE(plat::ConsoleWriter(INVALID_HANDLE_VALUE).Write(L"x\n"));
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    CloseHandle(read);  // the reader has gone
    // With the read end closed the system fails the write instead of blocking, and the writer must
    // turn that into false.
    EXPECT_FALSE(plat::ConsoleWriter(write).Write(L"никто не читает\n"));
    CloseHandle(write);
}

TEST_F(ConsoleOutput, ProgressWritesNothingWhereItIsNoConsole) {
    const std::wstring name = Dir() + L"log.txt";
    {
        plat::UniqueFile file = Create(name);
        // Declared after the file, so it is destroyed first, while the handle its destructor may
        // use is still open.
        plat::ProgressLine progress(file.get());
        EXPECT_FALSE(progress.Active());
        progress.Show(L"файл 1 из 2, 10 %");
        progress.Show(L"файл 2 из 2, 90 %");
        progress.Clear();
        progress.Show(L"файл 2 из 2, 100 %");
        // and the line it shows is cleared as it goes
    }
    EXPECT_EQ(test::Printable(test::ReadBytes(name)), "\"\"");
}

TEST_F(ConsoleOutput, StopOnCtrlCHasOneOwnerAtATime) {
    // The flags stand outside the block so that they outlive the owners that refer to them.
    std::atomic<bool> first{false}, second{false};
    {
        plat::StopOnCtrlC owner(first);
        // The constructor throws, so no destructor runs for this object and the first owner keeps
        // its place.
        EXPECT_THROW(plat::StopOnCtrlC another(second), std::logic_error);
    }
    // Throws, and so fails the test, unless the first owner's destructor gave the place up.
    plat::StopOnCtrlC again(second);  // the first has gone
    EXPECT_FALSE(first.load());
    EXPECT_FALSE(second.load());
}

// In a process with a console of its own: writes through ConsoleWriter and a
// ProgressLine to that console and reads its screen back, row by row, into the file
// args[0] (UTF-8, a line a row, spaces at the end kept, "|" after each).
int ConsoleScreen(const std::vector<std::wstring>& args) {
    // Each early return has its own code, so the parent's exit code check tells which step failed.
    if (args.size() != 1) return 2;
    // CONOUT$ names the console's active screen buffer, whatever the standard output is. Read
    // access is needed as well, to query the buffer and copy its characters.
    plat::UniqueFile screen(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    if (!screen) return 3;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen.get(), &info)) return 4;
    const SHORT width = info.dwSize.X;
    // Rows are counted from where the cursor stood at the start: the greeting goes to top, and the
    // progress line and the last text to top + 1.
    const SHORT top = info.dwCursorPosition.Y;
    // Copies one row without moving the cursor, so reading does not disturb the line being shown.
    // If the call fails, got stays 0 and the row comes back empty, which cannot match a padded
    // one.
    const auto row = [&](SHORT y) {
        std::wstring text(static_cast<std::size_t>(width), L'\0');
        DWORD got = 0;
        ReadConsoleOutputCharacterW(screen.get(), text.data(), static_cast<DWORD>(width), COORD{0, y}, &got);
        text.resize(got);
        return text;
    };
    std::wstring report = L"width " + std::to_wstring(width) + L"\n";
    const plat::ConsoleWriter writer(screen.get());
    report += writer.IsConsole() ? L"console\n" : L"no console\n";
    writer.Write(L"Привет, консоль: ёЁ «»\n");
    {
        plat::ProgressLine progress(screen.get());
        report += progress.Active() ? L"active\n" : L"inactive\n";
        progress.Show(L"файл 3 из 120, 45 %");
        // Kept in memory rather than printed, since printing would change the screen being
        // examined.
        report += row(top + 1) + L"|\n";
        progress.Show(L"файл 4 из 120");  // shorter: the rest of the old text is blanked
        report += row(top + 1) + L"|\n";
        // On a console 80 wide this is 90 letters, of which the test expects 79 and a blank last
        // column. The row below is read too, to catch any overflow.
        progress.Show(std::wstring(static_cast<std::size_t>(width) + 10, L'ж'));  // cut, not wrapped
        report += row(top + 1) + L"|\n" + row(top + 2) + L"|\n";
        progress.Clear();
        report += row(top + 1) + L"|\n";
        progress.Show(L"файл 5 из 120");
    }  // cleared as it goes
    report += row(top + 1) + L"|\n";
    writer.Write(L"готово\n");
    // The greeting's row is read only now, to show that none of the progress steps touched it.
    report += row(top) + L"|\n" + row(top + 1) + L"|\n";
    test::WriteBytes(args[0], plat::ToUtf8(report));
    return 0;
}
// Ties the function to the name that the test below passes after --helper.
const test::HelperRegistration consoleScreen(L"console-screen", ConsoleScreen);

// The text must be no longer than width: the subtraction is unsigned and would wrap round to a
// huge count.
std::wstring Padded(const std::wstring& text, std::size_t width) {
    return text + std::wstring(width - text.size(), L' ') + L"|";
}

TEST_F(ConsoleOutput, OnAConsoleTextAndProgressAreShownInPlace) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring report = Dir() + L"screen.txt";
    test::ConsoleStart how;
    how.ownConsole = true;
    how.pipes = false;
    // Starts this same executable again as the child, which runs ConsoleScreen; its findings come
    // back through the report file.
    const test::ConsoleResult run = test::RunConsoleProgram(self, {L"--helper", L"console-screen", report}, how);
    ASSERT_EQ(run.exitCode, 0u);
    const std::wstring text = plat::FromUtf8(test::ReadBytes(report));
    std::vector<std::wstring> lines;
    // Takes only lines that end in \n: "a\nb\n" gives "a" and "b", with no empty line after them.
    for (std::size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // Three header lines and eight screen rows. An assertion, because the fixed indexes below rely
    // on it.
    ASSERT_EQ(lines.size(), 11u) << test::Narrow(text);
    ASSERT_TRUE(lines[0].starts_with(L"width ")) << test::Narrow(lines[0]);
    // Skips the six characters of "width ", so "width 80" gives 80.
    const std::size_t width = std::stoul(lines[0].substr(6));
    ASSERT_GT(width, 20u);
    EXPECT_EQ(test::Narrow(lines[1]), "console");
    EXPECT_EQ(test::Narrow(lines[2]), "active");
    EXPECT_EQ(test::Narrow(lines[3]), test::Narrow(Padded(L"файл 3 из 120, 45 %", width)));
    EXPECT_EQ(test::Narrow(lines[4]), test::Narrow(Padded(L"файл 4 из 120", width)));
    EXPECT_EQ(test::Narrow(lines[5]), test::Narrow(Padded(std::wstring(width - 1, L'ж'), width)));
    EXPECT_EQ(test::Narrow(lines[6]), test::Narrow(Padded(L"", width))) << "the cut line wrapped";
    EXPECT_EQ(test::Narrow(lines[7]), test::Narrow(Padded(L"", width)));
    EXPECT_EQ(test::Narrow(lines[8]), test::Narrow(Padded(L"", width)));
    // Russian through WriteConsoleW, whatever the console's code page; the progress line
    // gone and the next text where it stood.
    EXPECT_EQ(test::Narrow(lines[9]), test::Narrow(Padded(L"Привет, консоль: ёЁ «»", width)));
    // Finding this at the row's first column shows that clearing also brought the cursor back to
    // the start of the line.
    EXPECT_EQ(test::Narrow(lines[10]), test::Narrow(Padded(L"готово", width)));
}

}  // namespace
