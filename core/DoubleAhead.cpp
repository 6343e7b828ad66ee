#include "core/DoubleAhead.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "core/CopyRule.h"
#include "core/DoubleFile.h"
#include "platform/io/ByteScan.h"
#include "platform/io/IoError.h"
#include "platform/io/FileUtil.h"
#include "platform/io/LineRule.h"
#include "platform/io/SlimSync.h"
#include "platform/io/TextWriter.h"

namespace vrnl {

namespace {

// A piece's doubled text, grown as its lines need and kept from piece to piece; with
// kCopySlack spare bytes after whatever room it gives.
class Doubled {
public:
    char* Room(std::size_t n) {
        if (n > capacity_ - size_) Grow(n);
        return data_.get() + size_;
    }
    void Advance(std::size_t n) { size_ += n; }
    void Clear() { size_ = 0; }
    std::string_view Bytes() const { return {data_.get(), size_}; }

private:
    void Grow(std::size_t n) {
        const std::size_t capacity = std::max(size_ + n, capacity_ + capacity_ / 2);
        std::unique_ptr<char[]> data(new char[capacity + plat::kCopySlack]);
        if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

struct Piece {
    enum class State { Free, Reading, Read, Doubling, Done };
    State state = State::Free;
    std::unique_ptr<char[]> text;  // whole lines, in units; kCopySlack spare bytes after it
    std::size_t units = 0;
    std::uint64_t start = 0, end = 0;  // where it lies in the file
    bool first = false;                // the text's first piece: its first line is there even when empty
    bool last = false;                 // the text ends in it
    bool dataAfterEnd = false;         // ... at a Ctrl+Z that other data follows
    bool longLine = false;             // it holds nothing: a line longer than a piece starts at `start`
    std::exception_ptr error;          // the reading's or the doubling's failure, in its place
    Doubled doubled;
};

// The pieces of one text, read, cut and doubled ahead of the writer, a few at a time.
// What fails on a thread waits in its piece and is raised to the writer in order; the
// threads end when the writer is done with them, whichever way it is.
template <plat::CodeUnit U>
class PiecesAhead {
public:
    // Reads `file` (not owned) from `start`, a line's start past the mark, on.
    PiecesAhead(HANDLE file, std::uint64_t start, const TextKind& kind, const TOptions& options,
                const TextPieces& pieces, const FileControl& control)
        : file_(file),
          start_(start),
          bytes_(std::max(pieces.bytes, 2 * sizeof(U))),
          units_(kind.order),
          rule_(CopyRule<U>::Of(options, kind.order)),
          lineEnd_{plat::UnitIn<U>(kind.order, '\r'), plat::UnitIn<U>(kind.order, '\n')},
          control_(control),
          pieces_(std::max(pieces.composers, 1u) + 3) {
        try {
            threads_.emplace_back([this] { Read(); });
            for (unsigned i = 0; i < std::max(pieces.composers, 1u); ++i) threads_.emplace_back([this] { Double(); });
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~PiecesAhead() { Stop(); }
    PiecesAhead(const PiecesAhead&) = delete;
    PiecesAhead& operator=(const PiecesAhead&) = delete;

    // The next piece of the text, once doubled; what failed in its place raised.
    const Piece& Next() {
        std::unique_lock<plat::SlimLock> lock(mutex_);
        doneAtFront_.wait(lock, [this] { return !order_.empty() && order_.front()->state == Piece::State::Done; });
        const Piece& piece = *order_.front();
        if (piece.error) std::rethrow_exception(piece.error);
        return piece;
    }
    // The piece Next gave has been written: its room goes to a piece further on.
    void Written() {
        {
            const std::lock_guard<plat::SlimLock> lock(mutex_);
            order_.front()->state = Piece::State::Free;
            order_.pop_front();
        }
        freed_.notify_one();
    }

private:
    void Stop() {
        {
            const std::lock_guard<plat::SlimLock> lock(mutex_);
            stop_ = true;
        }
        freed_.notify_all();
        read_.notify_all();
        doneAtFront_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    // A free piece for the reader, or none once stopped.
    Piece* Acquire() {
        std::unique_lock<plat::SlimLock> lock(mutex_);
        Piece* free = nullptr;
        freed_.wait(lock, [&] {
            for (Piece& p : pieces_)
                if (p.state == Piece::State::Free) free = &p;
            return stop_ || free;
        });
        if (stop_) return nullptr;
        free->state = Piece::State::Reading;
        order_.push_back(free);
        return free;
    }
    // A piece the reader is done with: to be doubled, or done already (it failed, or holds
    // no text).
    void Hand(Piece& piece, Piece::State state) {
        bool atFront = false;
        {
            const std::lock_guard<plat::SlimLock> lock(mutex_);
            piece.state = state;
            atFront = order_.front() == &piece;
        }
        if (state == Piece::State::Read)
            read_.notify_one();
        else if (atFront)
            doneAtFront_.notify_one();
    }

    // The reader's thread: the text in blocks of a piece, each cut after the last line end
    // it holds whole; what follows the cut goes before the next block.
    void Read() noexcept {
        std::unique_ptr<char[]> carry;
        std::size_t carried = 0;
        std::uint64_t offset = start_;  // of the first byte carried
        bool first = true;
        for (;;) {
            Piece* piece = Acquire();
            if (!piece) return;
            try {
                ThrowIfStopped(control_);
                if (!carry) {
                    carry.reset(new char[bytes_]);
                    LARGE_INTEGER to;
                    to.QuadPart = static_cast<LONGLONG>(start_);
                    if (!SetFilePointerEx(file_, to, nullptr, FILE_BEGIN)) plat::RaiseLastIoError(ERROR_SEEK);
                }
                if (!piece->text) piece->text.reset(new char[bytes_ + plat::kCopySlack]);
                char* bytes = piece->text.get();
                std::memcpy(bytes, carry.get(), carried);
                std::size_t n = carried;
                const bool ended = Fill(bytes, n);
                const U* begin = reinterpret_cast<const U*>(bytes);
                const U* end = begin + n / sizeof(U);
                // What was carried holds no unit 26: it would have ended the text.
                const U* textEnd = plat::TextEnd<U>(begin + carried / sizeof(U), end, units_);
                piece->first = first;
                piece->start = offset;
                piece->last = piece->longLine = piece->dataAfterEnd = false;
                if (textEnd != end) {
                    piece->last = true;
                    piece->units = static_cast<std::size_t>(textEnd - begin);
                    piece->dataAfterEnd =
                        !plat::OnlyEndOfText<U>(textEnd + 1, end, units_) ||
                        !RestIsEndOfText(bytes + (end - begin) * sizeof(U), n % sizeof(U), carry.get());
                } else if (ended) {
                    // The bytes of a last unit that never became whole are no text.
                    piece->last = true;
                    piece->units = static_cast<std::size_t>(end - begin);
                } else if (const U* cut = LastLineEnd(begin, end)) {
                    piece->units = static_cast<std::size_t>(cut - begin);
                    carried = n - piece->units * sizeof(U);
                    std::memcpy(carry.get(), bytes + piece->units * sizeof(U), carried);
                } else {
                    piece->units = 0;
                    piece->longLine = true;
                }
                offset += piece->units * sizeof(U);
                piece->end = offset;
                first = false;
            } catch (...) {
                piece->error = std::current_exception();
                Hand(*piece, Piece::State::Done);
                return;
            }
            const bool more = !piece->last && !piece->longLine;
            Hand(*piece, piece->longLine ? Piece::State::Done : Piece::State::Read);
            if (!more) return;
        }
    }

    // Reads on after the `n` bytes at `bytes` until a piece's worth is there; whether the
    // file ended first.
    bool Fill(char* bytes, std::size_t& n) const {
        while (n < bytes_) {
            DWORD got = 0;
            const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes_ - n, 1u << 30));
            if (!ReadFile(file_, bytes + n, want, &got, nullptr)) plat::RaiseLastIoError(ERROR_READ_FAULT);
            if (got == 0) return true;
            n += got;
        }
        return false;
    }

    // Whether the rest of the file, after the `count` bytes at `left` that were read past
    // the last whole unit, is units 26 alone: all that may follow a text's end. Reads
    // through `scratch`, a piece's worth.
    bool RestIsEndOfText(const char* left, std::size_t count, char* scratch) const {
        std::memmove(scratch, left, count);
        std::size_t n = count;
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file_, scratch + n, static_cast<DWORD>(bytes_ - n), &got, nullptr))
                plat::RaiseLastIoError(ERROR_READ_FAULT);
            if (got == 0) return n == 0;
            n += got;
            const std::size_t whole = n / sizeof(U) * sizeof(U);
            const U* units = reinterpret_cast<const U*>(scratch);
            if (!plat::OnlyEndOfText<U>(units, units + whole / sizeof(U), units_)) return false;
            std::memmove(scratch, scratch + whole, n - whole);
            n -= whole;
        }
    }

    // Just after the last line of [begin, end) known to be whole: a CR that is the last
    // unit may have its LF in the next block, so the line before it is the last one
    // known. None where no line ends before the last unit.
    const U* LastLineEnd(const U* begin, const U* end) const {
        for (const U* p = end - 1; p > begin;) {
            --p;
            if (*p == units_.cr) return p[1] == units_.lf ? p + 2 : p + 1;
        }
        return nullptr;
    }

    // A doubling thread: the first piece read and not yet taken, one at a time.
    void Double() noexcept {
        std::unique_lock<plat::SlimLock> lock(mutex_);
        for (;;) {
            Piece* piece = nullptr;
            read_.wait(lock, [&] {
                for (Piece* p : order_)
                    if (p->state == Piece::State::Read) {
                        piece = p;
                        break;
                    }
                return stop_ || piece;
            });
            if (stop_) return;
            piece->state = Piece::State::Doubling;
            lock.unlock();
            try {
                DoubleLines(*piece);
            } catch (...) {
                piece->error = std::current_exception();
            }
            lock.lock();
            piece->state = Piece::State::Done;
            // Only the piece the writer waits for wakes it: each wake costs a call into
            // the system, many of them per piece when every thread woke at each change.
            if (order_.front() == piece) {
                lock.unlock();
                doneAtFront_.notify_one();
                lock.lock();
            }
        }
    }

    // The lines of a piece doubled, as DoubleText doubles them.
    void DoubleLines(Piece& piece) const {
        Doubled& out = piece.doubled;
        out.Clear();
        const U* p = reinterpret_cast<const U*>(piece.text.get());
        const U* end = p + piece.units;
        // An empty text is one empty line.
        bool lineDue = piece.first;
        while (p < end || lineDue) {
            lineDue = false;
            const plat::LineBreak<U> line = plat::FindLineBreak<U>(p, end, units_);
            const auto length = static_cast<std::size_t>(line.lineEnd - p);
            const std::size_t n = length * sizeof(U);
            const bool copy = rule_.WantsCopy(std::basic_string_view<U>(p, length));
            char* to = out.Room(DoubledLineBytes<U>(n));
            out.Advance(WriteDoubledLine<U>(to, reinterpret_cast<const char*>(p), n, copy, rule_.hash, lineEnd_));
            p = line.next;
        }
    }

    const HANDLE file_;
    const std::uint64_t start_;
    const std::size_t bytes_;
    const plat::LineUnits<U> units_;
    const CopyRule<U> rule_;
    const U lineEnd_[2];
    const FileControl& control_;

    plat::SlimLock mutex_;             // guards the pieces' states, the order and the stop
    plat::SlimCondition freed_;        // a piece is free: for the reader
    plat::SlimCondition read_;         // a piece is read: for the doubling threads
    plat::SlimCondition doneAtFront_;  // the piece to write next is done: for the writer
    std::vector<Piece> pieces_;
    std::deque<Piece*> order_;  // taken by the reader, not yet written: in the text's order
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

template <plat::CodeUnit U>
void DoubleInPieces(const std::wstring& name, plat::UniqueFile file, const TextKind& kind, const TOptions& options,
                    plat::UniqueFile output, const std::wstring& outputName, const TextPieces& pieces,
                    const FileControl& control) {
    std::uint64_t longLineAt = 0;
    bool longLine = false;
    {
        plat::TextWriter out(plat::kTextBufferSize, plat::WriteMode::Direct);
        PiecesAhead<U> ahead(file.get(), kind.mark.size(), kind, options, pieces, control);
        out.Attach(plat::SecondHandle(output), outputName);
        out.Write(kind.mark);
        for (;;) {
            const Piece& piece = ahead.Next();
            if (piece.longLine) {
                longLine = true;
                longLineAt = piece.start;
                break;
            }
            out.Write(piece.doubled.Bytes());
            if (control.progress) control.progress(piece.end);
            if (piece.last) {
                if (piece.dataAfterEnd) RefuseFile(name, kDataAfterTheEnd);
                break;
            }
            ahead.Written();
        }
        out.Close();
    }
    if (!longLine) return;
    // The pieces are gone; the rest is read, the long line twice, through the buffers of
    // a file's doubling, and written as it is made.
    plat::TextWriter rest(plat::kTextBufferSize, plat::WriteMode::Stream);
    rest.Attach(std::move(output), outputName);
    DoubleTextFrom(name, std::move(file), kind, longLineAt, options, rest, plat::kTextBufferSize, control);
    rest.Close();
}

}  // namespace

void DoubleAhead(const std::wstring& name, plat::UniqueFile file, const FileHead& head, const TOptions& options,
                 plat::UniqueFile output, const std::wstring& outputName, const TextPieces& pieces,
                 const FileControl& control) {
    if (pieces.bytes == 0) {
        plat::TextWriter out(plat::kTextBufferSize, plat::WriteMode::Stream);
        out.Attach(std::move(output), outputName);
        DoubleText(name, std::move(file), head, options, out, plat::kTextBufferSize, control);
        out.Close();
        return;
    }
    const TextKind& kind = *head.kind;
    switch (kind.unit) {
        case 2:
            DoubleInPieces<char16_t>(name, std::move(file), kind, options, std::move(output), outputName, pieces,
                                     control);
            break;
        case 4:
            DoubleInPieces<char32_t>(name, std::move(file), kind, options, std::move(output), outputName, pieces,
                                     control);
            break;
        default:
            DoubleInPieces<char>(name, std::move(file), kind, options, std::move(output), outputName, pieces, control);
            break;
    }
}

}  // namespace vrnl
