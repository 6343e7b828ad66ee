/*
 * Hands out lines from one buffer whose unread part lies between pos_ and end_. When no line end
 * is found there, ReadLinePieceSlow calls Fill, which moves the rest to the front and reads
 * another block behind it; ReadLine joins the pieces. A unit 26 cuts end_ short and sets
 * exhausted_, which stops further filling until Seek or Attach. The reader's failures go through
 * Fail, while OpenForReading raises directly.
 */
#include "platform/io/TextReader.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/io/ByteScan.h"
#include "platform/io/IoError.h"

namespace plat {

UniqueFile OpenForReading(const std::wstring& name) {
    UniqueFile f = OpenTextHandle(name, GENERIC_READ, OPEN_EXISTING);
    if (!f) RaiseLastIoErrorOn(name, ERROR_FILE_NOT_FOUND);
    return f;
}

// At least 16 units: with 0 the buffer would count as full at once, and ReadLine would loop on
// empty pieces.
template <CodeUnit U>
BasicTextReader<U>::BasicTextReader(IoChecking checking, std::size_t bufferSize, ByteOrder order)
    : checking_(checking),
      capacity_(std::max<std::size_t>(bufferSize, 16)),
      // The slack after the units, and room for the bytes of one unit not yet whole.
      buffer_(new U[capacity_ + (kCopySlack + sizeof(U) - 1) / sizeof(U) + 1]),
      units_(order) {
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
    UniqueFile f = OpenTextHandle(name, GENERIC_READ, OPEN_EXISTING);
    if (!f) return Fail(LastErrorOr(ERROR_FILE_NOT_FOUND));
    Attach(std::move(f), 0);
}

template <CodeUnit U>
void BasicTextReader<U>::Attach(UniqueFile file, std::uint64_t offset) {
    Close();
    file_ = std::move(file);
    exhausted_ = false;
    // Seek leaves these two alone, so a new file must clear what the last one set.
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
    // Above 0, because Fill is called only with a unit free and partial_ is less than one unit; so
    // reading 0 bytes below means the end of the file. With 16 units of 2 bytes, 3 kept and 1 odd
    // byte, room is 25.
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
    // Only the new units are searched; those before them held no 26. An odd byte behind the mark
    // counts as data, so partial_ is tested before it is cleared.
    if (U* eot = const_cast<U*>(TextEnd<U>(fresh, end_, units_)); eot != end_) {
        endMarkSeen_ = true;
        dataAfterEnd_ = dataAfterEnd_ || !OnlyEndOfText<U>(eot + 1, end_, units_) || partial_ != 0;
        endOffset_ -= static_cast<std::uint64_t>(end_ - eot) * sizeof(U);
        end_ = eot;
        partial_ = 0;
        exhausted_ = true;
    }
    // The flag waits while no whole unit has come, as when the block gave only part of one.
    if (skipLF_ && pos_ < end_) {
        if (*pos_ == units_.lf) ++pos_;
        skipLF_ = false;
    }
    // Last, once what was read is the reader's: what the hook raises loses nothing.
    if (onFill_) onFill_(filePos_);
}

template <CodeUnit U>
typename BasicTextReader<U>::Piece BasicTextReader<U>::ReadLinePieceSlow(bool& lineDone) {
    // Set first, so that the empty returns on failure also end ReadLine's loop.
    lineDone = true;
    if (!Ready()) return {};
    std::size_t scanned = 0;
    for (;;) {
        std::size_t avail = static_cast<std::size_t>(end_ - pos_);
        if (const LineBreak<U> line = FindLineBreak<U>(pos_ + scanned, end_, units_); line.atCr) {
            const Piece piece(pos_, static_cast<std::size_t>(line.lineEnd - pos_));
            // A CR at the end of what is buffered: an LF first in the next block is its.
            skipLF_ = line.lineEnd + 1 == end_;
            pos_ = const_cast<U*>(line.next);
            return piece;
        }
        // An offset from pos_, so it stays right when Fill moves the text, and units already
        // searched are not searched again.
        scanned = avail;
        if (exhausted_ || (pos_ == buffer_.get() && avail == capacity_)) {
            // The last line of the input, or a line longer than the whole buffer.
            Piece piece(pos_, avail);
            // A full buffer without a CR gives false and the next call goes on: with 16 units, a
            // line of 40 at the buffer's front comes as 16, 16 and 8 if the reads fill it.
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
        // The line never exceeds limit, so the subtraction cannot wrap. With limit 10, 8 units
        // held and a piece of 5, 2 are kept; later pieces are still read, so the next call starts
        // at the next line.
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
        // Bytes of an unfinished unit count as data too.
        if (got == 0) return carried == 0;
        filePos_ += got;
        if (onFill_) onFill_(filePos_);
        const std::size_t total = carried + got;
        const U* units = buffer_.get();
        if (!OnlyEndOfText<U>(units, units + total / sizeof(U), units_)) return false;
        // With 4-byte units, a total of 10 bytes leaves 2, moved to the front for the next read to
        // complete.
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

// The member definitions are in this source file, so only these three unit types link elsewhere.
template class BasicTextReader<char>;
template class BasicTextReader<char16_t>;
template class BasicTextReader<char32_t>;

}  // namespace plat
