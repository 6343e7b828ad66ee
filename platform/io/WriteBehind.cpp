#include "platform/io/WriteBehind.h"

#include "platform/io/IoError.h"
#include "platform/io/TextFormat.h"

namespace plat {

WriteBehind::WriteBehind(HANDLE file, std::size_t bufferBytes, bool flush) : file_(file), flush_(flush) {
    // Room for every buffer, so that handing one back never allocates.
    free_.reserve(kSpare + 1);
    for (int i = 0; i < kSpare; ++i) free_.emplace_back(new char[bufferBytes]);
    thread_ = std::thread([this] { Run(); });
    if (!flush) return;
    try {
        flusher_ = std::thread([this] { Flush(); });
    } catch (...) {
        // The writing thread is not left running (a joinable thread would end the program).
        Stop();
        throw;
    }
}

WriteBehind::~WriteBehind() { Stop(); }

void WriteBehind::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();  // abandoned: what waits is not written
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (flusher_.joinable()) flusher_.join();
}

std::unique_ptr<char[]> WriteBehind::Swap(std::unique_ptr<char[]> full, std::size_t used) {
    std::unique_lock lock(mutex_);
    if (used > 0 && error_ == 0)
        queue_.push_back({std::move(full), used});
    else
        free_.push_back(std::move(full));
    changed_.notify_all();
    changed_.wait(lock, [this] { return !free_.empty(); });
    std::unique_ptr<char[]> next = std::move(free_.back());
    free_.pop_back();
    return next;
}

DWORD WriteBehind::Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
    return error_;
}

DWORD WriteBehind::Error() {
    const std::lock_guard lock(mutex_);
    return error_;
}

void WriteBehind::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // No further ahead of the disk than a few flushes: each flush then takes a
        // moment, and a stop waits for no more than one of them.
        changed_.wait(
            lock, [this] { return stop_ || (!queue_.empty() && (!flush_ || written_ - flushed_ < kMaxUnflushed)); });
        if (stop_) return;
        Full full = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        // Read under the lock: the flushing thread sets it.
        const bool failed = error_ != 0;
        lock.unlock();
        const DWORD code = failed ? 0 : WriteAllTo(file_, full.data.get(), full.used);
        lock.lock();
        writing_ = false;
        written_ += full.used;
        if (code != 0 && error_ == 0) {
            error_ = code;
            for (Full& f : queue_) free_.push_back(std::move(f.data));
            queue_.clear();
        }
        free_.push_back(std::move(full.data));
        changed_.notify_all();
    }
}

// What is written goes on to the disk while the next lines are composed and written,
// so that the flush before the replace finds little left to do. A system that writes
// back on its own finds little to flush here, and loses nothing by it.
void WriteBehind::Flush() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || written_ - flushed_ >= kFlushEvery; });
        if (stop_) return;
        const std::uint64_t upTo = written_;
        lock.unlock();
        const DWORD code = FlushFileBuffers(file_) ? 0 : LastErrorOr(ERROR_WRITE_FAULT);
        lock.lock();
        flushed_ = upTo;
        if (code != 0 && error_ == 0) error_ = code;
        changed_.notify_all();
    }
}

}  // namespace plat
