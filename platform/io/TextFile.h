#pragma once
// Text files of lines, buffered in large blocks.
//
// Reading: a line ends at CR LF or at a lone CR; a lone LF is an ordinary unit of the
// line; the end-of-text unit 26 (Ctrl+Z) ends the input wherever it stands; a last
// line without a line end is still a line; an empty input reads as one empty line.
// Writing: every line gets CR LF. No byte is ever converted.
//
// A reader reads code units: bytes (char), or 16-bit or 32-bit units (char16_t,
// char32_t) of either byte order, whose CR, LF and 26 are the units of those values.
//
// Files are opened so that other programs may read them, but not write or delete
// them, while they are open.
//
// Checked files raise EInOutError with the system's code. Unchecked files record the
// code instead: IOResult() returns and clears it, and while one is pending every
// operation does nothing (a read gives an empty line).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/io/ByteScan.h"
#include "platform/io/UniqueHandle.h"

namespace plat {

enum class IoChecking { Checked, Unchecked };
enum class ByteOrder { Little, Big };

inline constexpr std::size_t kTextBufferSize = 256 * 1024;

// A unit of `value` as it lies in memory in a file of byte order `order` (this
// program runs on little-endian processors only).
template <CodeUnit U>
constexpr U UnitIn(ByteOrder order, std::uint32_t value) {
    if (order == ByteOrder::Little || sizeof(U) == 1) return static_cast<U>(value);
    if constexpr (sizeof(U) == 2) return static_cast<U>(((value & 0xFF) << 8) | ((value >> 8) & 0xFF));
    return static_cast<U>(((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) |
                          ((value >> 24) & 0xFF));
}

// Opens a file for reading as the readers do; raises EInOutError when it cannot.
UniqueFile OpenForReading(const std::wstring& name);

template <CodeUnit U>
class BasicTextReader {
public:
    using Piece = std::basic_string_view<U>;

    // `bufferSize` in units.
    explicit BasicTextReader(IoChecking checking = IoChecking::Checked, std::size_t bufferSize = kTextBufferSize,
                             ByteOrder order = ByteOrder::Little);

    void Open(const std::wstring& name);
    // Reads an open file from byte `offset` on (past a byte order mark, say).
    void Attach(UniqueFile file, std::uint64_t offset);
    void Close();

    // Reads the next line without its line end; past the end, an empty line.
    void ReadLine(std::basic_string<U>& line);
    // The same in bounded memory: a line longer than `limit` units is read past whole,
    // `line` keeps its first `limit` units, and the result is false.
    bool ReadLine(std::basic_string<U>& line, std::size_t limit);

    // For lines of any length in bounded memory: the next piece of the current line,
    // valid until the next call, with kCopySlack readable bytes after it. `lineDone`
    // tells whether the line (and its line end) has now been read whole; a line longer
    // than the buffer comes in several pieces.
    Piece ReadLinePiece(bool& lineDone) {
        // The common case inline: a whole line, its CR and the unit after it buffered.
        if (pos_ < end_) {
            if (U* cr = FindUnit<U>(pos_, end_ - 1, cr_)) {
                Piece line(pos_, static_cast<std::size_t>(cr - pos_));
                pos_ = cr[1] == lf_ ? cr + 2 : cr + 1;
                lineDone = true;
                return line;
            }
        }
        return ReadLinePieceSlow(lineDone);
    }

    // At the end when no unit is left or the next unit is 26.
    bool Eof();

    // Once the text has been read to its end: false when the text ended at a unit 26
    // that something other than more units 26 follows (data the reading rules leave
    // unread). Reads the rest of the file to tell.
    bool OnlyEndPaddingFollows();

    // Bytes of the file read so far, for showing progress.
    std::uint64_t BytesRead() const { return filePos_; }
    // Called after each block read from the file, with the offset reached; what it
    // raises leaves the reading (a run that was asked to stop).
    void OnFill(std::function<void(std::uint64_t offset)> hook) { onFill_ = std::move(hook); }

    // Where the next line starts, for reading it again with Seek.
    struct Position {
        std::uint64_t offset;  // in bytes
        bool skipLF;           // the unit at offset is the LF of a CR LF already read, if it is an LF
    };
    Position Tell() const { return {endOffset_ - static_cast<std::uint64_t>(end_ - pos_) * sizeof(U), skipLF_}; }
    void Seek(Position position);

    int IOResult();

private:
    bool Ready() const { return pending_ == 0 && file_; }
    void Fail(unsigned long code);
    void Fill();
    Piece ReadLinePieceSlow(bool& lineDone);

    IoChecking checking_;
    std::size_t capacity_;
    std::unique_ptr<U[]> buffer_;
    UniqueFile file_;
    U* pos_ = nullptr;
    U* end_ = nullptr;
    U cr_, lf_, endOfText_;
    std::uint64_t filePos_ = 0;    // file offset just after the bytes read
    std::uint64_t endOffset_ = 0;  // file offset of the unit at end_
    std::size_t partial_ = 0;    // bytes of an incomplete unit at end_, read but not yet whole
    bool exhausted_ = false;     // nothing more will come: end of file or a unit 26 seen
    bool skipLF_ = false;        // a CR ended the last buffer; an LF at the next start belongs to it
    bool endMarkSeen_ = false;   // the text ended at a unit 26
    bool dataAfterEnd_ = false;  // ... and something other than 26 came after it
    int pending_ = 0;
    std::function<void(std::uint64_t)> onFill_;
};

using TextReader = BasicTextReader<char>;

// How a writer hands its full buffers to the system: itself, or through a thread of
// its own that writes one buffer while the next is being filled (the transform then
// costs little more than the writing). A failure on that thread is raised by the
// next call that hands over a buffer, by Commit or by Close.
enum class WriteMode { Direct, Background };

class TextWriter {
public:
    explicit TextWriter(IoChecking checking = IoChecking::Checked, std::size_t bufferSize = kTextBufferSize,
                        WriteMode mode = WriteMode::Direct);
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Creates the file, or truncates it when it exists.
    void Create(const std::wstring& name);
    // Creates the file only when no file of that name exists. Returns false, raising
    // nothing, when one does (code 80 or 183); other failures are reported as usual.
    bool CreateNew(const std::wstring& name);

    void Write(std::string_view bytes);
    void WriteLine(std::string_view line) {
        Write(line);
        Write("\r\n");
    }
    // Room for `n` bytes (at most Capacity()) straight in the buffer, with kCopySlack
    // spare bytes after them; Advance(n) then takes them as written.
    char* Reserve(std::size_t n) {
        if (n > capacity_ - used_) FlushBuffer();
        return buffer_.get() + used_;
    }
    void Advance(std::size_t n) { used_ += n; }
    std::size_t Capacity() const { return capacity_; }

    // Hands the buffered bytes to the system and waits until they are on the disk.
    void Commit();
    // Writes what is buffered and closes. The handle is closed even when that fails.
    void Close();
    // Closes without writing what is buffered, raising nothing: for failure paths.
    void Abandon();

    int IOResult();

private:
    class Background;
    bool Ready() const { return pending_ == 0 && file_; }
    void Fail(unsigned long code);
    void FlushBuffer();
    void WriteDirect(const char* data, std::size_t size);
    bool OpenWith(const std::wstring& name, unsigned long disposition);
    // The background thread's first failure, raised here; it then writes no more.
    void RaiseBackgroundError();

    IoChecking checking_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    UniqueFile file_;
    int pending_ = 0;
    WriteMode mode_;
    std::unique_ptr<Background> background_;  // while a file is open in that mode
};

// Appends inline: the transform writes many short pieces.
inline void TextWriter::Write(std::string_view bytes) {
    if (bytes.size() <= capacity_ - used_) {
        if (!bytes.empty()) std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return;
    }
    if (!Ready()) return;
    FlushBuffer();
    if (bytes.size() >= capacity_)
        WriteDirect(bytes.data(), bytes.size());
    else
        Write(bytes);
}

}  // namespace plat
