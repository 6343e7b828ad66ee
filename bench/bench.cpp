// Throughput of the transform beside the floor that any line-by-line rewrite has to pay,
// memory on one huge line, and the batch run on many small files.
//
//   vrnl_bench throughput DIR  generated text, as bytes and as UTF-16: both modes and the
//                              floors, and the background run beside a direct call
//   vrnl_bench bytes DIR       the byte rows of throughput alone, for trying a change
//   vrnl_bench batch DIR [N...]  the batch run on 10,000 and on 500 small files (or on N),
//                              and copying them
//   vrnl_bench longline DIR    one 1 GiB line: time beside its own floor, peak working set
//   vrnl_bench filelist DIR    re-reads of a file list of DIR\list5000 and DIR\list10000
//                              (folders the caller fills), every entry selected
//   vrnl_bench console DIR EXE vrnlc (EXE) beside the window's run of the same work
//   vrnl_bench stream DIR EXE  the rows of standard input of console alone
//   vrnl_bench refresh DIR     a refresh of a 100,000-line file beside doubling it
//   vrnl_bench refreshworst DIR  the same with every line changed, and its memory
//
// Prints "key value" lines; scripts/bench turns them into the table.

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/Refresh.h"
#include "core/RunJob.h"
#include "core/RunPlan.h"
#include "platform/win/Application.h"
#include "platform/win/DirectoryListBox.h"
#include "platform/win/DriveComboBox.h"
#include "platform/win/FileListBox.h"
#include "platform/io/FileMask.h"
#include "platform/win/FilterComboBox.h"
#include "platform/win/Button.h"
#include "platform/win/CheckBox.h"
#include "platform/win/Edit.h"
#include "platform/win/Form.h"
#include "platform/win/GroupBox.h"
#include "platform/win/MainMenu.h"
#include "platform/win/RadioButton.h"
#include "platform/io/FileUtil.h"
#include "platform/io/SafeReplace.h"
#include "platform/io/TextReader.h"

namespace {

double Now() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

void WriteAll(HANDLE h, const char* data, std::size_t size) {
    DWORD put = 0;
    while (size > 0 && WriteFile(h, data, static_cast<DWORD>(size), &put, nullptr) && put > 0) {
        data += put;
        size -= put;
    }
}

// Message-file text: lines of 0 to 120 bytes ending in CR LF, about a tenth of them
// empty and a tenth beginning with "#".
void Generate(const std::wstring& name, std::uint64_t bytes, std::uint32_t seed) {
    std::mt19937 rng(seed);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string block;
    std::uint64_t written = 0;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,;:=";
    while (written < bytes) {
        block.clear();
        while (block.size() < (1 << 20)) {
            unsigned kind = rng() % 10;
            if (kind != 0) {
                std::size_t length = 1 + rng() % 120;
                std::size_t start = block.size();
                for (std::size_t i = 0; i < length; ++i) block += letters[rng() % (sizeof letters - 1)];
                if (kind == 1) block[start] = '#';
            }
            block += "\r\n";
        }
        WriteAll(h, block.data(), block.size());
        written += block.size();
    }
    CloseHandle(h);
}

// Reading the input once and writing as many bytes as the result has, in blocks of the
// text files' own size: what any streaming rewrite costs at least.
// With `flush`, the output is also flushed to the disk before it is closed, as the
// transform does before it puts its result in place.
double Floor(const std::wstring& input, const std::wstring& output, std::uint64_t outputBytes, bool flush) {
    std::vector<char> buf(plat::kTextBufferSize);
    double t0 = Now();
    HANDLE in = CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    DWORD got = 0;
    std::uint64_t left = outputBytes;
    while (ReadFile(in, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0) {
        // Two output bytes for each input byte, as the doubled text has about.
        for (int copy = 0; copy < 2 && left > 0; ++copy) {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(got, left));
            WriteAll(out, buf.data(), n);
            left -= n;
        }
    }
    while (left > 0) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), left));
        WriteAll(out, buf.data(), n);
        left -= n;
    }
    if (flush) FlushFileBuffers(out);
    CloseHandle(in);
    CloseHandle(out);
    return Now() - t0;
}

void Report(const char* key, double value) { std::printf("%s %.6f\n", key, value); }

// What the runs recycled goes for good, between measurements: it holds the old texts of
// every round. (The bench's session has a trash of its own, scripts/wine-run's.)
void EmptyTrash() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (!xdg) return;
    std::wstring trash = L"Z:" + std::wstring(xdg, xdg + std::strlen(xdg)) + L"/Trash/";
    for (wchar_t& c : trash)
        if (c == L'/') c = L'\\';
    for (const wchar_t* part : {L"files\\*", L"info\\*"}) {
        std::wstring from = trash + part;
        from.push_back(L'\0');
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        SHFileOperationW(&op);
    }
}

// A run to its end, through the run's own end: what it kept put away to the Recycle Bin.
vrnl::RunJob::End RunToItsEnd(vrnl::RunPlan plan) {
    vrnl::RunJob job(std::move(plan));
    return job.Finish(nullptr);
}

// The run button's run over `list`, as the window starts it (no question: the files are
// originals, or, answered Нет, doubled already and left), to its end.
void RunSelected(const vrnl::FileEntries& list) {
    std::optional<vrnl::RunPlan> plan = vrnl::PrepareRun(
        list, L"", vrnl::Options, [](const std::wstring&) { return true; },
        [](const std::wstring&) { return vrnl::FoundAnswer::Others; });
    if (plan) RunToItsEnd(std::move(*plan));
}

// One file as the run button runs it, with the Options: planned, run on the run's
// thread, waited for, and what it kept (the old text in place, in the run's folder) put
// away to the Recycle Bin. Its time, put away included.
double RunOne(const std::wstring& name) {
    const double t0 = Now();
    RunToItsEnd(vrnl::PlanRun({{0, name, name}}, vrnl::Options));
    const double t = Now() - t0;
    EmptyTrash();
    return t;
}

double InPlaceRun(const std::wstring& name) {
    vrnl::Options.ToSource = 1;
    return RunOne(name);
}

class AllSelected : public vrnl::FileEntries {
public:
    explicit AllSelected(std::vector<std::wstring> names) : names_(std::move(names)) {}
    int Count() const override { return static_cast<int>(names_.size()); }
    bool Selected(int) const override { return true; }
    std::wstring Item(int i) const override { return names_[i]; }

private:
    std::vector<std::wstring> names_;
};

// The same text as UTF-16 LE behind its mark: each byte of the (ASCII) input a unit.
void Widen(const std::wstring& from, const std::wstring& to) {
    HANDLE in = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE out = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    WriteAll(out, "\xFF\xFE", 2);
    std::vector<char> buf(1 << 20), wide(2 << 20);
    DWORD got = 0;
    while (ReadFile(in, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i) {
            wide[2 * i] = buf[i];
            wide[2 * i + 1] = 0;
        }
        WriteAll(out, wide.data(), 2 * got);
    }
    CloseHandle(in);
    CloseHandle(out);
}

// Whatever earlier measurements left to write back goes to the disk now, not during
// the next one.
void Settle(std::initializer_list<const wchar_t*> written) {
    for (const wchar_t* name : written) {
        HANDLE h = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        FlushFileBuffers(h);
        CloseHandle(h);
    }
}

// Best of five of each, all on the same input: in place (as a run does it, keeping the
// old text), to a sibling, and the two floors, each after what the one before wrote is
// on the disk. In place works on a copy, so the untouched input stays for the peers.
void MeasureThroughput(const std::wstring& input, const std::wstring& sibling, const std::string& key) {
    constexpr int kRounds = 5;
    double inplace = 1e9, toSibling = 1e9, floor = 1e9, floorFlushed = 1e9;
    std::uint64_t outputBytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        CopyFileW(input.c_str(), L"inplace.txt", FALSE);
        // On the disk before the clock starts, as the generated input is: the copy's
        // write-back is not the transform's cost.
        Settle({L"inplace.txt", sibling.c_str(), L"floor.out"});
        inplace = std::min(inplace, InPlaceRun(L"inplace.txt"));

        Settle({L"inplace.txt"});
        // A new sibling each time, as the floor writes a new file: what an old one of
        // its size costs to take away is not the transform's.
        DeleteFileW(sibling.c_str());
        vrnl::Options.ToSource = 0;
        toSibling = std::min(toSibling, RunOne(input));

        outputBytes = plat::FileSizeOf(sibling);
        Settle({sibling.c_str()});
        DeleteFileW(L"floor.out");
        floor = std::min(floor, Floor(input, L"floor.out", outputBytes, false));
        Settle({L"floor.out"});
        DeleteFileW(L"floor.out");
        floorFlushed = std::min(floorFlushed, Floor(input, L"floor.out", outputBytes, true));
    }
    Report((key + "input_mb").c_str(), static_cast<double>(plat::FileSizeOf(input)) / 1e6);
    Report((key + "inplace_s").c_str(), inplace);
    Report((key + "sibling_s").c_str(), toSibling);
    Report((key + "output_mb").c_str(), static_cast<double>(outputBytes) / 1e6);
    Report((key + "floor_s").c_str(), floor);
    Report((key + "floor_flushed_s").c_str(), floorFlushed);
    DeleteFileW(L"floor.out");
    DeleteFileW(L"inplace.txt");
}

// A copy of `input` as "inplace.txt", on the disk before the clock starts.
void FreshCopy(const std::wstring& input) {
    CopyFileW(input.c_str(), L"inplace.txt", FALSE);
    HANDLE h = CreateFileW(L"inplace.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FlushFileBuffers(h);
    CloseHandle(h);
}

// In place, as the window runs it: the run's state read on a timer of this thread, as
// the window's, until a tick finds it ended, beside the same run waited for, in turns.
// Best of five each.
void MeasureRunCost(const std::wstring& input) {
    vrnl::Options.ToSource = 1;
    double waited = 1e9, ticked = 1e9;
    int ticks = 0;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        FreshCopy(input);
        waited = std::min(waited, InPlaceRun(L"inplace.txt"));

        FreshCopy(input);
        const double t0 = Now();
        vrnl::RunJob job(vrnl::PlanRun({{0, L"inplace.txt", L"inplace.txt"}}, vrnl::Options));
        const UINT_PTR timer = SetTimer(nullptr, 0, vrnl::RunJob::kReadEveryMs, nullptr);
        MSG msg;
        bool finished = false;
        while (!finished && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message != WM_TIMER) continue;
            finished = job.Read().finished;
            ++ticks;
        }
        KillTimer(nullptr, timer);
        job.Finish(nullptr);
        ticked = std::min(ticked, Now() - t0);
        EmptyTrash();
    }
    Report("run_plain_s", waited);
    Report("run_job_s", ticked);
    Report("run_news", ticks / static_cast<double>(kRounds));
    DeleteFileW(L"inplace.txt");
}

int Throughput(const std::wstring& dir) {
    SetCurrentDirectoryW(dir.c_str());
    vrnl::SetDefaultOptions();
    constexpr std::uint64_t kInputBytes = 256ull << 20;
    Generate(L"input.txt", kInputBytes, 1);
    MeasureThroughput(L"input.txt", L"input.vnl", "");
    MeasureRunCost(L"input.txt");
    Widen(L"input.txt", L"input16.txt");
    MeasureThroughput(L"input16.txt", L"input16.vnl", "u16_");
    DeleteFileW(L"input16.txt");
    DeleteFileW(L"input16.vnl");
    return 0;
}

// The batch run over `count` small files in a folder of their own, beside copying the
// same files into that folder; the keys end in `count`.
void MeasureBatch(int count) {
    const std::wstring folder = L"many" + std::to_wstring(count);
    CreateDirectoryW(folder.c_str(), nullptr);
    SetCurrentDirectoryW(folder.c_str());
    std::vector<std::wstring> names;
    std::string small;
    while (small.size() < 2048) small += "a message line\r\n";
    small.resize(2048 - 2);
    small += "\r\n";
    for (int i = 0; i < count; ++i) {
        names.push_back(L"m" + std::to_wstring(i) + L".txt");
        HANDLE h = CreateFileW(names.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        WriteAll(h, small.data(), small.size());
        CloseHandle(h);
    }
    const std::string n = std::to_string(count);
    // What Wine pays for a name that is not there yet: it reads the whole folder to find
    // it in another case. An empty file made and removed, a name at a time.
    constexpr int kNames = 200;
    double t0 = Now();
    for (int i = 0; i < kNames; ++i) {
        const std::wstring name = L"new" + std::to_wstring(i) + L".tmp";
        CloseHandle(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        DeleteFileW(name.c_str());
    }
    Report(("new_name_s_" + n).c_str(), (Now() - t0) / kNames);
    t0 = Now();
    for (const auto& name : names) CopyFileW(name.c_str(), (name + L".copy").c_str(), FALSE);
    Report(("copy_s_" + n).c_str(), Now() - t0);
    for (const auto& name : names) DeleteFileW((name + L".copy").c_str());
    vrnl::Options.ToSource = 1;
    vrnl::Options.ConfirmRun = 0;
    AllSelected all(names);
    // The look a run takes at each file as it is planned: an original is decided at its
    // first line.
    t0 = Now();
    vrnl::PlanRun(vrnl::SelectedEntries(all, L""), vrnl::Options);
    Report(("look_s_" + n).c_str(), Now() - t0);
    t0 = Now();
    RunSelected(all);
    Report(("batch_s_" + n).c_str(), Now() - t0);
    EmptyTrash();
    // A second run over the same files, every one doubled already: each is read to its
    // end as it is looked at, and left as it is.
    t0 = Now();
    RunSelected(all);
    Report(("again_s_" + n).c_str(), Now() - t0);
    // What Wine pays for the system's safe replace (a run put each file in place with it
    // before): the old file moved to its backup and the new one to its name, each looked
    // up and opened. Full paths (relative ones Wine refuses).
    const std::wstring here = plat::GetCurrentDir() + L"\\";
    CreateDirectoryW(L"old", nullptr);
    constexpr int kReplaces = 200;
    double replace = 0;
    int replaced = 0;
    for (int i = 0; i < kReplaces; ++i) {
        HANDLE h = CreateFileW(L"new.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        WriteAll(h, small.data(), small.size());
        CloseHandle(h);
        t0 = Now();
        replaced += ReplaceFileW((here + names[i]).c_str(), (here + L"new.tmp").c_str(),
                                 (here + L"old\\" + names[i]).c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                        ? 1
                        : 0;
        replace += Now() - t0;
        DeleteFileW((L"old\\" + names[i]).c_str());
    }
    // A figure of calls that failed would say nothing.
    Report(("replace_s_" + n).c_str(), replaced == kReplaces ? replace / kReplaces : -1);
    // The replace a run puts each file in place with now: the old text linked into the
    // run's folder, the new one renamed to its name, each file looked up and opened once.
    double linked = 0;
    int linkedOk = 0;
    for (int i = kReplaces; i < 2 * kReplaces; ++i) {
        HANDLE h = CreateFileW(L"new.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        WriteAll(h, small.data(), small.size());
        CloseHandle(h);
        plat::OldTextAt old;
        old.name = [&] { return here + L"old\\" + names[i]; };
        t0 = Now();
        try {
            plat::ReplaceWithOldAt(here + L"new.tmp", here + names[i], old, plat::AttributeRule::ArchiveAlone);
            ++linkedOk;
        } catch (const std::exception&) {
        }
        linked += Now() - t0;
        DeleteFileW((L"old\\" + names[i]).c_str());
    }
    Report(("link_replace_s_" + n).c_str(), linkedOk == kReplaces ? linked / kReplaces : -1);
    DeleteFileW(L"new.tmp");
    RemoveDirectoryW(L"old");
    for (const auto& name : names) DeleteFileW(name.c_str());
    SetCurrentDirectoryW(L"..");
    RemoveDirectoryW(folder.c_str());
}

// The batch run over 10,000 small files, and over 500 (a game's message folder); or over
// the counts given, for a closer look at one of them.
int Batch(const std::wstring& dir, const std::vector<int>& counts) {
    SetCurrentDirectoryW(dir.c_str());
    vrnl::SetDefaultOptions();
    for (int count : counts.empty() ? std::vector<int>{500, 10000} : counts) MeasureBatch(count);
    return 0;
}

// One line of 1 GiB, no CR in it (its LFs are not line ends by the reading rules).
void WriteLongLine(const wchar_t* name) {
    HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string block;
    while (block.size() < (1 << 20)) block += "no carriage return here\n";
    block.resize(1 << 20);
    for (int i = 0; i < 1024; ++i) WriteAll(h, block.data(), block.size());
    CloseHandle(h);
}

int LongLine(const std::wstring& dir) {
    SetCurrentDirectoryW(dir.c_str());
    vrnl::SetDefaultOptions();
    WriteLongLine(L"long.txt");
    Report("long_mb", static_cast<double>(plat::FileSizeOf(L"long.txt")) / 1e6);
    {
        HANDLE h = CreateFileW(L"long.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        FlushFileBuffers(h);
        CloseHandle(h);
    }
    // Its own floor: a line longer than any buffer is read twice (once for each copy)
    // and written twice, flushed.
    double t0 = Now();
    {
        std::vector<char> buf(plat::kTextBufferSize);
        HANDLE out = CreateFileW(L"floor.out", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        for (int pass = 0; pass < 2; ++pass) {
            HANDLE in = CreateFileW(L"long.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
            DWORD got = 0;
            while (ReadFile(in, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0)
                WriteAll(out, buf.data(), got);
            CloseHandle(in);
        }
        FlushFileBuffers(out);
        CloseHandle(out);
    }
    Report("long_floor_s", Now() - t0);
    DeleteFileW(L"floor.out");
    vrnl::Options.ToSource = 1;
    Report("long_s", RunOne(L"long.txt"));
    Report("long_out_mb", static_cast<double>(plat::FileSizeOf(L"long.txt")) / 1e6);
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    Report("long_peak_ws_mib", static_cast<double>(pmc.PeakWorkingSetSize) / (1 << 20));
    DeleteFileW(L"long.txt");
    return 0;
}

// ---- The console program beside the window's run ----------------------------------------

// A process of `exe` with `args`, standard input and output from and to the files named
// ("" : none), waited for; its time, and its peak working set as sampled while it runs.
struct ProcessRun {
    double seconds = 0;
    double peakMiB = 0;
    DWORD exitCode = 0;
};
ProcessRun RunProcess(const std::wstring& exe, const std::wstring& args, const std::wstring& input = {},
                      const std::wstring& output = {}) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE in = input.empty() ? nullptr
                              : CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING,
                                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    HANDLE out = output.empty() ? nullptr
                                : CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in ? in : GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out ? out : GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command = L"\"" + exe + L"\" " + args;
    PROCESS_INFORMATION pi{};
    ProcessRun run;
    const double t0 = Now();
    if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        SIZE_T peak = 0;
        while (WaitForSingleObject(pi.hProcess, 10) == WAIT_TIMEOUT) {
            PROCESS_MEMORY_COUNTERS pmc{};
            pmc.cb = sizeof pmc;
            if (GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc))
                peak = std::max({peak, pmc.PeakWorkingSetSize, pmc.WorkingSetSize});
        }
        run.seconds = Now() - t0;
        run.peakMiB = static_cast<double>(peak) / (1 << 20);
        GetExitCodeProcess(pi.hProcess, &run.exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        run.seconds = -1;
    }
    if (in) CloseHandle(in);
    if (out) CloseHandle(out);
    return run;
}

// The floor of standard input to standard output: the input read once in the text
// files' blocks, and as many bytes as the result has written, each block twice.
int StdFloor(std::uint64_t outputBytes) {
    std::vector<char> buf(plat::kTextBufferSize);
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD got = 0;
    std::uint64_t left = outputBytes;
    while (ReadFile(in, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got > 0)
        for (int copy = 0; copy < 2 && left > 0; ++copy) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(got, left));
            WriteAll(out, buf.data(), n);
            left -= n;
        }
    while (left > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), left));
        WriteAll(out, buf.data(), n);
        left -= n;
    }
    return 0;
}

// Small files as the batch rows have them, made again before each run.
void WriteSmallFiles(const std::vector<std::wstring>& names) {
    std::string small;
    while (small.size() < 2048) small += "a message line\r\n";
    small.resize(2048 - 2);
    small += "\r\n";
    for (const auto& name : names) {
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        WriteAll(h, small.data(), small.size());
        CloseHandle(h);
    }
}

// Standard input to standard output, into a file, beside its floor: coninput.txt in
// the folder `here`, in rounds.
void StdinRows(const std::wstring& here, const std::wstring& vrnlc) {
    constexpr int kRounds = 5;
    double floor = 1e9, piped = 1e9;
    std::uint64_t outBytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        const ProcessRun run = RunProcess(vrnlc, L"-", here + L"coninput.txt", here + L"stdout.txt");
        if (run.exitCode == 0) piped = std::min(piped, run.seconds);
        outBytes = plat::FileSizeOf(L"stdout.txt");
        Settle({L"stdout.txt"});
        DeleteFileW(L"stdout.txt");
        const ProcessRun base = RunProcess(plat::ExecutablePath(), L"stdfloor " + std::to_wstring(outBytes),
                                           here + L"coninput.txt", here + L"floor.out");
        floor = std::min(floor, base.seconds);
        Settle({L"floor.out"});
        DeleteFileW(L"floor.out");
    }
    Report("con_stdin_floor_s", floor);
    Report("con_vrnlc_stdin_s", piped);
    Report("con_stdin_out_mb", static_cast<double>(outBytes) / 1e6);
}

// The 1 GiB line through standard input, into a file: time and memory.
void LongLineThroughStdin(const std::wstring& here, const std::wstring& vrnlc) {
    WriteLongLine(L"long.txt");
    Settle({L"long.txt"});
    // Forced: its lines end in LF alone, and a look would refuse it as one line.
    const ProcessRun run = RunProcess(vrnlc, L"--force -", here + L"long.txt", here + L"long.out");
    Report("con_long_s", run.exitCode == 0 ? run.seconds : -1);
    Report("con_long_peak_mib", run.peakMiB);
    Report("con_long_out_mb", static_cast<double>(plat::FileSizeOf(L"long.out")) / 1e6);
    DeleteFileW(L"long.txt");
    DeleteFileW(L"long.out");
}

// vrnlc beside the window's run of the same work, in turns: the 256 MiB file in place,
// the batches of 500 and 10,000 small files, standard input to standard output beside
// its floor, and the 1 GiB line through standard input.
constexpr int kRoundsOfStart = 5;

int Console(const std::wstring& dir, const std::wstring& vrnlc) {
    SetCurrentDirectoryW(dir.c_str());
    vrnl::SetDefaultOptions();
    vrnl::Options.ToSource = 1;
    constexpr int kRounds = 5;
    // The throughput's input, as the script's peers read it afterwards: this mode's own.
    Generate(L"coninput.txt", 256ull << 20, 1);
    const std::wstring here = plat::GetCurrentDir() + L"\\";
    // What starting and ending a process of it costs here, beside the work.
    double start = 1e9;
    for (int round = 0; round < kRoundsOfStart; ++round) start = std::min(start, RunProcess(vrnlc, L"--version", {}, here + L"version.txt").seconds);
    DeleteFileW(L"version.txt");
    Report("con_start_s", start);
    double window = 1e9, console = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        FreshCopy(L"coninput.txt");
        window = std::min(window, RunOne(L"inplace.txt"));
        FreshCopy(L"coninput.txt");
        const ProcessRun run = RunProcess(vrnlc, L"-q inplace.txt");
        if (run.exitCode == 0) console = std::min(console, run.seconds);
        EmptyTrash();
    }
    Report("con_window_inplace_s", window);
    Report("con_vrnlc_inplace_s", console);
    DeleteFileW(L"inplace.txt");

    StdinRows(here, vrnlc);
    DeleteFileW(L"coninput.txt");

    // The batches, each on files made anew before each of the two runs.
    for (const int count : {500, 10000}) {
        const std::wstring folder = L"con" + std::to_wstring(count);
        CreateDirectoryW(folder.c_str(), nullptr);
        SetCurrentDirectoryW(folder.c_str());
        std::vector<std::wstring> names;
        for (int i = 0; i < count; ++i) names.push_back(L"m" + std::to_wstring(i) + L".txt");
        WriteSmallFiles(names);
        const double t0 = Now();
        AllSelected all(names);
        RunSelected(all);
        const double windowRun = Now() - t0;
        EmptyTrash();
        WriteSmallFiles(names);
        const ProcessRun run = RunProcess(vrnlc, L"-q .");
        EmptyTrash();
        Report(("con_window_batch_s_" + std::to_string(count)).c_str(), windowRun);
        Report(("con_vrnlc_batch_s_" + std::to_string(count)).c_str(), run.exitCode == 0 ? run.seconds : -1);
        for (const auto& name : names) DeleteFileW(name.c_str());
        SetCurrentDirectoryW(L"..");
        RemoveDirectoryW(folder.c_str());
    }

    LongLineThroughStdin(here, vrnlc);
    return 0;
}

// ---- The refresh of a translated file against its new original ---------------------------

// Lines of a message file as Generate makes them: 0 to 120 bytes, a tenth empty and a
// tenth beginning with "#".
std::string RandomLine(std::mt19937& rng) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,;:=";
    const unsigned kind = rng() % 10;
    if (kind == 0) return {};
    std::string line;
    const std::size_t length = 1 + rng() % 120;
    for (std::size_t i = 0; i < length; ++i) line += letters[rng() % (sizeof letters - 1)];
    if (kind == 1) line[0] = '#';
    return line;
}

// A line changed a little: one letter in its middle another.
std::string Changed(std::string line) {
    if (line.size() < 4) return line + "!";
    line[line.size() / 2] = line[line.size() / 2] == 'x' ? 'y' : 'x';
    return line;
}

void WriteLines(const std::wstring& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    WriteAll(h, text.data(), text.size());
    CloseHandle(h);
}

// The doubled file of `original` as a run with the defaults makes it, every translation
// written in: the line under each copy another text.
void WriteTranslated(const std::wstring& name, const std::vector<std::string>& original) {
    std::vector<std::string> lines;
    for (const std::string& l : original) {
        const bool copy = !l.empty() && l[0] != '#';
        if (copy) {
            lines.push_back("#" + l);
            lines.push_back("T: " + l);
        } else {
            lines.push_back(l);
        }
    }
    WriteLines(name, lines);
}

// The refresh of `translated` against `fresh` as a run in place does it (the old text
// kept, then recycled), beside a run that doubles `fresh` itself; best of five each.
void MeasureRefresh(const std::wstring& translated, const std::wstring& fresh, const std::string& key) {
    vrnl::Options.ToSource = 1;
    double doubling = 1e9, refreshing = 1e9;
    vrnl::RefreshCounts counts;
    for (int round = 0; round < 5; ++round) {
        CopyFileW(fresh.c_str(), L"double.txt", FALSE);
        Settle({L"double.txt"});
        doubling = std::min(doubling, RunOne(L"double.txt"));
        CopyFileW(translated.c_str(), L"tr.txt", FALSE);
        Settle({L"tr.txt"});
        const double t0 = Now();
        const vrnl::RunJob::End end =
            RunToItsEnd(vrnl::PlanRun({{0, L"tr.txt", L"tr.txt", fresh}}, vrnl::Options, true, vrnl::RunKind::Refresh));
        refreshing = std::min(refreshing, Now() - t0);
        counts = end.counts;
        if (end.error) refreshing = -1;
        EmptyTrash();
    }
    Report((key + "double_s").c_str(), doubling);
    Report((key + "refresh_s").c_str(), refreshing);
    Report((key + "unchanged").c_str(), static_cast<double>(counts.unchanged));
    Report((key + "changed").c_str(), static_cast<double>(counts.changed));
    Report((key + "added").c_str(), static_cast<double>(counts.added));
    Report((key + "removed").c_str(), static_cast<double>(counts.removed));
    DeleteFileW(L"double.txt");
    DeleteFileW(L"tr.txt");
}

// A 100,000-line file, its translation, and two new originals: 1 % of the lines changed
// a little, 1 % added and 1 % removed, spread through it; and every line changed. The
// second is measured by refreshworst, in a process of its own, for its memory.
int Refresh(const std::wstring& dir) {
    SetCurrentDirectoryW(dir.c_str());
    vrnl::SetDefaultOptions();
    std::mt19937 rng(7);
    std::vector<std::string> original, fresh, every;
    for (int i = 0; i < 100000; ++i) original.push_back(RandomLine(rng));
    for (const std::string& l : original) {
        const unsigned draw = rng() % 100;
        if (draw == 0) continue;                        // removed
        fresh.push_back(draw == 1 ? Changed(l) : l);    // changed
        if (draw == 2) fresh.push_back(RandomLine(rng));  // added
        every.push_back(!l.empty() && l[0] != '#' ? Changed(l) : l);
    }
    WriteTranslated(L"translated.txt", original);
    WriteLines(L"fresh.txt", fresh);
    WriteLines(L"every.txt", every);
    Report("ref_lines", static_cast<double>(original.size()));
    MeasureRefresh(L"translated.txt", L"fresh.txt", "ref_");
    return 0;
}

int RefreshWorst(const std::wstring& dir) {
    SetCurrentDirectoryW(dir.c_str());
    vrnl::SetDefaultOptions();
    MeasureRefresh(L"translated.txt", L"every.txt", "ref_worst_");
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    Report("ref_worst_peak_mib", static_cast<double>(pmc.PeakWorkingSetSize) / (1 << 20));
    for (const wchar_t* name : {L"translated.txt", L"fresh.txt", L"every.txt"}) DeleteFileW(name);
    return 0;
}

class ListForm : public plat::Form {
public:
    ListForm() : plat::Form(L"Bench", 513, 330, plat::BorderStyle::Single) {}
};

// One re-read of a list whose every entry is selected: of the folder as it is, and of
// the folder with one new file, which puts the selection back. Best of five each.
void FileListRereads(ListForm& form, const std::wstring& folder, const char* key) {
    SetCurrentDirectoryW(folder.c_str());
    plat::FileListBox list(form, 288, 8, 217, 241, L"*.txt");
    SendMessageW(list.Handle(), LB_SETSEL, TRUE, -1);
    double same = 1e9, changed = 1e9;
    for (int round = 0; round < 5; ++round) {
        double t0 = Now();
        list.Update();
        same = std::min(same, Now() - t0);
        HANDLE h = CreateFileW(L"new.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
        t0 = Now();
        list.Update();
        changed = std::min(changed, Now() - t0);
        DeleteFileW(L"new.txt");
        list.Update();
        SendMessageW(list.Handle(), LB_SETSEL, TRUE, -1);
    }
    std::printf("%s_entries %d\n", key, list.Count());
    Report((std::string(key) + "_same_s").c_str(), same);
    Report((std::string(key) + "_new_s").c_str(), changed);
}

// An arrow key in the directory list of a folder of 20,000 files: the highlight moves,
// and the file list re-reads the folder (the main window's handler). Mean of ten keys,
// with the folder unchanged, and with a file made before each key.
void ArrowKeys(ListForm& form, const std::wstring& folder) {
    SetCurrentDirectoryW(folder.c_str());
    plat::FileListBox list(form, 288, 8, 217, 241, L"*.txt");
    plat::DirectoryListBox dirs(form, 8, 8, 249, 241);
    dirs.OnClick = [&] { list.Update(); };
    dirs.SetFocus();
    const auto keys = [&](bool change) {
        double total = 0;
        for (int i = 0; i < 10; ++i) {
            if (change) CloseHandle(CreateFileW((L"n" + std::to_wstring(i) + L".txt").c_str(), GENERIC_WRITE, 0,
                                                nullptr, CREATE_ALWAYS, 0, nullptr));
            const double t0 = Now();
            SendMessageW(dirs.Handle(), WM_KEYDOWN, i % 2 ? VK_UP : VK_DOWN, 1);
            total += Now() - t0;
        }
        return total / 10;
    };
    std::printf("arrows_entries %d\n", list.Count());
    Report("arrows_same_s", keys(false));
    Report("arrows_changed_s", keys(true));
    for (int i = 0; i < 10; ++i) DeleteFileW((L"n" + std::to_wstring(i) + L".txt").c_str());
}

int FileList(const std::wstring& dir) {
    plat::Application.Initialize();
    ListForm form;
    form.Show();
    FileListRereads(form, dir + L"\\list5000", "list5000");
    FileListRereads(form, dir + L"\\list10000", "list10000");
    ArrowKeys(form, dir + L"\\list20000");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: vrnl_bench throughput|batch [N...]|longline|filelist|refresh DIR | console DIR VRNLC\n");
        return 2;
    }
    std::wstring mode = argv[1];
    try {
        if (mode == L"throughput") return Throughput(argv[2]);
        if (mode == L"bytes") {
            // The byte rows alone: for trying a change quickly.
            SetCurrentDirectoryW(argv[2]);
            vrnl::SetDefaultOptions();
            Generate(L"input.txt", 256ull << 20, 1);
            MeasureThroughput(L"input.txt", L"input.vnl", "");
            return 0;
        }
        if (mode == L"batch") {
            std::vector<int> counts;
            for (int i = 3; i < argc; ++i) counts.push_back(std::stoi(argv[i]));
            return Batch(argv[2], counts);
        }
        if (mode == L"longline") return LongLine(argv[2]);
        if (mode == L"filelist") return FileList(argv[2]);
        if (mode == L"console" && argc == 4) return Console(argv[2], argv[3]);
        if (mode == L"stream" && argc == 4) {
            // The rows of standard input alone: for trying a change quickly.
            SetCurrentDirectoryW(argv[2]);
            vrnl::SetDefaultOptions();
            Generate(L"coninput.txt", 256ull << 20, 1);
            const std::wstring here = plat::GetCurrentDir() + L"\\";
            StdinRows(here, argv[3]);
            DeleteFileW(L"coninput.txt");
            LongLineThroughStdin(here, argv[3]);
            return 0;
        }
        if (mode == L"stdfloor") return StdFloor(std::stoull(argv[2]));
        if (mode == L"refresh") return Refresh(argv[2]);
        if (mode == L"refreshworst") return RefreshWorst(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 2;
}
