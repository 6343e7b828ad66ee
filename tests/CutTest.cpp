// vrnlc cut at a random moment of a run, as End task, a closed console or a power cut
// cuts it: a process of its own over a folder of many small files and one large one,
// ended from outside at a moment drawn at random over the run's length. After every
// cut each file holds its old text or its new one exactly, under its name; and the next
// run in the folder finishes the cut one: nothing of it is left beside the files, and
// the old texts of the files it had replaced are in the Recycle Bin.
//
// The moment of the cut is the one place a time is used: it is what is drawn. Nothing
// is waited for by time, and no time is asserted.
//
// Each entry runs VRNL_CUT_ROUNDS rounds of each mode (keep and --no-keep; 1 unless
// set), over VRNL_CUT_FILES small files (500 unless set) and a large file of
// VRNL_CUT_MIB MiB (16 unless set), and says on standard output where each cut came:
// sized so that the entry stays short on the 32-bit build under emulation. The long
// form is VRNL_CUT_ROUNDS=20 VRNL_CUT_FILES=1500 VRNL_CUT_MIB=32.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/KeptFolders.h"
#include "core/RunRecord.h"
#include "tests/ConsoleProcess.h"
#include "tests/TestFolder.h"
#include "tests/Trash.h"

namespace {

std::size_t Setting(const char* name, std::size_t fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

// A file's old text and the text a run doubles it to (empty lines and "#" lines get no
// copy, as vrnlc's defaults have it).
struct Texts {
    std::string old, doubled;
    void Line(const std::string& line) {
        old += line + "\r\n";
        if (!line.empty() && line[0] != '#') doubled += "#" + line + "\r\n";
        doubled += line + "\r\n";
    }
};

Texts SmallText(std::size_t i) {
    Texts t;
    t.Line("# message file " + std::to_string(i));
    for (std::size_t j = 0; j < 3 + i % 5; ++j) t.Line("message " + std::to_string(i) + "." + std::to_string(j));
    t.Line("");
    t.Line("Сообщение " + std::to_string(i));
    return t;
}

Texts LargeText(std::size_t mib) {
    Texts t;
    t.old.reserve(mib << 20);
    t.doubled.reserve(2 * (mib << 20));
    for (std::size_t n = 0; t.old.size() < (mib << 20); ++n)
        t.Line("a line of the large file, number " + std::to_string(n));
    return t;
}

// What the folder holds of a run's own beside the files: its folders, with or without
// their records.
struct RunFolders {
    std::vector<std::wstring> withRecord, without;
};

RunFolders RunFoldersIn(const std::wstring& data) {
    RunFolders found;
    WIN32_FIND_DATAW fd;
    const HANDLE h = FindFirstFileW((data + L"Varnel*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
        const std::wstring name = fd.cFileName;
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (!name.starts_with(vrnl::kKeptFolderPrefix) && !name.starts_with(vrnl::kWorkFolderPrefix)) continue;
        const bool record = test::Exists(data + name + L"\\" + vrnl::kRunRecordName);
        (record ? found.withRecord : found.without).push_back(data + name + L"\\");
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return found;
}

class CutAtRandom : public test::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        exe = test::ProgramFromEnvironment(L"VRNLC_EXE");
        data = Dir() + L"data\\";
        ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
        const std::size_t small = Setting("VRNL_CUT_FILES", 500);
        // The large file among the small ones, in the order the run takes them.
        for (std::size_t i = 0; i < small; ++i) {
            wchar_t name[32];
            std::swprintf(name, 32, L"m%05zu.txt", i);
            names.push_back(name);
            texts.push_back(SmallText(i));
            if (i == small / 2) {
                names.push_back(std::wstring(name) + L"-large.txt");
                texts.push_back(LargeText(Setting("VRNL_CUT_MIB", 16)));
            }
        }
        for (std::size_t k = 0; k < names.size(); ++k) test::WriteBytes(data + names[k], texts[k].old);
        test::WriteBytes(data + L"next.dat", "x\r\n");
    }
    // The files that hold their new text; a file that holds neither text fails the test.
    std::vector<bool> Replaced(const char* when) {
        std::vector<bool> replaced(names.size());
        for (std::size_t k = 0; k < names.size(); ++k) {
            std::string bytes;
            unsigned long error = 0;
            if (!test::TryReadBytes(data + names[k], bytes, error)) {
                ADD_FAILURE() << when << ": " << test::Narrow(names[k]) << " cannot be read (error " << error << ")";
                continue;
            }
            replaced[k] = bytes == texts[k].doubled;
            if (!replaced[k] && bytes != texts[k].old)
                ADD_FAILURE() << when << ": " << test::Narrow(names[k]) << " holds neither text: " << bytes.size()
                              << " bytes, " << test::Printable(bytes.substr(0, 80));
        }
        return replaced;
    }
    // Each file of `folder` the old text of the file of its name, and those names the
    // files replaced.
    void ExpectKeptTexts(const std::wstring& folder, const std::vector<bool>& replaced, const char* what) {
        std::map<std::wstring, std::size_t> index;
        for (std::size_t k = 0; k < names.size(); ++k) index[names[k]] = k;
        std::size_t kept = 0;
        for (const std::wstring& name : test::ListFiles(folder)) {
            const auto it = index.find(name);
            if (it == index.end()) {
                ADD_FAILURE() << what << ": " << test::Narrow(name) << " among the kept texts";
                continue;
            }
            ++kept;
            EXPECT_TRUE(replaced[it->second])
                << what << ": the old text of " << test::Narrow(name) << ", which was not replaced, is kept";
            EXPECT_TRUE(test::ReadBytes(folder + name) == texts[it->second].old)
                << what << ": the kept text of " << test::Narrow(name) << " is not its old text";
        }
        EXPECT_EQ(kept, static_cast<std::size_t>(std::count(replaced.begin(), replaced.end(), true))) << what;
    }
    void EmptyTrashOfThisFolder() {
        for (const test::Trashed& item : test::TrashedFrom(Here())) {
            const std::wstring files = test::TrashFolder() + L"\\files\\" + item.name;
            if (test::Exists(files + L"\\")) test::RemoveTree(files + L"\\");
            DeleteFileW(files.c_str());
            DeleteFileW((test::TrashFolder() + L"\\info\\" + item.name + L".trashinfo").c_str());
        }
    }
    // Every file back to its old text, for the next round.
    void Reset(const std::vector<bool>& replaced) {
        for (std::size_t k = 0; k < names.size(); ++k)
            if (replaced[k]) test::WriteBytes(data + names[k], texts[k].old);
        EmptyTrashOfThisFolder();
    }

    void Rounds(bool keep);

    std::wstring exe, data;
    std::vector<std::wstring> names;
    std::vector<Texts> texts;
};

void CutAtRandom::Rounds(bool keep) {
    const std::size_t rounds = Setting("VRNL_CUT_ROUNDS", 1);
    const std::wstring here = data.substr(0, data.size() - 1);
    std::vector<std::wstring> args;
    if (!keep) args.push_back(L"--no-keep");
    test::ConsoleStart how;
    how.dir = data;
    // How long a whole run takes here and now: the cuts are drawn over that.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::wstring> whole = args;
    whole.push_back(L".");
    const test::ConsoleResult full = test::RunConsoleProgram(exe, whole, how);
    const auto length = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(full.exitCode, 0u) << test::Printable(full.err);
    const std::vector<bool> all = Replaced("the whole run");
    ASSERT_EQ(static_cast<std::size_t>(std::count(all.begin(), all.end(), true)), names.size());
    Reset(std::vector<bool>(names.size(), true));

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(length).count());
    for (std::size_t round = 1; round <= rounds; ++round) {
        const std::string when = std::string(keep ? "keep" : "--no-keep") + ", round " + std::to_string(round);
        SCOPED_TRACE(when);
        const long long at = moment(random);
        unsigned long exitCode = 0;
        {
            test::ConsoleChild run(exe, whole, how);
            // The cut: at the moment drawn, the process ended from outside.
            std::this_thread::sleep_for(std::chrono::microseconds(at));
            const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, run.Pid());
            if (process) {
                TerminateProcess(process, 255);
                CloseHandle(process);
            }
            exitCode = run.Wait(120000).exitCode;
        }
        const std::vector<bool> replaced = Replaced(when.c_str());
        const std::size_t done = std::count(replaced.begin(), replaced.end(), true);
        // In list order: the files before the one in hand done, the ones after it untouched.
        EXPECT_TRUE(std::is_sorted(replaced.begin(), replaced.end(), std::greater<bool>()))
            << "a file was replaced before one ahead of it in the list";
        const bool largeInHand = done < names.size() && names[done].ends_with(L"-large.txt");
        const RunFolders folders = RunFoldersIn(data);
        ASSERT_LE(folders.withRecord.size() + folders.without.size(), 1u) << "the folders of more than one run";

        // The next run in the folder, over another file of it.
        std::vector<std::wstring> next = args;
        next.push_back(L"next.dat");
        test::WriteBytes(data + L"next.dat", "x\r\n");
        const test::ConsoleResult after = test::RunConsoleProgram(exe, next, how);
        EXPECT_EQ(after.exitCode, 0u) << test::Printable(after.err);
        EXPECT_EQ(test::ReadBytes(data + L"next.dat"), "#x\r\nx\r\n");
        EXPECT_EQ(Replaced((when + ", after the next run").c_str()), replaced) << "the next run changed a file";
        std::string said = after.err;
        const std::string summary = "Обработано файлов: 1 из 1.\r\n";
        EXPECT_TRUE(said.ends_with(summary)) << test::Printable(said);
        said = said.substr(0, said.size() - std::min(said.size(), summary.size()));

        const char* where = "";
        if (!folders.withRecord.empty()) {
            // Cut while it went: finished by the next run, and said so in one line.
            where = "cut during the run, finished by the next one";
            const std::string kept = keep && done > 0
                                         ? "прежние тексты файлов (" + std::to_string(done) + ") помещены в Корзину."
                                         : "его временные файлы удалены.";
            EXPECT_TRUE(said.starts_with("Прерванный запуск от ") && said.ends_with(" завершён: " + kept + "\r\n") &&
                        said.find(test::Narrow(here)) != std::string::npos && said.find("\r\n") == said.size() - 2)
                << test::Printable(said);
            // Of what was recycled from here, the cut run's. The next run's own folder,
            // which holds next.dat, may bear the same name: made in the same second,
            // once the cut run's empty one has gone.
            std::vector<test::Trashed> recycled;
            for (const test::Trashed& item : test::TrashedFrom(here))
                if (item.fromPath + L"\\" == folders.withRecord[0] &&
                    !test::Exists(test::TrashFolder() + L"\\files\\" + item.name + L"\\next.dat"))
                    recycled.push_back(item);
            if (keep && done > 0) {
                ASSERT_EQ(recycled.size(), 1u) << "the cut run's folder was not recycled";
                ExpectKeptTexts(test::TrashFolder() + L"\\files\\" + recycled[0].name + L"\\", replaced, when.c_str());
            } else {
                EXPECT_TRUE(recycled.empty()) << "a folder of nothing kept was recycled";
            }
        } else if (!folders.without.empty()) {
            // Cut as the run put its folder away, its record gone: the folder stays beside
            // the files, as where there is no Recycle Bin, holding the old texts whole.
            where = "cut as the run put its folder away";
            EXPECT_TRUE(said.empty()) << test::Printable(said);
            ExpectKeptTexts(folders.without[0], keep ? replaced : std::vector<bool>(names.size()), when.c_str());
            test::RemoveTree(folders.without[0]);
        } else {
            where = exitCode == 0 ? "after the run's end" : "before the run had made its folder";
            EXPECT_TRUE(said.empty()) << test::Printable(said);
            if (exitCode != 0) {
                EXPECT_EQ(done, 0u) << "files replaced with no folder of the run";
            }
        }
        const RunFolders left = RunFoldersIn(data);
        EXPECT_TRUE(left.withRecord.empty() && left.without.empty()) << "a folder of the run stayed beside the files";
        std::vector<std::wstring> expected = names;
        expected.push_back(L"next.dat");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(test::ListFiles(data), expected) << "a file of the run's stayed beside the files";
        std::printf("%s: cut at %.3f s of %.3f s, %zu of %zu files replaced%s: %s\n", when.c_str(), at / 1e6,
                    std::chrono::duration<double>(length).count(), done, names.size(),
                    largeInHand ? " (the large file in hand)" : "", where);
        std::fflush(stdout);
        Reset(replaced);
        if (HasFailure()) return;
    }
}

TEST_F(CutAtRandom, KeepingTheOldTexts) { Rounds(true); }

TEST_F(CutAtRandom, KeepingNothing) { Rounds(false); }

}  // namespace
