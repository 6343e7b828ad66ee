#pragma once
// A run planned before anything is touched: one record per file, in list order, saying
// everything the run will do with it, checked for siblings that would lose a file.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/KeptFolders.h"
#include "core/Options.h"
#include "core/TextLook.h"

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
    // What a look before the run found (a doubling's): the file, and whether its sibling
    // target holds a translation already. What asks first (NeedsAnswer) is left as it is
    // where `leave` says so, as the one who started the run answered.
    FoundText found = FoundText::Original;
    bool translationThere = false;
    bool leave = false;
};

// What a run does to each file: doubles it, or refreshes a doubled file against a new
// version of its original.
enum class RunKind { Double, Refresh };

struct RunPlan {
    RunKind kind = RunKind::Double;
    TOptions options;          // a copy: nothing the run does depends on what changes meanwhile
    std::wstring folder;       // where the entries are listed ("" when they are named otherwise)
    bool keep = true;     // the old texts are kept (in the runs' folders, then the Recycle Bin)
    bool dryRun = false;  // every file composed as the run would, into no file; nothing placed
    std::vector<RunFile> files;
};

// What a run is planned from: a file, as listed or named, and the path it is named by
// (relative names are made full).
struct RunSource {
    RunSource(int index, std::wstring entry, std::wstring path, std::wstring original = {}, std::wstring target = {})
        : index(index),
          entry(std::move(entry)),
          path(std::move(path)),
          original(std::move(original)),
          target(std::move(target)) {}
    int index;
    std::wstring entry;
    std::wstring path;
    std::wstring original;  // a refresh's new original; "" for a file doubled
    std::wstring target;    // where a file doubled into another folder goes (a new original
                            // added to the translations); "" : the options say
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
// rewrites its source, and the name of its old text; a doubling's looks at each file and
// at each sibling target that is there (several at once). Raises plat::Exception, naming
// the files, when two of them would write the same sibling, or when the sibling of one
// would replace another of them: such a run is not started.
RunPlan PlanRun(const std::vector<RunSource>& sources, const TOptions& options, bool keep = true,
                RunKind kind = RunKind::Double);

// Whether what the look found of `file` asks first: it is doubled already, it is no text
// to double, or its sibling holds a translation. (A file whose doubling is itself is left
// as it is without a word: there is nothing to do.)
bool NeedsAnswer(const RunFile& file);
// What the look found of `file`, in a few words: "уже продублирован", "уже есть перевод:
// a.vnl", ...; "" for an original.
std::wstring Finding(const RunFile& file);
// Marks `leave` on the files that have nothing to do, and, unless `all`, on those that
// NeedsAnswer.
void LeaveAsFound(RunPlan& plan, bool all);

// One file's target and whether it rewrites its source, as PlanRun decides them.
RunFile PlanFile(const RunSource& source, const TOptions& options);

// The files of a folder of new originals, and what pairs each translation of a refresh
// with its new original: the file of its name, as Windows compares names; and where the
// translations were doubled to siblings of their own extension `ext` (town.vnl beside
// town.txt), a file of its name without that extension among the originals that match
// `mask` (of several, the first by name).
class Originals {
public:
    // Raises EInOutError when the folder cannot be read.
    Originals(const std::wstring& folder, const std::wstring& mask, const std::wstring& ext = {});
    // The full path of the new original of `translation` (a path or a bare name), or ""
    // when it has none.
    std::wstring For(const std::wstring& translation) const;
    // The name the translation of `original` has: its own, or with `ext` its sibling's.
    std::wstring TranslationName(const std::wstring& original) const;
    // The originals that match the mask of which none of `names` (CaseKeys of bare names)
    // is a translation (by the original's own name or its translation's), in name order:
    // new originals with no translation yet.
    std::vector<std::wstring> WithoutTranslation(const std::unordered_set<std::wstring>& names) const;

private:
    std::wstring ext_;
    std::unordered_map<std::wstring, std::wstring> byName_;  // CaseKey of a name -> full path
    std::unordered_map<std::wstring, std::wstring> byStem_;  // of the masked ones, without extension
    std::vector<std::wstring> masked_;                       // full paths, in name order
};

// Shows the question and returns true for OK, false for Cancel.
using ConfirmFn = std::function<bool(const std::wstring& question)>;

// "Дублировать строки в выделенном файле ?" for one file; for more, the count with the
// form Russian gives it ("в 21 файле", "в 5 файлах").
std::wstring ConfirmQuestion(int selectedCount);

// The answer to the question about files a look found doubled already or no text.
enum class FoundAnswer {
    All,     // "Да": those files too
    Others,  // "Нет": the other files only
    None,    // "Отмена": nothing
};
// Shows that question and returns the answer.
using FoundFn = std::function<FoundAnswer(const std::wstring& question)>;

// The question about `plan`'s files that NeedsAnswer: at most five by name, then how
// many more, and what each answer does.
std::wstring FoundQuestion(const RunPlan& plan);

// The start of a run, as the run button makes it: the plan of the selected entries of
// `list` (named in `folder`), checked as PlanRun checks it; then, when the look found
// files that NeedsAnswer, the question about them (asked whatever ConfirmRun says: it
// guards translated work), otherwise the confirmation when ConfirmRun is on. Nothing
// when nothing is selected, or nothing is left to run, or the answer is Cancel.
std::optional<RunPlan> PrepareRun(const FileEntries& list, const std::wstring& folder, const TOptions& options,
                                  const ConfirmFn& confirm, const FoundFn& found);

// The question before a refresh of `count` files from `folder`, naming the selected files
// that have no new original there (and are left as they are), and the new originals that
// have no translation yet (which Да adds).
std::wstring RefreshQuestion(std::size_t count, const std::wstring& folder, const std::vector<std::wstring>& without,
                             const std::vector<std::wstring>& added);

// The start of a refresh, as the window's command makes it: the selected entries of
// `list` (named in `folder`), each paired with its new original in `originals` (with
// ToSource 0, NAME.OutExt with the original NAME of the message files' mask), planned as
// PlanRun plans (their old texts kept), and the question, always: the confirmation, or,
// where new originals have no translation in `folder`, the question whether to add them
// too (doubled into `folder`). Nothing when nothing is selected, when no selected file
// has a new original (`tell` then says so), or when the question is answered with
// Cancel. Raises EInOutError when `originals` cannot be read.
std::optional<RunPlan> PrepareRefresh(const FileEntries& list, const std::wstring& folder,
                                      const std::wstring& originals, const TOptions& options, const ConfirmFn& confirm,
                                      const FoundFn& addNew, const std::function<void(const std::wstring&)>& tell);

}  // namespace vrnl
