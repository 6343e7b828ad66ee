#pragma once
// A run planned before anything is touched: one record per file, in list order, saying
// everything the run will do with it, checked for siblings that would lose a file.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/KeptFolders.h"
#include "core/Options.h"

namespace vrnl {

// One file of a run.
struct RunFile {
    int index = -1;               // its place in the file list (-1: named otherwise)
    std::wstring entry;           // as the list shows it, or as it was named
    std::wstring path;            // the full path the run names it by
    std::uint64_t size = 0;       // when the run was planned
    std::wstring target;          // where its result goes: the file itself, or its sibling
    bool rewritesSource = false;  // the result replaces the file itself
    std::wstring keptName;        // the name its target's old text gets in the run's folder
                                  // beside it ("" : an old text there is given up)
    std::wstring original;        // a refresh's: the new original the file is brought up to
};

// What a run does to each file: doubles it, or refreshes a doubled file against a new
// version of its original.
enum class RunKind { Double, Refresh };

struct RunPlan {
    RunKind kind = RunKind::Double;
    TOptions options;          // a copy: nothing the run does depends on what changes meanwhile
    std::wstring folder;       // where the entries are listed ("" when they are named otherwise)
    bool keep = true;          // the old texts are kept (in the runs' folders, then the Recycle Bin)
    bool skipDoubled = false;  // a file that already is a doubled text is left as it is
    std::vector<RunFile> files;
};

// What a run is planned from: a file, as listed or named, and the path it is named by
// (relative names are made full).
struct RunSource {
    RunSource(int index, std::wstring entry, std::wstring path, std::wstring original = {})
        : index(index), entry(std::move(entry)), path(std::move(path)), original(std::move(original)) {}
    int index;
    std::wstring entry;
    std::wstring path;
    std::wstring original;  // a refresh's new original
};

// The file list as the run sees it: entries indexed from 0, each a bare file name.
class FileEntries {
public:
    virtual ~FileEntries() = default;
    virtual int Count() const = 0;
    virtual bool Selected(int index) const = 0;
    virtual std::wstring Item(int index) const = 0;
};

// The selected entries of `list`, in list order, each named in `folder` ("" for the
// current directory).
std::vector<RunSource> SelectedEntries(const FileEntries& list, const std::wstring& folder);

// The plan of a run over `sources` with `options`: each file's size, target, whether it
// rewrites its source, and the name of its old text. Raises plat::Exception, naming the
// files, when two of them would write the same sibling, or when the sibling of one would
// replace another of them: such a run is not started.
RunPlan PlanRun(const std::vector<RunSource>& sources, const TOptions& options, bool keep = true,
                RunKind kind = RunKind::Double);

// One file's target and whether it rewrites its source, as PlanRun decides them.
RunFile PlanFile(const RunSource& source, const TOptions& options);

// The files of a folder of new originals by their names as Windows compares them: what
// pairs each file of a refresh with its new original.
class Originals {
public:
    // Raises EInOutError when the folder cannot be read.
    explicit Originals(const std::wstring& folder);
    // The full path of the file of `file`'s name (a path or a bare name) in the folder,
    // or "" when it has none.
    std::wstring For(const std::wstring& file) const;

private:
    std::unordered_map<std::wstring, std::wstring> byName_;  // CaseKey -> full path
};

// Shows the question and returns true for OK, false for Cancel.
using ConfirmFn = std::function<bool(const std::wstring& question)>;

// "Дублировать строки в выделенном файле ?" for one file; for more, the count with the
// form Russian gives it ("в 21 файле", "в 5 файлах").
std::wstring ConfirmQuestion(int selectedCount);

// The start of a run, as the run button makes it: the plan of the selected entries of
// `list` (named in `folder`), checked as PlanRun checks it, and then the question when
// ConfirmRun is on. Nothing when nothing is selected or the question is answered with
// Cancel.
std::optional<RunPlan> PrepareRun(const FileEntries& list, const std::wstring& folder, const TOptions& options,
                                  const ConfirmFn& confirm);

// The question before a refresh of `count` files from `folder`, naming the selected files
// that have no new original there (and are left as they are).
std::wstring RefreshQuestion(std::size_t count, const std::wstring& folder, const std::vector<std::wstring>& without);

// The start of a refresh, as the window's command makes it: the selected entries of
// `list` (named in `folder`), each paired with the file of its name in `originals` (as
// Windows compares names), planned as PlanRun plans (their old texts kept), and the
// question, always. Nothing when nothing is selected, when no selected file has a new
// original (`tell` then says so), or when the question is answered with Cancel. Raises
// EInOutError when `originals` cannot be read.
std::optional<RunPlan> PrepareRefresh(const FileEntries& list, const std::wstring& folder,
                                      const std::wstring& originals, const TOptions& options, const ConfirmFn& confirm,
                                      const std::function<void(const std::wstring&)>& tell);

}  // namespace vrnl
