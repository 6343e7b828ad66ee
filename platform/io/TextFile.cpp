#include "platform/io/TextFile.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/io/ByteScan.h"
#include "platform/io/IoError.h"

namespace plat {

namespace {

constexpr std::uint32_t kCR = 13;
constexpr std::uint32_t kLF = 10;
constexpr std::uint32_t kEndOfText = 26;

HANDLE OpenHandle(const std::wstring& name, DWORD access, DWORD disposition) {
    return CreateFileW(name.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_ARCHIVE | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

}  // namespace

UniqueFile OpenForReading(const std::wstring& name) {
    UniqueFile f(OpenHandle(name, GENERIC_READ, OPEN_EXISTING));
    if (!f) RaiseLastIoError(ERROR_FILE_NOT_FOUND);
    return f;
}

// ---- BasicTextReader -------------------------------------------------------------------

template <CodeUnit U>
BasicTextReader<U>::BasicTextReader(IoChecking checking, std::size_t bufferSize, ByteOrder order)
    : checking_(checking),
      capacity_(std::max<std::size_t>(bufferSize, 16)),
      // The slack after the units, and room for the bytes of one unit not yet whole.
      buffer_(new U[capacity_ + (kCopySlack + sizeof(U) - 1) / sizeof(U) + 1]),
      cr_(UnitIn<U>(order, kCR)),
      lf_(UnitIn<U>(order, kLF)),
      endOfText_(UnitIn<U>(order, kEndOfText)) {
    pos_ = end_ = buffer_.get();
}

template <CodeUnit U>
void BasicTextReader<U>::Fail(unsigned long code) {
    pos_ = end_;  // nothing more is read from a file that failed
    if (checking_ == IoChecking::Checked) throw EInOutError(static_cast<int>(code));
    if (pending_ == 0) pending_ = static_cast<int>(code);
}

template <CodeUnit U>
int BasicTextReader<U>::IOResult() {
    return std::exchange(pending_, 0);
}

template <CodeUnit U>
void BasicTextReader<U>::Open(const std::wstring& name) {
    if (pending_ != 0) return;
    Close();
    UniqueFile f(OpenHandle(name, GENERIC_READ, OPEN_EXISTING));
    if (!f) return Fail(LastErrorOr(ERROR_FILE_NOT_FOUND));
    Attach(std::move(f), 0);
}

template <CodeUnit U>
void BasicTextReader<U>::Attach(UniqueFile file, std::uint64_t offset) {
    Close();
    file_ = std::move(file);
    exhausted_ = false;
    endMarkSeen_ = dataAfterEnd_ = false;
    Seek({offset, false});
}

template <CodeUnit U>
void BasicTextReader<U>::Close() {
    file_.reset();
    pos_ = end_ = buffer_.get();
    partial_ = 0;
    exhausted_ = true;
}

template <CodeUnit U>
void BasicTextReader<U>::Fill() {
    U* base = buffer_.get();
    if (pos_ != base) {
        // What is left, with the bytes of an incomplete unit after it, to the front.
        const std::size_t keep = static_cast<std::size_t>(end_ - pos_) * sizeof(U) + partial_;
        std::memmove(base, pos_, keep);
        end_ = base + (end_ - pos_);
        pos_ = base;
    }
    if (exhausted_ || !Ready()) {
        exhausted_ = true;
        return;
    }
    char* into = reinterpret_cast<char*>(end_) + partial_;
    const std::size_t room = (capacity_ - static_cast<std::size_t>(end_ - base)) * sizeof(U) - partial_;
    DWORD got = 0;
    if (!ReadFile(file_.get(), into, static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30)), &got, nullptr)) {
        exhausted_ = true;
        return Fail(LastErrorOr(ERROR_READ_FAULT));
    }
    if (got == 0) {
        // The bytes of a last unit that never became whole are no text.
        exhausted_ = true;
        return;
    }
    filePos_ += got;
    const std::size_t bytes = partial_ + got;
    U* fresh = end_;
    end_ += bytes / sizeof(U);
    partial_ = bytes % sizeof(U);
    endOffset_ = filePos_ - partial_;
    if (U* eot = FindUnit<U>(fresh, end_, endOfText_)) {
        endMarkSeen_ = true;
        for (U* after = eot + 1; after < end_ && !dataAfterEnd_; ++after) dataAfterEnd_ = *after != endOfText_;
        dataAfterEnd_ = dataAfterEnd_ || partial_ != 0;
        endOffset_ -= static_cast<std::uint64_t>(end_ - eot) * sizeof(U);
        end_ = eot;
        partial_ = 0;
        exhausted_ = true;
    }
    if (skipLF_ && pos_ < end_) {
        if (*pos_ == lf_) ++pos_;
        skipLF_ = false;
    }
    // Last, once what was read is the reader's: what the hook raises loses nothing.
    if (onFill_) onFill_(filePos_);
}

template <CodeUnit U>
typename BasicTextReader<U>::Piece BasicTextReader<U>::ReadLinePieceSlow(bool& lineDone) {
    lineDone = true;
    if (!Ready()) return {};
    std::size_t scanned = 0;
    for (;;) {
        std::size_t avail = static_cast<std::size_t>(end_ - pos_);
        if (U* cr = FindUnit<U>(pos_ + scanned, end_, cr_)) {
            Piece line(pos_, static_cast<std::size_t>(cr - pos_));
            pos_ = cr + 1;
            if (pos_ < end_) {
                if (*pos_ == lf_) ++pos_;
            } else {
                skipLF_ = true;
            }
            return line;
        }
        scanned = avail;
        if (exhausted_ || (pos_ == buffer_.get() && avail == capacity_)) {
            // The last line of the input, or a line longer than the whole buffer.
            Piece piece(pos_, avail);
            lineDone = exhausted_;
            pos_ = end_;
            return piece;
        }
        Fill();
        if (!Ready()) return {};
    }
}

template <CodeUnit U>
void BasicTextReader<U>::ReadLine(std::basic_string<U>& line) {
    line.clear();
    bool done = false;
    while (!done) line.append(ReadLinePiece(done));
}

template <CodeUnit U>
bool BasicTextReader<U>::ReadLine(std::basic_string<U>& line, std::size_t limit) {
    line.clear();
    bool fits = true;
    bool done = false;
    while (!done) {
        Piece piece = ReadLinePiece(done);
        if (piece.size() > limit - line.size()) {
            piece = piece.substr(0, limit - line.size());
            fits = false;
        }
        line.append(piece);
    }
    return fits;
}

template <CodeUnit U>
bool BasicTextReader<U>::Eof() {
    if (!Ready()) return true;
    if (pos_ < end_) return false;
    Fill();
    return pos_ == end_;
}

template <CodeUnit U>
bool BasicTextReader<U>::OnlyEndPaddingFollows() {
    if (!endMarkSeen_ || dataAfterEnd_) return !dataAfterEnd_;
    if (!Ready()) return true;
    // Past the text: the rest of the file, a buffer at a time, must be units 26 alone.
    pos_ = end_ = buffer_.get();
    partial_ = 0;
    char* bytes = reinterpret_cast<char*>(buffer_.get());
    std::size_t carried = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file_.get(), bytes + carried, static_cast<DWORD>(capacity_ * sizeof(U) - carried), &got,
                      nullptr)) {
            Fail(LastErrorOr(ERROR_READ_FAULT));
            return true;
        }
        if (got == 0) return carried == 0;
        filePos_ += got;
        if (onFill_) onFill_(filePos_);
        const std::size_t total = carried + got;
        const U* units = buffer_.get();
        for (std::size_t i = 0; i < total / sizeof(U); ++i)
            if (units[i] != endOfText_) return false;
        carried = total % sizeof(U);
        std::memmove(bytes, bytes + total - carried, carried);
    }
}

template <CodeUnit U>
void BasicTextReader<U>::Seek(Position position) {
    if (!Ready()) return;
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position.offset);
    if (!SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN)) return Fail(LastErrorOr(ERROR_SEEK));
    filePos_ = endOffset_ = position.offset;
    pos_ = end_ = buffer_.get();
    partial_ = 0;
    exhausted_ = false;
    skipLF_ = position.skipLF;
}

template class BasicTextReader<char>;
template class BasicTextReader<char16_t>;
template class BasicTextReader<char32_t>;

// ---- TextWriter -------------------------------------------------------------------

namespace {

// Writes all of it, or returns the code of the failure.
DWORD WriteAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD put = 0;
        if (!WriteFile(file, data, chunk, &put, nullptr)) return LastErrorOr(ERROR_WRITE_FAULT);
        // A short write that makes no progress is a full disk.
        if (put == 0) return ERROR_DISK_FULL;
        data += put;
        size -= put;
    }
    return 0;
}

}  // namespace

// The writing thread and the buffers it takes turns with: the one being filled is the
// writer's buffer_, the others wait to be written or to be filled again.
class TextWriter::Background {
public:
    Background(HANDLE file, std::size_t bufferBytes) : file_(file) {
        // Room for every buffer, so that handing one back never allocates.
        free_.reserve(kSpare + 1);
        for (int i = 0; i < kSpare; ++i) free_.emplace_back(new char[bufferBytes]);
        thread_ = std::thread([this] { Run(); });
        flusher_ = std::thread([this] { Flush(); });
    }
    ~Background() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
            queue_.clear();  // abandoned: what waits is not written
        }
        changed_.notify_all();
        thread_.join();
        flusher_.join();
    }
    // Takes a full buffer to write; gives back one to fill (waiting for it if need be).
    std::unique_ptr<char[]> Swap(std::unique_ptr<char[]> full, std::size_t used) {
        std::unique_lock lock(mutex_);
        if (used > 0 && error_ == 0) queue_.push_back({std::move(full), used});
        else free_.push_back(std::move(full));
        changed_.notify_all();
        changed_.wait(lock, [this] { return !free_.empty(); });
        std::unique_ptr<char[]> next = std::move(free_.back());
        free_.pop_back();
        return next;
    }
    // Waits until everything handed over has been written; the first failure's code.
    DWORD Drain() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
        return error_;
    }
    DWORD Error() {
        const std::lock_guard lock(mutex_);
        return error_;
    }

private:
    struct Full {
        std::unique_ptr<char[]> data;
        std::size_t used;
    };
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // No further ahead of the disk than a few flushes: each flush then takes a
            // moment, and a stop waits for no more than one of them.
            changed_.wait(lock, [this] { return stop_ || (!queue_.empty() && written_ - flushed_ < kMaxUnflushed); });
            if (stop_) return;
            Full full = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            // Read under the lock: the flushing thread sets it.
            const bool failed = error_ != 0;
            lock.unlock();
            const DWORD code = failed ? 0 : WriteAll(file_, full.data.get(), full.used);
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
    void Flush() {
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

    // Buffers besides the one being filled: one being written, the others waiting, so
    // that composing goes on while a write waits for a flush.
    static constexpr int kSpare = 6;
    static constexpr std::uint64_t kFlushEvery = 16u << 20;
    static constexpr std::uint64_t kMaxUnflushed = 3 * kFlushEvery;
    std::uint64_t written_ = 0, flushed_ = 0;
    std::thread flusher_;
    HANDLE file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<char[]>> free_;
    std::deque<Full> queue_;
    bool writing_ = false;
    bool stop_ = false;
    DWORD error_ = 0;
    std::thread thread_;
};

TextWriter::TextWriter(IoChecking checking, std::size_t bufferSize, WriteMode mode)
    : checking_(checking),
      capacity_(std::max<std::size_t>(bufferSize, 16)),
      buffer_(new char[capacity_ + kCopySlack]),
      mode_(mode) {}

TextWriter::~TextWriter() { Abandon(); }

void TextWriter::Fail(unsigned long code) {
    if (checking_ == IoChecking::Checked) throw EInOutError(static_cast<int>(code));
    if (pending_ == 0) pending_ = static_cast<int>(code);
}

int TextWriter::IOResult() { return std::exchange(pending_, 0); }

bool TextWriter::OpenWith(const std::wstring& name, unsigned long disposition) {
    Abandon();
    UniqueFile f(OpenHandle(name, GENERIC_WRITE, disposition));
    if (!f) return false;
    file_ = std::move(f);
    if (mode_ == WriteMode::Background) {
        try {
            background_ = std::make_unique<Background>(file_.get(), capacity_ + kCopySlack);
        } catch (...) {
            // No thread, so no file: one this call made goes again.
            file_.reset();
            if (disposition == CREATE_NEW) DeleteFileW(name.c_str());
            throw;
        }
    }
    return true;
}

void TextWriter::Create(const std::wstring& name) {
    if (pending_ != 0) return;
    if (!OpenWith(name, CREATE_ALWAYS)) Fail(LastErrorOr(ERROR_ACCESS_DENIED));
}

bool TextWriter::CreateNew(const std::wstring& name) {
    if (pending_ != 0) return false;
    if (OpenWith(name, CREATE_NEW)) return true;
    DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) Fail(code);
    return false;
}

void TextWriter::RaiseBackgroundError() {
    if (const DWORD code = background_->Error(); code != 0) Fail(code);
}

void TextWriter::WriteDirect(const char* data, std::size_t size) {
    if (!Ready()) return;
    if (background_) {
        // Through the buffers: the caller's bytes may change once this returns.
        while (size > 0 && Ready()) {
            const std::size_t n = std::min(size, capacity_);
            std::memcpy(buffer_.get(), data, n);
            used_ = n;
            FlushBuffer();
            data += n;
            size -= n;
        }
        return;
    }
    if (const DWORD code = WriteAll(file_.get(), data, size); code != 0) Fail(code);
}

void TextWriter::FlushBuffer() {
    std::size_t n = std::exchange(used_, 0);
    if (!background_) {
        WriteDirect(buffer_.get(), n);
        return;
    }
    if (!Ready()) return;
    buffer_ = background_->Swap(std::move(buffer_), n);
    RaiseBackgroundError();
}

void TextWriter::Commit() {
    if (!Ready()) return;
    FlushBuffer();
    if (background_ && Ready()) {
        if (const DWORD code = background_->Drain(); code != 0) Fail(code);
    }
    if (Ready() && !FlushFileBuffers(file_.get())) Fail(LastErrorOr(ERROR_WRITE_FAULT));
}

void TextWriter::Close() {
    if (!file_) return;
    if (Ready()) {
        try {
            FlushBuffer();
            if (background_)
                if (const DWORD code = background_->Drain(); code != 0) Fail(code);
        } catch (...) {
            Abandon();
            throw;
        }
    }
    background_.reset();
    used_ = 0;
    if (!file_.reset()) Fail(LastErrorOr(ERROR_WRITE_FAULT));
}

void TextWriter::Abandon() {
    used_ = 0;
    // The thread first: it writes to the handle.
    background_.reset();
    file_.reset();
}

}  // namespace plat
