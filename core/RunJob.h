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
        std::size_t current = 0;        // the file in hand
        std::size_t completed = 0;      // files done
        std::vector<std::size_t> done;  // files whose source is done, since the last reading
        std::uint64_t bytesDone = 0;    // of all the files' bytes: the sizes of those done,
        std::uint64_t totalBytes = 0;   // and what has been read of the ones in hand
        RefreshCounts counts;           // a refresh's, over the files done
        bool finished = false;
    };
    // What the run's threads tell as they go, for tests that hold a run at a moment of
    // their choosing: each file as it starts to be put in place (bytesRead 0, on the
    // run's thread) and every block read (on the thread that composes it, which may be
    // some files ahead), with what asks that file to stop; and the run's end, once its
    // last state can be read.
    struct Hooks {
        std::function<void(std::size_t k, std::uint64_t bytesRead, const StopSignal& stop)> fill;
        std::function<void()> ended;
    };

    // How often whoever shows a run reads its state (a window on its timer, a console's
    // line of progress): often enough for a bar, seldom enough to cost nothing.
    static constexpr unsigned kReadEveryMs = 50;

    // Starts the run. The moment it starts names its folders of kept texts.
    explicit RunJob(RunPlan plan, Hooks hooks = {});
    // Asks the run to stop and waits for it.
    ~RunJob();
    RunJob(const RunJob&) = delete;
    RunJob& operator=(const RunJob&) = delete;

    // The state as it is now; what it says is done is said once.
    State Read();
    // Asks the run to stop: the file in hand is left as it was.
    void Cancel() { cancel_ = true; }
    // Waits for the run's thread to end; with a limit, whether it has.
    void Wait();
    bool WaitFor(unsigned milliseconds);
    // Once finished: the failure that ended it, if one did, and whether it was stopped.
    bool Finished() const { return finished_; }
    std::exception_ptr Error() const { return error_; }
    bool Stopped() const { return stopped_; }
    const RunPlan& Plan() const { return plan_; }
    // Once finished: what became of each file of the plan.
    const std::vector<FileResult>& Results() const { return results_; }
    // Once finished, whichever way: what the run replaced goes to the Recycle Bin (the
    // system's warnings owned by `owner`); the folders that stay where they are.
    std::vector<std::wstring> PutAwayKept(HWND owner) { return kept_.PutAway(owner); }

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

    std::mutex mutex_;  // guards what follows, written by the run's threads
    std::condition_variable ended_;
    State state_;
    std::vector<FileResult> results_;

    std::atomic<bool> finished_{false};
    bool stopped_ = false;      // written before finished_
    std::exception_ptr error_;  // written before finished_
    std::thread thread_;
};

}  // namespace vrnl
