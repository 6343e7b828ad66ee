#pragma once
// A run on a thread of its own: the files of its plan in list order, each composed ahead
// on threads of their own and put in place in turn, until the end, a failure or a stop.
// Nothing it does touches a window: whoever started it reads its state (a window on its
// timer), and puts away what it kept once it has finished.

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Composed.h"
#include "core/KeptFolders.h"
#include "core/Refresh.h"
#include "core/RunPlan.h"

namespace vrnl {

class RunJob {
public:
    // What became of a file (in a dry run: what would have).
    enum class Outcome {
        NotDone,
        Written,
        Unchanged,  // refreshed to the very lines it had: left as it was
        Left,       // left as it was, for what the look found of it (RunFile::leave)
    };
    // Done with: its result is where it goes (also as the lines it had).
    static bool Done(Outcome outcome) { return outcome == Outcome::Written || outcome == Outcome::Unchanged; }
    struct FileResult {
        Outcome outcome = Outcome::NotDone;
        DoublingCounts doubling;  // a doubling's
        RefreshCounts refresh;    // a refresh's
    };

    struct State {
        std::size_t current = 0;    // the file in hand
        std::size_t completed = 0;  // files through the run, whatever became of them
        // Files rewritten in place (or refreshed to the very lines they had), in order.
        std::vector<std::size_t> rewrittenInPlace;
        std::uint64_t bytesDone = 0;   // of all the files' bytes: the sizes of those done,
        std::uint64_t totalBytes = 0;  // and what has been read of the ones in hand
        RefreshCounts counts;          // a refresh's, over the files done
        bool finished = false;         // the run's threads have ended
    };
    // How a run ended, as Finish reads it.
    struct End {
        bool stopped = false;        // asked to stop before its last file
        std::exception_ptr error;    // the failure that ended it
        std::vector<FileResult> results;
        std::vector<std::size_t> rewrittenInPlace;
        RefreshCounts counts;
        std::vector<std::wstring> stay;  // folders of kept texts that stayed where they are
        bool Through() const { return !stopped && !error; }
        // The files done with (written, or found to need no change); of a refresh's,
        // the new originals added, and the rest, refreshed (also to the lines they had).
        std::size_t DoneCount() const { return Count(nullptr); }
        // The files the run went through, whatever became of them.
        std::size_t Completed() const {
            std::size_t n = 0;
            for (const FileResult& r : results) n += r.outcome != Outcome::NotDone ? 1 : 0;
            return n;
        }
        std::size_t Added(const RunPlan& plan) const { return Count(&plan); }
        std::size_t Refreshed(const RunPlan& plan) const { return DoneCount() - Added(plan); }

    private:
        std::size_t Count(const RunPlan* addedOf) const {
            std::size_t n = 0;
            for (std::size_t k = 0; k < results.size(); ++k)
                n += Done(results[k].outcome) &&
                             (!addedOf || (addedOf->kind == RunKind::Refresh && addedOf->files[k].original.empty()))
                         ? 1
                         : 0;
            return n;
        }
    };
    // What the run's threads tell as they go, for tests that hold a run at a moment of
    // their choosing: each file as it starts to be put in place (bytesRead 0, on the
    // run's thread) and every block read (on the thread that composes it, which may be
    // some files ahead), with what asks that file to stop; and the run's end, at the
    // moment its state says finished.
    struct Hooks {
        std::function<void(std::size_t k, std::uint64_t bytesRead, const StopSignal& stop)> fill;
        std::function<void()> ended;
    };

    // How often whoever shows a run reads its state (a window on its timer, a console's
    // line of progress): often enough for a bar, seldom enough to cost nothing; and how
    // long a run goes before it shows its progress.
    static constexpr unsigned kReadEveryMs = 50;
    static constexpr unsigned kShowProgressAfterMs = 500;
    static constexpr unsigned kReadingsBeforeProgress = kShowProgressAfterMs / kReadEveryMs;

    // Starts the run. The moment it starts names its folders of kept texts.
    explicit RunJob(RunPlan plan, Hooks hooks = {});
    // Asks the run to stop and waits for it.
    ~RunJob();
    RunJob(const RunJob&) = delete;
    RunJob& operator=(const RunJob&) = delete;

    // The state as it is now.
    State Read() const;
    // Asks the run to stop: the file in hand is left as it was.
    void Cancel() { cancel_ = true; }
    // Waits at most that long for the run to finish; whether it has.
    bool WaitFor(unsigned milliseconds);
    const RunPlan& Plan() const { return plan_; }
    // The one end of a run: waits for its threads, reads how it ended, and, whichever way
    // that was, puts what it replaced into the Recycle Bin (the system's warnings owned by
    // `owner`). Once.
    End Finish(HWND owner);

private:
    class Composer;
    void Run();
    // Whether every file was done (false: stopped).
    bool RunFiles();
    struct Composed {
        std::unique_ptr<ComposedText> text;  // null: nothing to do (an empty name, a file left)
        RefreshCounts counts;
    };
    Composed Compose(std::size_t k, const std::atomic<bool>& abandoned);
    void Place(std::size_t k, ComposedText& composed);
    void FileStarted(std::size_t k);
    void FileProgress(std::size_t k, std::uint64_t bytesRead, const StopSignal& stop);
    void FileDone(std::size_t k, const FileResult& result);

    const RunPlan plan_;
    const Hooks hooks_;
    KeptFolders kept_;
    std::vector<std::uint64_t> before_;  // bytes of the files before each one
    std::atomic<bool> cancel_{false};

    mutable std::mutex mutex_;  // guards what follows, written by the run's threads
    std::condition_variable ended_;
    State state_;
    std::vector<FileResult> results_;
    bool stopped_ = false;
    std::exception_ptr error_;

    std::thread thread_;
};

}  // namespace vrnl
