#include "core/RunJob.h"

#include <algorithm>

#include "core/DoubleFile.h"
#include "core/RefreshFile.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"

namespace vrnl {

namespace {

SYSTEMTIME LocalNow() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t;
}

}  // namespace

// The next files of a run composed on threads of their own, a few files ahead, while
// the run puts one in place: their results wait, flushed, in temporary files. A run that
// ends early abandons them: they stop at their next buffer, and what was not taken goes
// with its temporary file.
class RunJob::Composer {
public:
    explicit Composer(RunJob& job) : job_(job), slots_(job.plan_.files.size()) {
        const std::size_t threads = std::min(kThreads, slots_.size());
        try {
            for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
        } catch (...) {
            // No thread left running when another fails to start.
            Stop();
            throw;
        }
    }
    ~Composer() { Stop(); }
    Composer(const Composer&) = delete;
    Composer& operator=(const Composer&) = delete;

    // File k's result once it is composed (null for an empty name), or its failure
    // raised. Files are taken in order.
    Composed Take(std::size_t k) {
        std::unique_lock lock(mutex_);
        taken_ = k;
        changed_.notify_all();
        changed_.wait(lock, [&] { return slots_[k].ready; });
        Slot slot = std::move(slots_[k]);
        taken_ = k + 1;
        changed_.notify_all();
        lock.unlock();
        if (slot.error) std::rethrow_exception(slot.error);
        return std::move(slot.composed);
    }

private:
    struct Slot {
        Composed composed;
        std::exception_ptr error;
        bool ready = false;
    };
    // Threads that compose, and how far ahead of the file put in place they may go: a
    // few files, and no more than 32 MiB of them beyond the file that is waited for,
    // which always goes.
    static constexpr std::size_t kThreads = 3;
    static constexpr std::size_t kAheadFiles = 6;
    static constexpr std::uint64_t kAheadBytes = 32u << 20;

    void Stop() {
        abandoned_ = true;
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }
    bool MayStart() const {
        if (next_ >= slots_.size()) return false;
        if (next_ == taken_) return true;
        if (next_ - taken_ >= kAheadFiles) return false;
        std::uint64_t bytes = 0;
        for (std::size_t k = taken_; k <= next_; ++k) bytes += job_.plan_.files[k].size;
        return bytes <= kAheadBytes;
    }
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || MayStart() || next_ >= slots_.size(); });
            if (stop_ || next_ >= slots_.size()) return;
            const std::size_t k = next_++;
            lock.unlock();
            Slot slot;
            try {
                slot.composed = job_.Compose(k, abandoned_);
                // Here, not on the run's thread, which puts one file in place at a time.
                if (slot.composed.text) ReadyToPlace(*slot.composed.text);
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.ready = true;
            lock.lock();
            slots_[k] = std::move(slot);
            changed_.notify_all();
        }
    }

    RunJob& job_;
    std::atomic<bool> abandoned_{false};  // the run has ended: what is composed ahead goes
    std::mutex mutex_;                    // guards what follows
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::size_t next_ = 0;   // the next file to compose
    std::size_t taken_ = 0;  // the file put in place next
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

RunJob::RunJob(RunPlan plan, Hooks hooks)
    : plan_(std::move(plan)), hooks_(std::move(hooks)), kept_(LocalNow(), plan_.keep) {
    for (const RunFile& file : plan_.files) kept_.Expect(file.target, file.keptName);
    before_.push_back(0);
    for (const RunFile& file : plan_.files) before_.push_back(before_.back() + file.size);
    state_.totalBytes = before_.back();
    results_.assign(plan_.files.size(), {});
    thread_ = std::thread([this] { Run(); });
}

RunJob::~RunJob() {
    Cancel();
    if (thread_.joinable()) thread_.join();
}

bool RunJob::WaitFor(unsigned milliseconds) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return state_.finished; });
}

RunJob::State RunJob::Read() const {
    const std::lock_guard lock(mutex_);
    return state_;
}

RunJob::End RunJob::Finish(HWND owner) {
    if (thread_.joinable()) thread_.join();
    End end;
    {
        const std::lock_guard lock(mutex_);
        end.stopped = stopped_;
        end.error = error_;
        end.results = results_;
        end.rewrittenInPlace = state_.rewrittenInPlace;
        end.counts = state_.counts;
    }
    end.stay = kept_.PutAway(owner);
    return end;
}

void RunJob::Run() {
    bool all = false;
    std::exception_ptr error;
    try {
        all = RunFiles();
    } catch (...) {
        error = std::current_exception();
    }
    // The one moment the run ends.
    {
        const std::lock_guard lock(mutex_);
        error_ = error;
        stopped_ = !all && !error;
        state_.finished = true;
    }
    ended_.notify_all();
    if (hooks_.ended) hooks_.ended();
}

bool RunJob::RunFiles() {
    const std::size_t n = plan_.files.size();
    // Put in place in list order, so that a failure still leaves every file after it
    // untouched; the ones after it composed meanwhile go with their temporary files.
    Composer composer(*this);
    for (std::size_t k = 0; k < n; ++k) {
        if (cancel_) return false;
        FileStarted(k);
        FileResult result;
        result.outcome = plan_.files[k].leave ? Outcome::Left : Outcome::Written;
        try {
            Composed composed = composer.Take(k);
            result.refresh = composed.counts;
            if (composed.text) {
                result.doubling = composed.text->counts;
                if (composed.text->unchanged) result.outcome = Outcome::Unchanged;
                if (!plan_.dryRun) Place(k, *composed.text);
            }
        } catch (const ERunCancelled&) {
            return false;
        } catch (plat::Exception& e) {
            // Which of the files it was, and how far the run got (also of one: "0 из 1").
            if (auto* io = dynamic_cast<plat::EInOutError*>(&e)) io->About(plan_.files[k].path);
            e.AddDetail(plan_.files[k].path);
            e.AddDetail(L"Обработано файлов: " + std::to_wstring(k) + L" из " + std::to_wstring(n));
            throw;
        }
        FileDone(k, result);
    }
    return true;
}

RunJob::Composed RunJob::Compose(std::size_t k, const std::atomic<bool>& abandoned) {
    const RunFile& file = plan_.files[k];
    if (file.leave) return {};
    // The result is written in the run's folder beside its target: the one folder that
    // the run's new names go to, whatever the files' folder holds, and where a cut run
    // is finished from. A dry run writes nowhere.
    plat::TempFile::NameSource temps =
        plan_.dryRun ? plat::TempFile::NameSource() : kept_.TempNamesIn(plat::ExtractFilePath(file.target));
    const StopSignal stop(&cancel_, &abandoned);
    const FileControl control{stop, [this, k, stop](std::uint64_t bytes) { FileProgress(k, bytes, stop); }};
    // A refresh's file without a new original is a new original itself, doubled into the
    // translations.
    if (!file.original.empty()) {
        RefreshedText refreshed = ComposeRefreshed(file.path, file.original, file.target, file.rewritesSource,
                                                   plan_.options, std::move(temps), control, !plan_.dryRun);
        return {std::move(refreshed.composed), refreshed.counts};
    }
    return {ComposeDoubled(file.path, file.target, file.rewritesSource, plan_.options, std::move(temps),
                           DoublingBuffers{}, control),
            {}};
}

void RunJob::Place(std::size_t k, ComposedText& composed) {
    const RunFile& file = plan_.files[k];
    PutInPlace(composed, kept_.OldTextOf(file.target, file.keptName), FileControl{StopSignal(&cancel_), {}});
}

void RunJob::FileStarted(std::size_t k) {
    if (hooks_.fill) hooks_.fill(k, 0, StopSignal(&cancel_));
    const std::lock_guard lock(mutex_);
    state_.current = k;
    // The files after it may have been read already, as they are composed ahead.
    state_.bytesDone = std::max(state_.bytesDone, before_[k]);
}

void RunJob::FileProgress(std::size_t k, std::uint64_t bytesRead, const StopSignal& stop) {
    if (hooks_.fill) hooks_.fill(k, bytesRead, stop);
    const std::lock_guard lock(mutex_);
    // A long line is read twice: the bar does not go back for it.
    state_.bytesDone = std::max(state_.bytesDone, before_[k] + std::min(bytesRead, plan_.files[k].size));
}

void RunJob::FileDone(std::size_t k, const FileResult& result) {
    const std::lock_guard lock(mutex_);
    results_[k] = result;
    state_.completed = k + 1;
    if (plan_.files[k].rewritesSource && Done(result.outcome) && !plan_.dryRun) state_.rewrittenInPlace.push_back(k);
    const RefreshCounts& counts = result.refresh;
    state_.counts.unchanged += counts.unchanged;
    state_.counts.changed += counts.changed;
    state_.counts.added += counts.added;
    state_.counts.removed += counts.removed;
    state_.bytesDone = std::max(state_.bytesDone, before_[k + 1]);
}

}  // namespace vrnl
