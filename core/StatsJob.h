#pragma once
// What is left to translate in a list of files, read on a thread of its own, one file
// after another. Nothing it does touches a window: whoever started it reads what has
// come so far (a window on its timer), and may ask it to stop at any moment.

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Composed.h"
#include "core/Options.h"
#include "core/TranslationStats.h"

namespace vrnl {

class StatsJob {
public:
    // One file's reading: its stats, or why there are none.
    struct FileStats {
        std::wstring path;
        TranslationStats stats;  // notDoubledAt set: the file does not read as doubled
        std::wstring failure;    // the file could not be read: what went wrong, as a box says it
        bool Counted() const { return failure.empty() && stats.Doubled(); }
    };
    struct State {
        std::vector<FileStats> fresh;  // the files read since the ones asked from, in order
        std::size_t read = 0;          // files read in all
        bool finished = false;         // the thread has ended: every file read, or stopped
    };
    // For tests that hold the reading at a moment of their choosing: each file as its
    // reading starts, with what asks the job to stop; and the end, once the state says
    // finished.
    struct Hooks {
        std::function<void(std::size_t k, const StopSignal& stop)> reading;
        std::function<void()> ended;
    };

    // Starts reading `paths` under `options` (which lines got copies).
    StatsJob(std::vector<std::wstring> paths, const TOptions& options, Hooks hooks = {});
    // Asks the reading to stop and waits for it.
    ~StatsJob();
    StatsJob(const StatsJob&) = delete;
    StatsJob& operator=(const StatsJob&) = delete;

    std::size_t Files() const { return paths_.size(); }
    // What has been read beyond the first `known` files.
    State Read(std::size_t known) const;
    // Asks the reading to stop: at the next file, or within the file in hand.
    void Cancel() { cancel_ = true; }

private:
    void Run();

    const std::vector<std::wstring> paths_;
    const TOptions options_;
    const Hooks hooks_;
    std::atomic<bool> cancel_{false};

    mutable std::mutex mutex_;  // guards what follows, written by the job's thread
    std::vector<FileStats> read_;
    bool finished_ = false;

    std::thread thread_;
};

// What a row says of a file that has no numbers: "не продублирован (строка 3)", or the
// failure on one line.
std::wstring NoStatsText(const StatsJob::FileStats& file);

}  // namespace vrnl
