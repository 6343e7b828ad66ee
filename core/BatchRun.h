#pragma once
// A run over the selected entries of the file list, in list order: its start (what it
// will do, checked, and the question when ConfirmRun is on), and the run itself, here
// and now or on a thread of its own.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/DoubleFile.h"
#include "core/KeptOriginals.h"
#include "core/Options.h"

namespace vrnl {

// The file list as the run sees it: entries indexed from 0, each a bare file name.
class FileEntries {
public:
    virtual ~FileEntries() = default;
    virtual int Count() const = 0;
    virtual bool Selected(int index) const = 0;
    virtual std::wstring Item(int index) const = 0;
};

// Shows the question and returns true for OK, false for Cancel.
using ConfirmFn = std::function<bool(const std::wstring& question)>;

// "Дублировать строки в выделенном файле ?" for one file; for more, the count with the
// form Russian gives it ("в 21 файле", "в 5 файлах").
std::wstring ConfirmQuestion(int selectedCount);

// Whether doubling `name` with `options` rewrites the file itself: in place, or to a
// sibling that names the file itself.
bool RewritesSource(const std::wstring& name, const TOptions& options = Options);

// Before a run to sibling files, while nothing is touched: raises plat::Exception,
// naming the files, when two of `names` would write the same sibling, or when the
// sibling of one would replace another of them.
void CheckSiblingTargets(const std::vector<std::wstring>& names, const TOptions& options = Options);

// A run as it is when it starts, so that nothing it does depends on what changes
// meanwhile: the selected entries with their index in the list, as the list shows them
// and as the run names them (full paths, where the window makes it, so that no current
// directory matters), their sizes, and a copy of the options.
struct RunSnapshot {
    std::wstring folder;  // where the entries are listed ("" for bare names)
    std::vector<int> indices;
    std::vector<std::wstring> entries;
    std::vector<std::wstring> names;
    std::vector<std::uint64_t> sizes;
    TOptions options;

    // The selected entries of `list`; each name is the entry in `folder` ("" keeps it bare).
    static RunSnapshot Of(const FileEntries& list, const std::wstring& folder = {});
    bool Empty() const { return names.empty(); }
};

// The start of a run, as the run button makes it: the snapshot of the selected entries
// of `list` (named in `folder`), checked, while nothing is touched, for siblings that
// would lose a file (raising plat::Exception, as CheckSiblingTargets does), and then
// the question when ConfirmRun is on. Nothing when nothing is selected or the question
// is answered with Cancel.
std::optional<RunSnapshot> PrepareRun(const FileEntries& list, const std::wstring& folder, const ConfirmFn& confirm);

// How a run goes, told to whoever runs it: FileStarted and FileDone on the thread that
// runs it, in list order; FileProgress on the threads that compose the files, several
// at once and some files ahead.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void FileStarted(std::size_t k) { (void)k; }
    // Bytes of file k read so far.
    virtual void FileProgress(std::size_t k, std::uint64_t bytesRead) { (void)k, (void)bytesRead; }
    // File k is done, and its source was rewritten (`rewritten`) or left as it was.
    virtual void FileDone(std::size_t k, bool rewritten) { (void)k, (void)rewritten; }
};

// Doubles each file of the snapshot in turn, until the end, a failure or a stop, the
// old texts it replaces kept in `kept`. A failure raises what DoubleFile raised, with
// the file's full path and, for a run of several files, how many were done before it
// added to it. Returns false when the run was stopped (`cancel`): the file in hand is
// then as it was.
bool RunFiles(const RunSnapshot& run, RunObserver& observer, KeptOriginals& kept,
              const std::atomic<bool>* cancel = nullptr);

// The end of a run, whichever way it ended: the folder of what it kept goes to its
// drive's Recycle Bin (the system's warnings owned by `owner`). "" when it went there,
// or nothing was kept; otherwise the folder, which stays where it is, and the message
// that says so.
std::wstring PutAwayKept(const KeptOriginals& kept, HWND owner);
std::wstring KeptMessage(const std::wstring& folder);

// Starts as PrepareRun does and runs here and now, the names bare: each entry that has
// been rewritten in place is handed to `deselect` (its index in the list), so that the
// same press again, or a retry after an error, never doubles it a second time. The
// first failure ends the run there: earlier files are done, later ones untouched. What
// the run replaced is put away as PutAwayKept does (no owner); returns the folder where
// it stays, or "".
std::wstring RunBatch(const FileEntries& list, const ConfirmFn& confirm,
                      const std::function<void(int index)>& deselect);

// A run on a thread of its own. Nothing it does touches a window: it tells of its news
// through `wake`, called on its thread whenever there is some (a file started or done,
// a part of a file read, the end), and no more until the news has been read with
// Read(). A window posts itself one message from `wake` and reads the news when the
// message comes.
class BatchJob {
public:
    struct News {
        std::size_t current = 0;    // the file in hand
        std::size_t completed = 0;  // files done
        std::vector<std::size_t> rewritten;  // files rewritten since the last reading
        std::uint64_t bytesDone = 0;         // of all the files' bytes: the sizes of those done,
        std::uint64_t totalBytes = 0;        // and what has been read of the one in hand
        bool finished = false;
    };
    // For tests: called as each file starts (bytesRead 0, on the run's thread, before it
    // is put in place) and at every block read (on the thread that composes it, which
    // may be some files ahead), with the request to stop.
    using FillHook = std::function<void(std::size_t k, std::uint64_t bytesRead, const std::atomic<bool>& cancel)>;

    BatchJob(RunSnapshot run, std::function<void()> wake, FillHook hook = {});
    // Asks the run to stop and waits for it.
    ~BatchJob();
    BatchJob(const BatchJob&) = delete;
    BatchJob& operator=(const BatchJob&) = delete;

    News Read();
    void Cancel() { cancel_ = true; }
    // Waits for the run's thread to end.
    void Wait();
    // Whether the run's thread has done its work; its last news is posted by then.
    bool Finished() const { return finished_; }
    // Once finished: the failure that ended it, if one did.
    std::exception_ptr Error() const { return error_; }
    const RunSnapshot& Snapshot() const { return run_; }
    // What the run has kept; once finished, for PutAwayKept.
    const KeptOriginals& Kept() const { return kept_; }

private:
    class Observer;
    void Run();
    void Tell();

    const RunSnapshot run_;
    KeptOriginals kept_;  // the run's thread's, until it has finished
    std::vector<std::uint64_t> before_;  // bytes of the files before each one
    std::function<void()> wake_;
    FillHook hook_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> told_{false};  // news waits to be read: no more waking until then
    std::atomic<bool> finished_{false};

    std::mutex mutex_;  // guards what follows, written by the run's thread
    News news_;
    std::uint64_t toldBytes_ = 0;

    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace vrnl
