#pragma once
// A writer's second thread and its buffers: one buffer is filled by the writer while the
// others wait to be written, and a third thread flushes what is written to the disk a
// few flushes behind, so that little is left to flush when the file is finished.

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

class WriteBehind {
public:
    // Writes to `file` (not owned) in buffers of `bufferBytes`, flushing to the disk as it
    // goes when `flush` (never a pipe or a console: a flush would wait on the reader, or
    // fail). Raises what starting the threads raises, with no thread left running.
    WriteBehind(HANDLE file, std::size_t bufferBytes, bool flush);
    // Abandons what waits to be written, and ends both threads.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Takes a full buffer to write; gives back one to fill (waiting for it if need be).
    std::unique_ptr<char[]> Swap(std::unique_ptr<char[]> full, std::size_t used);
    // Waits until everything handed over has been written; the first failure's code.
    DWORD Drain();
    DWORD Error();

private:
    struct Full {
        std::unique_ptr<char[]> data;
        std::size_t used;
    };
    void Run();
    void Flush();
    void Stop();

    // Buffers besides the one being filled: one being written, the others waiting, so
    // that composing goes on while a write waits for a flush.
    static constexpr int kSpare = 6;
    static constexpr std::uint64_t kFlushEvery = 16u << 20;
    static constexpr std::uint64_t kMaxUnflushed = 3 * kFlushEvery;

    HANDLE file_;
    const bool flush_;
    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::vector<std::unique_ptr<char[]>> free_;
    std::deque<Full> queue_;
    std::uint64_t written_ = 0, flushed_ = 0;
    bool writing_ = false;
    bool stop_ = false;
    DWORD error_ = 0;
    std::thread thread_;
    std::thread flusher_;
};

}  // namespace plat
