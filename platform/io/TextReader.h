#pragma once
// Reading text files of lines, buffered in large blocks, by the reading rules of
// LineRule.h: a line ends at CR LF or at a lone CR; a lone LF is an ordinary unit of the
// line; the end-of-text unit 26 (Ctrl+Z) ends the input wherever it stands; a last line
// without a line end is still a line; an empty input reads as one empty line. A reader
// reads code units: bytes (char), or 16-bit or 32-bit units (char16_t, char32_t) of
// either byte order, whose CR, LF and 26 are the units of those values. No unit is ever
// converted.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/io/ByteScan.h"
#include "platform/io/LineRule.h"
#include "platform/io/TextFormat.h"
#include "platform/io/UniqueHandle.h"

namespace plat {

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
            const LineBreak<U> line = FindLineBreak<U>(pos_, end_, units_);
            if (line.atCr && line.lineEnd + 1 < end_) {
                const Piece piece(pos_, static_cast<std::size_t>(line.lineEnd - pos_));
                pos_ = const_cast<U*>(line.next);
                lineDone = true;
                return piece;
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
    LineUnits<U> units_;
    std::uint64_t filePos_ = 0;    // file offset just after the bytes read
    std::uint64_t endOffset_ = 0;  // file offset of the unit at end_
    std::size_t partial_ = 0;      // bytes of an incomplete unit at end_, read but not yet whole
    bool exhausted_ = false;       // nothing more will come: end of file or a unit 26 seen
    bool skipLF_ = false;          // a CR ended the last buffer; an LF at the next start belongs to it
    bool endMarkSeen_ = false;     // the text ended at a unit 26
    bool dataAfterEnd_ = false;    // ... and something other than 26 came after it
    int pending_ = 0;
    std::function<void(std::uint64_t)> onFill_;
};

using TextReader = BasicTextReader<char>;

}  // namespace plat
