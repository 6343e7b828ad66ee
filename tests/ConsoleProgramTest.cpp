// The console program in its own process, as a script starts it: a table of command
// lines, each with the exit code, what standard output and standard error hold, and
// the files of its folder afterwards. And Ctrl+C, delivered as a console delivers it.

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/Arguments.h"
#include "core/KeptFolders.h"
#include "platform/io/Encoding.h"
#include "tests/ConsoleProcess.h"
#include "tests/CutRun.h"
#include "tests/TestFolder.h"
#include "tests/TestProcess.h"
#include "tests/Trash.h"

namespace {

// What a stream must hold. Texts are compared as the program writes them to a pipe:
// UTF-8 without a byte order mark, each "\n" a CR LF.
struct Expect {
    std::optional<std::wstring> text;      // exactly this text
    std::vector<std::wstring> containing;  // or these texts somewhere in it
    std::optional<std::string> bytes;      // or exactly these bytes (standard input's mode)
};
Expect Text(std::wstring text) { return Expect{std::move(text), {}, {}}; }
Expect Containing(std::vector<std::wstring> parts) { return Expect{{}, std::move(parts), {}}; }
Expect Bytes(std::string bytes) { return Expect{{}, {}, std::move(bytes)}; }
const Expect kNothing = Text(L"");

// A refusal as standard error must show it.
Expect Refused(const std::wstring& why) { return Text(L"vrnlc: " + why + L"\nСправка: vrnlc --help\n"); }

// A file of the data folder ("sub\\c.txt"), with its bytes, or none: it must not be there.
struct FileState {
    std::wstring path;
    std::optional<std::string> bytes;
};

struct ProgramCase {
    const char* name;
    std::vector<std::wstring> args;  // "{data}" stands for the data folder's full path
    int exitCode;
    Expect out;
    Expect err;
    std::string input = {};                    // standard input's bytes
    std::vector<FileState> before = {};        // besides the files every case has
    std::vector<FileState> after = {};         // what the run changes; the rest of the folder stays as it was
    std::optional<std::string> settings = {};  // vrnl.dat beside the program, when there is one
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// "{data}" in a text made the data folder's full path.
std::wstring WithData(std::wstring text, const std::wstring& data) {
    for (std::size_t at; (at = text.find(L"{data}")) != std::wstring::npos;) text.replace(at, 6, data);
    return text;
}
Expect WithData(Expect expect, const std::wstring& data) {
    if (expect.text) expect.text = WithData(*expect.text, data);
    for (std::wstring& part : expect.containing) part = WithData(part, data);
    return expect;
}

// The README's example: "a", an empty line, "#b"; doubled with the defaults; and doubled
// with its first line translated.
const std::string kText = "a\r\n\r\n#b\r\n";
const std::string kDoubled = "#a\r\na\r\n\r\n#b\r\n";
const std::string kTranslated = "#a\r\nA-tr\r\n\r\n#b\r\n";

// Every case's data folder.
const std::vector<FileState> kCommonFiles = {
    {L"a.txt", kText},          {L"b.txt", kText},          {L"a[1].txt", kText},           {L"new.txt", kText},
    {L"sub\\c.txt", kText},     {L"sub\\d.msg", kText},     {L"sub\\deeper\\e.txt", kText}, {L"дата\\отчёт.msg", kText},
    {L"дата\\итог.txt", kText}, {L"empty\\", std::nullopt},
};

std::wstring ToCrLf(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\n') out += L'\r';
        out += c;
    }
    return out;
}

::testing::AssertionResult Holds(const char* stream, const std::string& bytes, const Expect& expect) {
    if (expect.bytes) {
        if (bytes == *expect.bytes) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << stream << " holds " << test::Printable(bytes) << ", not " << test::Printable(*expect.bytes);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) return ::testing::AssertionFailure() << stream << " begins with a mark";
    std::wstring text;
    if (!plat::FromCodePage(CP_UTF8, bytes, text, true))
        return ::testing::AssertionFailure() << stream << " is not UTF-8: " << test::Printable(bytes);
    if (expect.text && text != ToCrLf(*expect.text))
        return ::testing::AssertionFailure() << stream << " holds\n"
                                             << test::Narrow(text) << "\nnot\n"
                                             << test::Narrow(ToCrLf(*expect.text));
    for (const std::wstring& part : expect.containing)
        if (text.find(ToCrLf(part)) == std::wstring::npos)
            return ::testing::AssertionFailure() << stream << " holds\n"
                                                 << test::Narrow(text) << "\nwithout " << test::Narrow(part);
    return ::testing::AssertionSuccess();
}

// The folder's files and folders (a folder as "name\\", without bytes), relative to it.
using Snapshot = std::map<std::wstring, std::optional<std::string>>;

void Take(const std::wstring& root, const std::wstring& relative, Snapshot& into) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((L"\\\\?\\" + root + relative + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            into[relative + name + L"\\"] = std::nullopt;
            Take(root, relative + name + L"\\", into);
        } else {
            into[relative + name] = test::ReadBytes(L"\\\\?\\" + root + relative + name);
        }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}

std::string Show(const Snapshot& s) {
    std::string out;
    for (const auto& [name, bytes] : s) {
        out += "\n  ";
        out += test::Narrow(name);
        if (bytes) {
            out += ' ';
            out += test::Printable(*bytes);
        }
    }
    return out;
}

void Put(const std::wstring& root, const FileState& f) {
    if (f.path.ends_with(L"\\")) {
        CreateDirectoryW((root + f.path).c_str(), nullptr);
        return;
    }
    for (std::size_t at = f.path.find(L'\\'); at != std::wstring::npos; at = f.path.find(L'\\', at + 1))
        CreateDirectoryW((root + f.path.substr(0, at)).c_str(), nullptr);
    if (f.bytes) test::WriteBytes(root + f.path, *f.bytes);
}

class ConsoleProgram : public test::FolderTest, public ::testing::WithParamInterface<ProgramCase> {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        program = Dir() + L"program\\";
        data = Dir() + L"data\\";
        ASSERT_TRUE(CreateDirectoryW(program.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
        // A copy of its own, so that the vrnl.dat beside it is this case's; the data
        // folder apart, so that what the program does beside itself is not counted there.
        exe = program + L"vrnlc.exe";
        ASSERT_TRUE(CopyFileW(test::ProgramFromEnvironment(L"VRNLC_EXE").c_str(), exe.c_str(), FALSE));
    }
    std::wstring program, data, exe;
};

TEST_P(ConsoleProgram, Does) {
    const ProgramCase& c = GetParam();
    for (const FileState& f : kCommonFiles) Put(data, f);
    for (const FileState& f : c.before) Put(data, f);
    if (c.settings) test::WriteBytes(program + L"vrnl.dat", *c.settings);
    Snapshot expected;
    Take(data, L"", expected);
    for (const FileState& f : c.after) {
        if (f.bytes || f.path.ends_with(L"\\"))
            expected[f.path] = f.bytes;
        else
            expected.erase(f.path);
    }

    std::vector<std::wstring> args = c.args;
    const std::wstring here = data.substr(0, data.size() - 1);
    for (std::wstring& a : args) a = WithData(a, here);
    test::ConsoleStart how;
    how.input = c.input;
    how.dir = data;
    const test::ConsoleResult run = test::RunConsoleProgram(exe, args, how);

    EXPECT_EQ(static_cast<int>(run.exitCode), c.exitCode);
    EXPECT_TRUE(Holds("standard output", run.out, WithData(c.out, here)));
    EXPECT_TRUE(Holds("standard error", run.err, WithData(c.err, here)));
    Snapshot got;
    Take(data, L"", got);
    EXPECT_EQ(Show(got), Show(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConsoleProgram,
    ::testing::Values(
        // Help and version, on standard output, whatever else the line holds.
        ProgramCase{"Help", {L"--help"}, 0, Text(vrnl::console::UsageText()), kNothing},
        ProgramCase{"HelpShort", {L"-h", L"nothing.txt"}, 0, Text(vrnl::console::UsageText()), kNothing},
        ProgramCase{"HelpBeforeAFault", {L"--help", L"--bogus"}, 0, Containing({L"Использование:\n  vrnlc"}), kNothing},
        ProgramCase{"Version", {L"--version"}, 0, Text(L"vrnlc 1.0\n"), kNothing},
        // Refusals: exit code 2, why on standard error, nothing touched.
        ProgramCase{"UnknownOption", {L"--bogus", L"a.txt"}, 2, kNothing, Refused(L"неизвестный параметр «--bogus»")},
        ProgramCase{
            "UnknownShortOption", {L"-rz", L"a.txt"}, 2, kNothing, Refused(L"неизвестный параметр «-z» в «-rz»")},
        ProgramCase{
            "AFaultBeforeHelp", {L"--bogus", L"--help"}, 2, kNothing, Refused(L"неизвестный параметр «--bogus»")},
        ProgramCase{"ExtMissing", {L"a.txt", L"-x"}, 2, kNothing, Refused(L"у параметра «-x» нет значения")},
        ProgramCase{
            "ExtBeforeAnOption", {L"-x", L"-r", L"a.txt"}, 2, kNothing, Refused(L"у параметра «-x» нет значения")},
        ProgramCase{
            "ExtTooLong", {L"-x", L"abcd", L"a.txt"}, 2, kNothing, Refused(L"расширение «abcd» длиннее трёх знаков")},
        ProgramCase{"ExtWithAColon",
                    {L"--ext=a:b", L"a.txt"},
                    2,
                    kNothing,
                    Refused(L"в расширении «a:b» есть знак, недопустимый в имени файла")},
        ProgramCase{"ExtWithATab",
                    {L"-x", L"a\tb", L"a.txt"},
                    2,
                    kNothing,
                    Refused(L"в расширении «a\tb» есть знак, недопустимый в имени файла")},
        ProgramCase{"MaskMissing", {L"sub", L"--mask"}, 2, kNothing, Refused(L"у параметра «--mask» нет значения")},
        ProgramCase{"MaskWithAFolder",
                    {L"-m", L"sub\\*.txt", L"."},
                    2,
                    kNothing,
                    Refused(L"в маске «sub\\*.txt» есть знак, недопустимый в имени файла")},
        ProgramCase{"AValueForAFlag",
                    {L"--quiet=1", L"a.txt"},
                    2,
                    kNothing,
                    Refused(L"у параметра «--quiet» не бывает значения")},
        ProgramCase{"NoPath", {}, 2, kNothing, Refused(L"не названо ни одного файла или папки")},
        ProgramCase{"OptionsButNoPath", {L"-r", L"-q"}, 2, kNothing, Refused(L"не названо ни одного файла или папки")},
        ProgramCase{"StdinAndAPath",
                    {L"-", L"a.txt"},
                    2,
                    kNothing,
                    Refused(L"стандартный ввод («-») нельзя сочетать с другими путями")},
        ProgramCase{"StdinRecursive",
                    {L"-r", L"-"},
                    2,
                    kNothing,
                    Refused(L"параметр «-r» не применим к стандартному вводу («-»)")},
        ProgramCase{"NothingOfThatName",
                    {L"a.txt", L"нет.txt"},
                    2,
                    kNothing,
                    Refused(L"нет такого файла или папки: «нет.txt»")},
        ProgramCase{"NothingAbsolute",
                    {L"{data}\\нет\\a.txt"},
                    2,
                    kNothing,
                    Refused(L"нет такого файла или папки: «{data}\\нет\\a.txt»")},
        ProgramCase{"AnEmptyName", {L""}, 2, kNothing, Refused(L"нет такого файла или папки: «»")},
        ProgramCase{
            "APatternThatMatchesNothing", {L"*.none"}, 2, kNothing, Refused(L"ни один файл не подходит под «*.none»")},
        // The pattern reaches the program as typed (no run-time expands it first, which
        // would give the folder "sub"), and a pattern gives files only.
        ProgramCase{
            "APatternThatMatchesAFolderOnly", {L"su*"}, 2, kNothing, Refused(L"ни один файл не подходит под «su*»")},
        ProgramCase{"ARussianPatternThatMatchesNothing",
                    {L"дата\\*.sve"},
                    2,
                    kNothing,
                    Refused(L"ни один файл не подходит под «дата\\*.sve»")},
        ProgramCase{"WildcardsInAFolder",
                    {L"s*\\c.txt"},
                    2,
                    kNothing,
                    Refused(L"знаки * и ? допустимы только в последней части пути: «s*\\c.txt»")},
        ProgramCase{"AnEmptyFolder",
                    {L"empty"},
                    2,
                    kNothing,
                    Refused(L"нечего делать: в названной папке нет файлов по маске «*.txt;*.msg;*.sve»")},
        ProgramCase{"NoFileByTheMask",
                    {L"-r", L"-m", L"*.doc", L"sub", L"дата"},
                    2,
                    kNothing,
                    Refused(L"нечего делать: в названных папках и вложенных в них нет файлов по маске «*.doc»")},
        ProgramCase{"RefreshFromNothing",
                    {L"--refresh", L"новые", L"a.txt"},
                    2,
                    kNothing,
                    Refused(L"нет такого файла или папки: «новые» (новые оригиналы, --refresh)")},
        ProgramCase{"RefreshFromAFileForTwo",
                    {L"--refresh", L"new.txt", L"a.txt", L"b.txt"},
                    2,
                    kNothing,
                    Refused(L"новый оригинал «new.txt» — файл: он годится, только когда назван один файл, который "
                            L"обновляется")},
        ProgramCase{"RefreshFromTheFileItself",
                    {L"--refresh=a.txt", L"a.txt"},
                    2,
                    kNothing,
                    Refused(L"файл «a.txt» назван и новым оригиналом, и файлом, который обновляется")},
        ProgramCase{"RefreshEmpty",
                    {L"--refresh=", L"a.txt"},
                    2,
                    kNothing,
                    Refused(L"у параметра «--refresh» пустое значение")},
        // Runs: exit code 0, the files doubled (in place their old texts go to the Recycle
        // Bin, out of the folder), one line of summary on standard error.
        ProgramCase{
            "AFile", {L"a.txt"}, 0, kNothing, Text(L"Обработано файлов: 1 из 1.\n"), "", {}, {{L"a.txt", kDoubled}}},
        ProgramCase{"BracketsAsTyped",
                    {L"a[1].txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"),
                    "",
                    {},
                    {{L"a[1].txt", kDoubled}}},
        ProgramCase{"APattern",
                    {L"*.txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 4 из 4.\n"),
                    "",
                    {},
                    {{L"a.txt", kDoubled}, {L"a[1].txt", kDoubled}, {L"b.txt", kDoubled}, {L"new.txt", kDoubled}}},
        ProgramCase{"ARussianPattern",
                    {L"дата\\*.msg"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"),
                    "",
                    {},
                    {{L"дата\\отчёт.msg", kDoubled}}},
        ProgramCase{"AFolderByTheMask",
                    {L"sub"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 2 из 2.\n"),
                    "",
                    {},
                    {{L"sub\\c.txt", kDoubled}, {L"sub\\d.msg", kDoubled}}},
        ProgramCase{"AFolderAndItsSubfolders",
                    {L"-r", L"sub"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 3 из 3.\n"),
                    "",
                    {},
                    {{L"sub\\c.txt", kDoubled}, {L"sub\\d.msg", kDoubled}, {L"sub\\deeper\\e.txt", kDoubled}}},
        ProgramCase{"AMask",
                    {L"-r", L"--mask=*.msg", L"."},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 2 из 2.\n"),
                    "",
                    {},
                    {{L"sub\\d.msg", kDoubled}, {L"дата\\отчёт.msg", kDoubled}}},
        ProgramCase{"AbsoluteAndVerbatim",
                    {L"{data}\\a.txt", L"\\\\?\\{data}\\sub"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 3 из 3.\n"),
                    "",
                    {},
                    {{L"a.txt", kDoubled}, {L"sub\\c.txt", kDoubled}, {L"sub\\d.msg", kDoubled}}},
        ProgramCase{"NamedTwiceDoneOnce",
                    {L"a.txt", L"A.TXT", L"*.txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 4 из 4.\n"),
                    "",
                    {},
                    {{L"a.txt", kDoubled}, {L"a[1].txt", kDoubled}, {L"b.txt", kDoubled}, {L"new.txt", kDoubled}}},
        ProgramCase{"ToSiblings",
                    {L"-x", L"vnl", L"a.txt", L"b.txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 2 из 2.\n"),
                    "",
                    {},
                    {{L"a.vnl", kDoubled}, {L"b.vnl", kDoubled}}},
        ProgramCase{"ToAnEmptyExtension",
                    {L"-x", L"", L"a.txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"),
                    "",
                    {},
                    {{L"a", kDoubled}}},
        ProgramCase{"TheLastOfInPlaceAndExt",
                    {L"-x", L"vnl", L"-i", L"a.txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"),
                    "",
                    {},
                    {{L"a.txt", kDoubled}}},
        ProgramCase{"CopyEmpty",
                    {L"--copy-empty", L"a.txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"),
                    "",
                    {},
                    {{L"a.txt", "#a\r\na\r\n#\r\n\r\n#b\r\n"}}},
        ProgramCase{"CopyHashed",
                    {L"--copy-hashed", L"a.txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"),
                    "",
                    {},
                    {{L"a.txt", "#a\r\na\r\n\r\n##b\r\n#b\r\n"}}},
        // The window's options: a sibling ".bak", lines beginning with "#" copied; the
        // line's --copy-empty over them.
        ProgramCase{"WithTheSettings",
                    {L"--settings", L"--copy-empty", L"a.txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"),
                    "",
                    {},
                    {{L"a.bak", "#a\r\na\r\n#\r\n\r\n##b\r\n#b\r\n"}},
                    "1\r\n0\r\n0\r\n1\r\n1\r\nbak\r\nC:\\\r\n"},
        ProgramCase{"WithTheSettingsAndInPlace",
                    {L"--settings", L"-i", L"a.txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"),
                    "",
                    {},
                    {{L"a.txt", "#a\r\na\r\n\r\n##b\r\n#b\r\n"}},
                    "1\r\n0\r\n0\r\n1\r\n1\r\nbak\r\nC:\\\r\n"},
        ProgramCase{"Quiet", {L"-q", L"a.txt"}, 0, kNothing, kNothing, "", {}, {{L"a.txt", kDoubled}}},
        ProgramCase{"Verbose",
                    {L"-v", L"a.txt"},
                    0,
                    kNothing,
                    Text(L"Готов: {data}\\a.txt\nОбработано файлов: 1 из 1.\n"),
                    "",
                    {},
                    {{L"a.txt", kDoubled}}},
        ProgramCase{"NoKeep",
                    {L"--no-keep", L"a.txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"),
                    "",
                    {},
                    {{L"a.txt", kDoubled}}},
        // A folder run twice doubles nothing twice: a file doubled already, translated or
        // not, is left as it is, said of with -v only and counted; a sibling that holds a
        // translation is not replaced, and said of.
        ProgramCase{"AlreadyDoubled", {L"done.txt", L"a.txt", L"tr.txt"}, 0, kNothing,
                    Text(L"Обработано файлов: 3 из 3, из них уже продублированных и оставленных как есть: 2.\n"), "",
                    {{L"done.txt", kDoubled}, {L"tr.txt", kTranslated}}, {{L"a.txt", kDoubled}}},
        ProgramCase{"AlreadyDoubledQuiet", {L"-q", L"done.txt", L"tr.txt"}, 0, kNothing, kNothing, "",
                    {{L"done.txt", kDoubled}, {L"tr.txt", kTranslated}}},
        ProgramCase{"AlreadyDoubledVerbose", {L"-v", L"done.txt", L"a.txt"}, 0, kNothing,
                    Text(L"{data}\\done.txt: уже продублирован, оставлен как есть\nГотов: {data}\\a.txt\n"
                         L"Обработано файлов: 2 из 2, из них уже продублированных и оставленных как есть: 1.\n"),
                    "",
                    {{L"done.txt", kDoubled}},
                    {{L"a.txt", kDoubled}}},
        ProgramCase{"AlreadyDoubledForced",
                    {L"--force", L"done.txt"},
                    0,
                    kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"),
                    "",
                    {{L"done.txt", kDoubled}},
                    {{L"done.txt", "#a\r\n#a\r\na\r\n\r\n#b\r\n"}}},
        ProgramCase{"NothingToDouble", {L"-v", L"empty.msg"}, 0, kNothing,
                    Text(L"{data}\\empty.msg: дублировать в нём нечего, оставлен как есть\n"
                         L"Обработано файлов: 1 из 1, из них уже продублированных и оставленных как есть: 1.\n"),
                    "", {{L"empty.msg", "\r\n\r\n"}}},
        ProgramCase{"ASiblingThatHoldsATranslation", {L"-x", L"vnl", L"a.txt", L"b.txt"}, 0, kNothing,
                    Text(L"{data}\\a.txt: уже есть перевод: a.vnl; --force, чтобы заменить\n"
                         L"Обработано файлов: 2 из 2, с готовым переводом рядом, который не заменён: 1.\n"),
                    "", {{L"a.vnl", kTranslated}}, {{L"b.vnl", kDoubled}}},
        ProgramCase{"ASiblingThatHoldsATranslationForced", {L"--force", L"-x", L"vnl", L"a.txt"}, 0, kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"), "", {{L"a.vnl", kTranslated}}, {{L"a.vnl", kDoubled}}},
        // A file of LF line ends would read as one line, and a file of NUL bytes is no text:
        // refused, naming each, before anything is written.
        ProgramCase{"NoTextForDoubling", {L"-q", L"a.txt", L"lf.txt", L"zeros.txt"}, 1, kNothing,
                    Text(L"Файл {data}\\lf.txt не изменён: строки в нём кончаются одним LF, и он прочитался бы как "
                         L"одна строка.\nФайл {data}\\zeros.txt не изменён: это не текст: в нём есть нулевые байты "
                         L"(может быть, это UTF-16 без метки).\nНи один файл не изменён (--force дублирует и такие "
                         L"файлы).\n"),
                    "", {{L"lf.txt", "a\nb\n"}, {L"zeros.txt", std::string("a\0\r\0\n\0", 6)}}},
        ProgramCase{"NoTextForDoublingForced", {L"--force", L"lf.txt"}, 0, kNothing,
                    Text(L"Обработано файлов: 1 из 1.\n"), "", {{L"lf.txt", "a\nb\n"}},
                    {{L"lf.txt", "#a\nb\n\r\na\nb\n\r\n"}}},
        // The dry run is the run, composed into no file: the same refusals, and a line for
        // each file saying where it would go, in what, how many lines and copies.
        ProgramCase{"DryRun", {L"-n", L"a.txt", L"done.txt", L"u16.txt"}, 0,
                    Text(L"{data}\\a.txt: в сам файл; без метки, строк 3, копий добавится 1\n"
                         L"{data}\\done.txt: уже продублирован, оставлен\n"
                         L"{data}\\u16.txt: в сам файл; UTF-16 LE, строк 2, копий добавится 2\n"),
                    Text(L"Ничего не изменено: это был пробный проход (-n) по 3 файлам.\n"), "",
                    {{L"done.txt", kDoubled}, {L"u16.txt", std::string("\xFF\xFEx\0\r\0\n\0y\0", 10)}}},
        ProgramCase{"DryRunToSiblings", {L"-n", L"-x", L"vnl", L"a.txt", L"b.txt", L"new.txt", L"u8.txt"}, 0,
                    Text(L"{data}\\a.txt: в a.vnl; без метки, строк 3, копий добавится 1\n"
                         L"{data}\\b.txt: в b.vnl, заменит существующий; без метки, строк 3, копий добавится 1\n"
                         L"{data}\\new.txt: уже есть перевод: new.vnl; --force, чтобы заменить\n"
                         L"{data}\\u8.txt: в u8.vnl; UTF-8 с меткой, строк 1, копий добавится 1\n"),
                    Text(L"Ничего не изменено: это был пробный проход (-n) по 4 файлам.\n"), "",
                    {{L"b.vnl", "old\r\n"}, {L"new.vnl", kTranslated}, {L"u8.txt", "\xEF\xBB\xBFx\r\n"}}},
        ProgramCase{"DryRunOfSiblingsThatWouldLoseAFile", {L"-n", L"-x", L"vnl", L"r.txt", L"r.msg"}, 2, kNothing,
                    Text(L"Файлы r.txt и r.msg записали бы результат в один и тот же файл r.vnl.\n"
                         L"Ни один файл не изменён.\n"),
                    "", {{L"r.txt", kText}, {L"r.msg", kText}}},
        ProgramCase{"DryRunOfNoText", {L"-n", L"lf.txt"}, 1, kNothing,
                    Text(L"Файл {data}\\lf.txt не изменён: строки в нём кончаются одним LF, и он прочитался бы как "
                         L"одна строка.\nНи один файл не изменён (--force дублирует и такие файлы).\n"),
                    "", {{L"lf.txt", "a\nb\n"}}},
        ProgramCase{"DryRunOfAFileThatWouldBeRefused", {L"-n", L"a.txt", L"z.txt", L"b.txt"}, 1,
                    Text(L"{data}\\a.txt: в сам файл; без метки, строк 3, копий добавится 1\n"),
                    Text(L"Файл z.txt не изменён: текст в нём кончается символом конца текста (Ctrl+Z, код 26), а за "
                         L"ним идут другие данные, которые при дублировании пропали бы.\n{data}\\z.txt\n"
                         L"Обработано файлов: 1 из 3\n"),
                    "",
                    {{L"z.txt", "x\r\n\x1Alost\r\n"}}},
        // A failure stops the run there, as the window's does: exit code 1, the window's
        // message, the files before it done, those after it untouched.
        ProgramCase{"AFailureStopsTheRun",
                    {L"a.txt", L"z.txt", L"b.txt"},
                    1,
                    kNothing,
                    Text(L"Файл z.txt не изменён: текст в нём кончается символом конца текста (Ctrl+Z, код 26), а за "
                         L"ним идут другие данные, которые при дублировании пропали бы.\n{data}\\z.txt\n"
                         L"Обработано файлов: 1 из 3\n"),
                    "",
                    {{L"z.txt", "x\r\n\x1Alost\r\n"}},
                    {{L"a.txt", kDoubled}}},
        ProgramCase{"SiblingsThatWouldLoseAFile",
                    {L"-x", L"vnl", L"r.txt", L"r.msg"},
                    2,
                    kNothing,
                    Text(L"Файлы r.txt и r.msg записали бы результат в один и тот же файл r.vnl.\n"
                         L"Ни один файл не изменён.\n"),
                    "",
                    {{L"r.txt", kText}, {L"r.msg", kText}}},
        // Standard input to standard output, as bytes.
        ProgramCase{"Stdin", {L"-"}, 0, Bytes(kDoubled), kNothing, kText},
        ProgramCase{
            "StdinCopyHashed", {L"--copy-hashed", L"-"}, 0, Bytes("#a\r\na\r\n\r\n##b\r\n#b\r\n"), kNothing, kText},
        ProgramCase{"StdinInItsOwnUnits",
                    {L"-"},
                    0,
                    Bytes(std::string("\xFF\xFE#\0x\0\r\0\n\0x\0\r\0\n\0", 16)),
                    kNothing,
                    std::string("\xFF\xFEx\0\r\0\n\0", 8)},
        ProgramCase{"StdinEmpty", {L"-"}, 0, Bytes("\r\n"), kNothing, ""},
        // Doubled already, it goes out as it came, and says so with -v only.
        ProgramCase{"StdinAlreadyDoubled", {L"-"}, 0, Bytes(kTranslated), kNothing, kTranslated},
        ProgramCase{"StdinAlreadyDoubledVerbose", {L"-v", L"-"}, 0, Bytes(kTranslated),
                    Text(L"Стандартный ввод уже продублирован: он передан в стандартный вывод как есть (--force "
                         L"дублирует его снова).\n"),
                    kTranslated},
        ProgramCase{"StdinAlreadyDoubledForced", {L"--force", L"-"}, 0,
                    Bytes("#a\r\n#A-tr\r\nA-tr\r\n\r\n#b\r\n"), kNothing, kTranslated},
        ProgramCase{"StdinOfLFLineEnds", {L"-"}, 1, Bytes(""),
                    Text(L"Файл «стандартный ввод» не изменён: строки в нём кончаются одним LF, и он прочитался бы "
                         L"как одна строка (--force, чтобы всё же дублировать).\n"),
                    "a\nb\n"},
        ProgramCase{"StdinThatWouldLoseItsEnd", {L"-"}, 1, Bytes(""),
                    Text(L"Файл «стандартный ввод» не изменён: текст в нём кончается символом конца текста (Ctrl+Z, "
                         L"код 26), а за ним идут другие данные, которые при дублировании пропали бы.\n"),
                    "x\r\n\x1Alost"},
        ProgramCase{"StdinNotAWholeNumberOfUnits",
                    {L"-"},
                    1,
                    Bytes(""),
                    Text(L"Файл «стандартный ввод» не изменён: он начинается с метки кодировки UTF-16 LE, но его длина "
                         L"после метки не кратна 2 байтам.\n"),
                    std::string("\xFF\xFEx", 3)},
        // What is left to translate: per file and in all; with -v where, as compilers
        // name a place; with --check, exit code 1 when anything is left.
        ProgramCase{"Stats", {L"--stats", L"tr.txt", L"done.txt"}, 0,
                    Text(L"{data}\\tr.txt: пар 1, переведено 1, не переведено 0, помечено «#|» 0 (100 %)\n"
                         L"{data}\\done.txt: пар 1, переведено 0, не переведено 1, помечено «#|» 0 (0 %)\n"
                         L"Всего в 2 файлах: пар 2, переведено 1, не переведено 1, помечено «#|» 0 (50 %)\n"),
                    kNothing, "", {{L"tr.txt", kTranslated}, {L"done.txt", kDoubled}}},
        ProgramCase{"StatsVerbose", {L"-v", L"--stats", L"m.txt"}, 0,
                    Text(L"{data}\\m.txt: пар 3, переведено 1, не переведено 1, помечено «#|» 1 (33 %)\n"
                         L"{data}\\m.txt:1: #| Хорошо\n{data}\\m.txt:7: x\n"),
                    kNothing, "", {{L"m.txt", "#| Хорошо\r\n#Хорошо!\r\nперевод\r\n#a\r\nA\r\n#x\r\nx\r\n"}}},
        ProgramCase{"StatsCheckDone", {L"--stats", L"--check", L"tr.txt"}, 0,
                    Text(L"{data}\\tr.txt: пар 1, переведено 1, не переведено 0, помечено «#|» 0 (100 %)\n"), kNothing, "",
                    {{L"tr.txt", kTranslated}}},
        ProgramCase{"StatsCheckLeft", {L"--stats", L"--check", L"tr.txt", L"a.txt"}, 1,
                    Text(L"{data}\\tr.txt: пар 1, переведено 1, не переведено 0, помечено «#|» 0 (100 %)\n"
                         L"{data}\\a.txt: не читается как продублированный файл при нынешних параметрах (строка 1)\n"
                         L"Всего в 2 файлах: пар 1, переведено 1, не переведено 0, помечено «#|» 0 (100 %)\n"),
                    kNothing, "", {{L"tr.txt", kTranslated}}},
        ProgramCase{"CheckWithoutStats", {L"--check", L"a.txt"}, 2, kNothing,
                    Refused(L"параметр «--check» применим только с «--stats»")},
        // A translated file brought up to its new original.
        ProgramCase{"RefreshAgainstAFile",
                    {L"--refresh", L"orig\\tr.txt", L"tr.txt"},
                    0,
                    kNothing,
                    Text(L"Обновлено файлов: 1. Строк без изменений: 3, изменённых: 0 (помечены «#|»), новых: 1, "
                         L"удалённых: 0.\n"),
                    "",
                    {{L"tr.txt", kTranslated}, {L"orig\\tr.txt", "a\r\nc\r\n\r\n#b\r\n"}},
                    {{L"tr.txt", "#a\r\nA-tr\r\n#c\r\nc\r\n\r\n#b\r\n"}}},
        ProgramCase{"RefreshAgainstAFolder", {L"--refresh", L"orig", L"tr.txt", L"b.txt"}, 1, kNothing,
                    Text(L"Нет нового оригинала для файла {data}\\b.txt в папке {data}\\orig: он не обновляется.\n"
                         L"Обновлено файлов: 1. Строк без изменений: 3, изменённых: 0 (помечены «#|»), новых: 1, "
                         L"удалённых: 0. Без нового оригинала: 1.\n"),
                    "",
                    {{L"tr.txt", kTranslated}, {L"orig\\TR.TXT", "a\r\nc\r\n\r\n#b\r\n"}},
                    {{L"tr.txt", "#a\r\nA-tr\r\n#c\r\nc\r\n\r\n#b\r\n"}}},
        // A folder of translations against a folder of new originals: the translations
        // without one named (not all was done: exit code 1), the new originals without a
        // translation named, and with --add-new doubled into the translations' folder.
        ProgramCase{"RefreshAFolderOfTranslations", {L"--refresh", L"orig", L"trs"}, 1, kNothing,
                    Text(L"Нет нового оригинала для файла {data}\\trs\\x.txt в папке {data}\\orig: он не "
                         L"обновляется.\nНовый оригинал без перевода: {data}\\orig\\fresh.txt (--add-new добавит его в "
                         L"папку переводов).\nОбновлено файлов: 1. Строк без изменений: 3, изменённых: 0 (помечены «#|»), "
                         L"новых: 1, удалённых: 0. Без нового оригинала: 1.\n"),
                    "",
                    {{L"trs\\tr.txt", kTranslated}, {L"trs\\x.txt", kTranslated},
                     {L"orig\\tr.txt", "a\r\nc\r\n\r\n#b\r\n"}, {L"orig\\fresh.txt", "f\r\n"},
                     {L"orig\\notes.doc", "d\r\n"}},
                    {{L"trs\\tr.txt", "#a\r\nA-tr\r\n#c\r\nc\r\n\r\n#b\r\n"}}},
        ProgramCase{"RefreshAddingNewOriginals", {L"-v", L"--add-new", L"--refresh", L"orig", L"trs"}, 0, kNothing,
                    Text(L"Обновлён: {data}\\trs\\tr.txt\nДобавлен: {data}\\trs\\fresh.txt\nОбновлено файлов: 1. Строк "
                         L"без изменений: 3, изменённых: 0 (помечены «#|»), новых: 1, удалённых: 0. Добавлено новых: 1.\n"),
                    "",
                    {{L"trs\\tr.txt", kTranslated}, {L"orig\\tr.txt", "a\r\nc\r\n\r\n#b\r\n"},
                     {L"orig\\fresh.txt", "f\r\n"}},
                    {{L"trs\\tr.txt", "#a\r\nA-tr\r\n#c\r\nc\r\n\r\n#b\r\n"}, {L"trs\\fresh.txt", "#f\r\nf\r\n"}}},
        ProgramCase{"RefreshAddingToFilesNamed", {L"--add-new", L"--refresh", L"orig", L"trs\\tr.txt"}, 2, kNothing,
                    Refused(L"с «--add-new» новые оригиналы нужны папкой (--refresh ПАПКА), а переводы — одной "
                            L"названной папкой: туда они и добавятся"),
                    "", {{L"trs\\tr.txt", kTranslated}, {L"orig\\tr.txt", "a\r\n"}}},
        // Written to siblings (-x vnl): NAME.vnl is the translation of the new original NAME.
        ProgramCase{"RefreshSiblings", {L"-v", L"-x", L"vnl", L"--refresh", L"orig", L"trs"}, 0, kNothing,
                    Text(L"Обновлён: {data}\\trs\\tr.vnl\nОбновлено файлов: 1. Строк без изменений: 3, изменённых: 0 "
                         L"(помечены «#|»), новых: 1, удалённых: 0.\n"),
                    "",
                    {{L"trs\\tr.vnl", kTranslated}, {L"trs\\tr.txt", "a\r\n\r\n#b\r\n"},
                     {L"orig\\tr.txt", "a\r\nc\r\n\r\n#b\r\n"}},
                    {{L"trs\\tr.vnl", "#a\r\nA-tr\r\n#c\r\nc\r\n\r\n#b\r\n"}}},
        ProgramCase{"RefreshUnchangedVerbose", {L"-v", L"--refresh", L"orig\\tr.txt", L"tr.txt"}, 0, kNothing,
                    Text(L"Без изменений: {data}\\tr.txt\nОбновлено файлов: 1. Строк без изменений: 3, изменённых: 0 "
                         L"(помечены «#|»), новых: 0, удалённых: 0.\n"),
                    "", {{L"tr.txt", kTranslated}, {L"orig\\tr.txt", "a\r\n\r\n#b\r\n"}}},
        ProgramCase{"RefreshDryRun", {L"-n", L"--refresh", L"orig\\tr.txt", L"tr.txt"}, 0,
                    Text(L"{data}\\tr.txt: будет обновлён: строк без изменений 3, изменённых 0, новых 1, удалённых 0\n"),
                    Text(L"Ничего не изменено: это был пробный проход (-n) по 1 файлу. Будет обновлено файлов: 1. "
                         L"Строк без изменений: 3, изменённых: 0 (будут помечены «#|»), новых: 1, удалённых: 0.\n"),
                    "", {{L"tr.txt", kTranslated}, {L"orig\\tr.txt", "a\r\nc\r\n\r\n#b\r\n"}}},
        ProgramCase{"RefreshOfAFileNotDoubled", {L"--refresh", L"new.txt", L"a.txt"}, 1, kNothing,
                    Text(L"Файл a.txt не изменён: он не читается как файл с удвоенными строками при нынешних "
                         L"параметрах (строка 1).\n{data}\\a.txt\nОбработано файлов: 0 из 1\n"),
                    ""}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// A run over a folder stopped by Ctrl+C, as the window's Отмена stops it: exit code 1,
// the message says so, every file has all of its old text or all of its new one, the
// files before the stop are done and the last ones untouched, no temporary file stays
// and what was kept went to the Recycle Bin. Stopped once the first file is done, with
// enough files after it that the run is far from its end.
TEST_F(ConsoleProgram, CtrlCStopsALongRunAsTheWindowsCancelDoes) {
    constexpr int kFiles = 2000;
    const auto name = [](int i) {
        wchar_t n[16];
        swprintf(n, 16, L"m%04d.txt", i);
        return std::wstring(n);
    };
    for (int i = 0; i < kFiles; ++i) test::WriteBytes(data + name(i), kText);
    test::ConsoleStart how;
    how.ownConsole = true;
    how.dir = data;
    test::ConsoleChild run(exe, {L"."}, how);
    ASSERT_TRUE(test::WaitFor([&] { return test::ReadBytes(data + name(0)) == kDoubled || run.Ended(0); }, 60000));
    ASSERT_TRUE(test::WaitFor(
        [&](std::string& seen) {
            seen = "the helper ended with " + std::to_string(test::SendCtrlC(run.Pid()));
            return run.Ended(200);
        },
        60000));
    const test::ConsoleResult result = run.Wait(30000);
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_TRUE(Holds("standard error", result.err, Containing({L"Остановлено (Ctrl+C): файл, который обрабатывался, "
                                                                L"остался как был. Обработано файлов: "})));
    int doubled = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string bytes = test::ReadBytes(data + name(i));
        ASSERT_TRUE(bytes == kText || bytes == kDoubled) << test::Narrow(name(i)) << " " << test::Printable(bytes);
        if (bytes == kDoubled) {
            EXPECT_EQ(doubled, i) << "doubled out of list order";
            ++doubled;
        }
    }
    EXPECT_GT(doubled, 0);
    EXPECT_LT(doubled, kFiles) << "the run had ended before the stop";
    EXPECT_EQ(test::ListFiles(data).size(), static_cast<std::size_t>(kFiles)) << "a temporary file stayed";
    EXPECT_TRUE(test::KeptFolderIn(data).empty()) << "the old texts stayed beside the files";
}

// Where the drive has no Recycle Bin, the folder of the old texts stays beside the files
// and standard error names it, as the window's box does.
TEST_F(ConsoleProgram, WithoutARecycleBinTheFolderOfTheOldTextsIsNamed) {
    test::WriteBytes(data + L"a.txt", kText);
    test::ConsoleResult run;
    {
        test::NoRecycleBin none;
        test::ConsoleStart how;
        how.dir = data;
        run = test::RunConsoleProgram(exe, {L"a.txt"}, how);
    }
    EXPECT_EQ(run.exitCode, 0u);
    const std::wstring kept = test::KeptFolderIn(data);
    ASSERT_FALSE(kept.empty()) << "no folder of old texts beside the file";
    EXPECT_TRUE(Holds("standard error", run.err,
                      Text(L"Обработано файлов: 1 из 1.\n" + vrnl::KeptMessage(kept.substr(0, kept.size() - 1)) + L"\n")));
    EXPECT_EQ(test::ReadBytes(kept + L"a.txt"), kText);
    EXPECT_EQ(test::ReadBytes(data + L"a.txt"), kDoubled);
}

// A run cut in a folder is finished by the next run there, in a line of its own before
// the run's: the old texts it kept go to the Recycle Bin, its temporary file goes.
TEST_F(ConsoleProgram, ACutRunIsFinishedByTheNextRunInItsFolder) {
    test::WriteBytes(data + L"a.txt", kDoubled);
    test::WriteBytes(data + L"b.txt", kText);
    const std::wstring here = data.substr(0, data.size() - 1);
    const std::wstring folder = test::MakeCutRun(here, {{L"a.txt", kText}});
    test::ConsoleStart how;
    how.dir = data;
    const test::ConsoleResult run = test::RunConsoleProgram(exe, {L"b.txt"}, how);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(
        Holds("standard error", run.err, Text(test::CutRunFinished(here, 1) + L"\nОбработано файлов: 1 из 1.\n")));
    EXPECT_EQ(test::ReadBytes(data + L"a.txt"), kDoubled);
    EXPECT_EQ(test::ReadBytes(data + L"b.txt"), kDoubled);
    EXPECT_EQ(test::ListFiles(data), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
    EXPECT_FALSE(test::Exists(folder));
    // The cut run's folder and this run's.
    EXPECT_EQ(test::TrashedFrom(here).size(), 2u);
}

// A failure says below the message what it was and of which file, and how far the run
// got, also of one file.
TEST_F(ConsoleProgram, AFailureSaysWhatItWasAndOfWhichFile) {
    const struct {
        const char* name;
        std::vector<std::wstring> args;
        bool holdSource;
        bool readOnlySibling;
        std::wstring err;
    } cases[] = {
        {"a file another program writes",
         {L"a.txt"},
         true,
         false,
         L"I/O error 32.\nФайл открыт другой программой: a.txt.\n{data}\\a.txt\nОбработано файлов: 0 из 1\n"},
        {"a read-only sibling",
         {L"-x", L"vnl", L"a.txt"},
         false,
         true,
         L"File access denied.\nФайл только для чтения: a.vnl.\n{data}\\a.txt\nОбработано файлов: 0 из 1\n"},
    };
    const std::wstring here = data.substr(0, data.size() - 1);
    for (const auto& c : cases) {
        test::WriteBytes(data + L"a.txt", kText);
        test::WriteBytes(data + L"a.vnl", "translated\r\n");
        if (c.readOnlySibling) {
            ASSERT_TRUE(SetFileAttributesW((data + L"a.vnl").c_str(), FILE_ATTRIBUTE_READONLY));
        }
        test::ConsoleResult run;
        {
            std::optional<test::HeldFile> editor;
            if (c.holdSource)
                editor.emplace(data + L"a.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
            test::ConsoleStart how;
            how.dir = data;
            run = test::RunConsoleProgram(exe, c.args, how);
        }
        SetFileAttributesW((data + L"a.vnl").c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(run.exitCode, 1u) << c.name;
        EXPECT_TRUE(Holds("standard error", run.err, WithData(Text(c.err), here))) << c.name;
        EXPECT_EQ(test::ReadBytes(data + L"a.txt"), kText) << c.name;
        EXPECT_EQ(test::ReadBytes(data + L"a.vnl"), "translated\r\n") << c.name;
        EXPECT_EQ(test::ListFiles(data), (std::vector<std::wstring>{L"a.txt", L"a.vnl"})) << c.name;
        EXPECT_EQ(test::KeptFolderIn(data), L"") << c.name << ": the run's folder stayed";
    }
}

// Standard output a pipe whose reader has gone ("vrnlc - | head" once head has ended):
// the failure names standard output.
TEST_F(ConsoleProgram, AClosedPipeIsNamedAsStandardOutput) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
    CloseHandle(read);  // no reader
    test::WriteBytes(data + L"in.txt", kText);
    HANDLE in =
        CreateFileW((data + L"in.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE err = CreateFileW((data + L"err.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = write;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    std::wstring command = L"\"" + exe + L"\" -";
    ASSERT_TRUE(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                               data.c_str(), &si, &pi));
    CloseHandle(write);
    CloseHandle(in);
    CloseHandle(err);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 1u);
    // Windows says 232 for a pipe being closed, Wine 109 or 233; the line is the same.
    std::string said;
    unsigned long error = 0;
    ASSERT_TRUE(
        test::WaitFor([&] { return test::TryReadBytes(data + L"err.txt", said, error) && !said.empty(); }, 20000));
    EXPECT_TRUE(Holds("standard error", said,
                      Containing({L"I/O error ", L".\nКанал закрыт с другой стороны: «стандартный вывод».\n"})));
}

// Standard input and output redirected to files, as "vrnlc - < in.txt >> out.txt" makes
// them: the result goes after what the output file held; a text that would be refused
// leaves that file exactly as it was, though the result was being written as it came.
TEST_F(ConsoleProgram, StandardStreamsThatAreFiles) {
    // Each run its own files: the child's copies of the handles may outlive, by a moment,
    // the end that the wait saw, and a file opened again too soon would be in use.
    const auto run = [&](const std::wstring& to, const std::string& input) {
        test::WriteBytes(data + to + L".in", input);
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE in = CreateFileW((data + to + L".in").c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0,
                                nullptr);
        HANDLE out = CreateFileW((data + to).c_str(), FILE_APPEND_DATA | GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_ALWAYS, 0, nullptr);
        LARGE_INTEGER end{};
        SetFilePointerEx(out, end, nullptr, FILE_END);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = in;
        si.hStdOutput = out;
        si.hStdError = out;
        PROCESS_INFORMATION pi{};
        std::wstring command = L"\"" + exe + L"\" -";
        EXPECT_TRUE(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                   data.c_str(), &si, &pi));
        WaitForSingleObject(pi.hProcess, 60000);
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        CloseHandle(in);
        CloseHandle(out);
        return code;
    };
    test::WriteBytes(data + L"out.txt", "before\r\n");
    EXPECT_EQ(run(L"out.txt", kText), 0u);
    EXPECT_EQ(test::ReadBytes(data + L"out.txt"), "before\r\n" + kDoubled);
    // A long text that is refused only at its end: the beginning of its result had been
    // written, and is taken back. The refusal goes to standard error, which is the file
    // here too, after the text was taken back.
    std::string big;
    while (big.size() < (8u << 20)) big += "a line of a long text\r\n";
    test::WriteBytes(data + L"refused.txt", "before\r\n");
    EXPECT_EQ(run(L"refused.txt", big + "\x1Alost"), 1u);
    const std::string after = test::ReadBytes(data + L"refused.txt");
    EXPECT_TRUE(after.starts_with("before\r\nФайл «стандартный ввод» не изменён"))
        << test::Printable(after.substr(0, 200));
    EXPECT_LT(after.size(), 1000u);
}

// Names past 260 characters, which the program's manifest says it takes: a file named by
// its full path, and a folder, deep below the data folder; the old texts kept there too.
// And --no-keep: nothing kept, nothing recycled.
TEST_F(ConsoleProgram, LongPathsAndKeepingNothing) {
    std::wstring deep = data.substr(0, data.size() - 1);
    while (deep.size() < 300) {
        deep += L"\\" + std::wstring(40, L'д');
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr)) << GetLastError();
    }
    const std::wstring file = deep + L"\\long.txt";
    test::WriteBytes(L"\\\\?\\" + file, kText);
    test::WriteBytes(L"\\\\?\\" + deep + L"\\other.msg", kText);
    test::ConsoleStart how;
    how.dir = data;
    test::ConsoleResult run = test::RunConsoleProgram(exe, {file}, how);
    EXPECT_EQ(run.exitCode, 0u) << test::Printable(run.err);
    EXPECT_EQ(test::ReadBytes(L"\\\\?\\" + file), kDoubled);
    run = test::RunConsoleProgram(exe, {L"-v", L"\\\\?\\" + deep}, how);
    EXPECT_EQ(run.exitCode, 0u) << test::Printable(run.err);
    EXPECT_TRUE(Holds("standard error", run.err,
                      Containing({file + L": уже продублирован, оставлен как есть",
                                  L"Обработано файлов: 2 из 2, из них уже продублированных и оставленных как есть: 1."})))
        << "a long name is shown as a person reads it";
    EXPECT_EQ(test::ReadBytes(L"\\\\?\\" + deep + L"\\other.msg"), kDoubled);
    // The old texts of the two runs: in the Recycle Bin, or, where a name that long cannot
    // go there, in the runs' folders beside the files (and then named).
    const auto kept = [&] {
        std::size_t folders = 0;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((L"\\\\?\\" + deep + L"\\Varnel*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do ++folders;
            while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        return folders + test::TrashedFrom(data.substr(0, data.size() - 1)).size();
    };
    EXPECT_EQ(kept(), 2u);
    run = test::RunConsoleProgram(exe, {L"--no-keep", L"--force", file}, how);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(test::ReadBytes(L"\\\\?\\" + file), "#a\r\n#a\r\na\r\n\r\n#b\r\n");
    EXPECT_EQ(kept(), 2u) << "--no-keep kept something";
}

// What Windows shows in the file's properties, and what the system reads of its manifest.
TEST(ConsoleProgramFile, SaysWhatItIsAndWhatItIsMadeFor) {
    const std::wstring exe = test::ProgramFromEnvironment(L"VRNLC_EXE");
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u) << "1.0";
    EXPECT_EQ(fixed->dwFileVersionLS, 0u) << ".0.0";
    const auto text = [&](const wchar_t* key) {
        wchar_t* value = nullptr;
        UINT n = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041904E3\\") + key;
        return VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &n) && value
                   ? std::wstring(value)
                   : std::wstring();
    };
    EXPECT_EQ(test::Narrow(text(L"OriginalFilename")), "vrnlc.exe");
    EXPECT_EQ(test::Narrow(text(L"InternalName")), "vrnlc");
    EXPECT_EQ(test::Narrow(text(L"FileVersion")), "1.0.0.0");
    EXPECT_EQ(test::Narrow(text(L"ProductName")), "Varnel");
    EXPECT_EQ(test::Narrow(text(L"FileDescription")),
              test::Narrow(L"Varnel: дублирование строк текстовых файлов из командной строки"));

    const HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    const HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(LockResource(LoadResource(image, found)));
    const std::string manifest(data, SizeofResource(image, found));
    FreeLibrary(image);
    for (const char* os : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + os + "\"/>"), std::string::npos) << os;
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                            "</longPathAware>"),
              std::string::npos);
    // A console program draws no controls: no common controls to bind.
    EXPECT_EQ(manifest.find("Common-Controls"), std::string::npos);
}

// Ctrl+C, as a key press in the program's console gives it, to a program with a
// console of its own (and pipes for its output).
class ConsoleCtrlC : public ::testing::Test {
protected:
    // Waits for "ready", then sends Ctrl+C until the program has ended.
    test::ConsoleResult StopWithCtrlC(const std::vector<std::wstring>& args) {
        test::ConsoleStart how;
        how.ownConsole = true;
        test::ConsoleChild target(test::ProgramFromEnvironment(L"VRNL_CTRLC_TARGET"), args, how);
        EXPECT_TRUE(test::WaitFor(
            [&](std::string& seen) {
                seen = "it wrote " + test::Printable(target.OutSoFar());
                return target.OutSoFar().find("ready\r\n") != std::string::npos || target.Ended(0);
            },
            60000));
        EXPECT_TRUE(test::WaitFor(
            [&](std::string& seen) {
                const unsigned long helper = test::SendCtrlC(target.Pid());
                seen = "the helper ended with " + std::to_string(helper) + "; the program wrote " +
                       test::Printable(target.OutSoFar());
                return target.Ended(200);
            },
            60000));
        return target.Wait(30000);
    }
};

TEST_F(ConsoleCtrlC, StopsAProgramThatListensAndItEndsByItself) {
    const test::ConsoleResult run = StopWithCtrlC({});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(test::Printable(run.out), test::Printable("ready\r\nstopped\r\n"));
    EXPECT_EQ(test::Printable(run.err), "\"\"");
}

// The same Ctrl+C ends a program that does not listen for it: it is the console's own.
TEST_F(ConsoleCtrlC, EndsAProgramThatDoesNotListen) {
    const test::ConsoleResult run = StopWithCtrlC({L"--without-handler"});
    EXPECT_EQ(test::Printable(run.out), test::Printable("ready\r\n"));
    // Windows, and Wine 10, end it with STATUS_CONTROL_C_EXIT; Wine 8 with 0.
    EXPECT_TRUE(run.exitCode == static_cast<unsigned long>(STATUS_CONTROL_C_EXIT) || run.exitCode == 0)
        << std::hex << run.exitCode;
}

}  // namespace
