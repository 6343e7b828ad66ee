#include "platform/io/TextFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/io/ByteScan.h"
#include "platform/io/IoError.h"

namespace plat {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kEndOfText = 26;

HANDLE OpenHandle(const std::wstring& name, DWORD access, DWORD disposition) {
    return CreateFileW(name.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_ARCHIVE | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

}  // namespace

// ---- TextReader -------------------------------------------------------------------

TextReader::TextReader(IoChecking checking, std::size_t bufferSize)
    : checking_(checking), capacity_(std::max<std::size_t>(bufferSize, 16)), buffer_(new char[capacity_ + kCopySlack]) {
    pos_ = end_ = buffer_.get();
}

void TextReader::Fail(unsigned long code) {
    pos_ = end_;  // nothing more is read from a file that failed
    if (checking_ == IoChecking::Checked) throw EInOutError(static_cast<int>(code));
    if (pending_ == 0) pending_ = static_cast<int>(code);
}

int TextReader::IOResult() { return std::exchange(pending_, 0); }

void TextReader::Open(const std::wstring& name) {
    if (pending_ != 0) return;
    Close();
    UniqueFile f(OpenHandle(name, GENERIC_READ, OPEN_EXISTING));
    if (!f) return Fail(LastErrorOr(ERROR_FILE_NOT_FOUND));
    file_ = std::move(f);
    pos_ = end_ = buffer_.get();
    filePos_ = 0;
    exhausted_ = false;
    skipLF_ = false;
}

void TextReader::Close() {
    file_.reset();
    pos_ = end_ = buffer_.get();
    exhausted_ = true;
}

void TextReader::Fill() {
    char* base = buffer_.get();
    if (pos_ != base) {
        std::memmove(base, pos_, static_cast<std::size_t>(end_ - pos_));
        end_ = base + (end_ - pos_);
        pos_ = base;
    }
    if (exhausted_ || !Ready()) {
        exhausted_ = true;
        return;
    }
    std::size_t room = capacity_ - static_cast<std::size_t>(end_ - base);
    DWORD got = 0;
    if (!ReadFile(file_.get(), end_, static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30)), &got, nullptr)) {
        exhausted_ = true;
        return Fail(LastErrorOr(ERROR_READ_FAULT));
    }
    if (got == 0) {
        exhausted_ = true;
        return;
    }
    filePos_ += got;
    char* fresh = end_;
    end_ += got;
    if (char* eot = FindByte(fresh, end_, kEndOfText)) {
        end_ = eot;
        exhausted_ = true;
    }
    if (skipLF_ && pos_ < end_) {
        if (*pos_ == kLF) ++pos_;
        skipLF_ = false;
    }
}

std::string_view TextReader::ReadLinePieceSlow(bool& lineDone) {
    lineDone = true;
    if (!Ready()) return {};
    std::size_t scanned = 0;
    for (;;) {
        std::size_t avail = static_cast<std::size_t>(end_ - pos_);
        if (char* cr = FindByte(pos_ + scanned, end_, kCR)) {
            std::string_view line(pos_, static_cast<std::size_t>(cr - pos_));
            pos_ = cr + 1;
            if (pos_ < end_) {
                if (*pos_ == kLF) ++pos_;
            } else {
                skipLF_ = true;
            }
            return line;
        }
        scanned = avail;
        if (exhausted_ || (pos_ == buffer_.get() && avail == capacity_)) {
            // The last line of the input, or a line longer than the whole buffer.
            std::string_view piece(pos_, avail);
            lineDone = exhausted_;
            pos_ = end_;
            return piece;
        }
        Fill();
        if (!Ready()) return {};
    }
}

void TextReader::ReadLine(std::string& line) {
    line.clear();
    bool done = false;
    while (!done) {
        std::string_view piece = ReadLinePiece(done);
        line.append(piece);
    }
}

bool TextReader::ReadLine(std::string& line, std::size_t limit) {
    line.clear();
    bool fits = true;
    bool done = false;
    while (!done) {
        std::string_view piece = ReadLinePiece(done);
        if (piece.size() > limit - line.size()) {
            piece = piece.substr(0, limit - line.size());
            fits = false;
        }
        line.append(piece);
    }
    return fits;
}

bool TextReader::Eof() {
    if (!Ready()) return true;
    if (pos_ < end_) return false;
    Fill();
    return pos_ == end_;
}

void TextReader::Seek(Position position) {
    if (!Ready()) return;
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position.offset);
    if (!SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN)) return Fail(LastErrorOr(ERROR_SEEK));
    filePos_ = position.offset;
    pos_ = end_ = buffer_.get();
    exhausted_ = false;
    skipLF_ = position.skipLF;
}

// ---- TextWriter -------------------------------------------------------------------

TextWriter::TextWriter(IoChecking checking, std::size_t bufferSize)
    : checking_(checking),
      capacity_(std::max<std::size_t>(bufferSize, 16)),
      buffer_(new char[capacity_ + kCopySlack]) {}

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

void TextWriter::WriteDirect(const char* data, std::size_t size) {
    while (size > 0 && Ready()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD put = 0;
        if (!WriteFile(file_.get(), data, chunk, &put, nullptr)) return Fail(LastErrorOr(ERROR_WRITE_FAULT));
        // A short write that makes no progress is a full disk.
        if (put == 0) return Fail(ERROR_DISK_FULL);
        data += put;
        size -= put;
    }
}

void TextWriter::FlushBuffer() {
    std::size_t n = std::exchange(used_, 0);
    WriteDirect(buffer_.get(), n);
}

void TextWriter::Commit() {
    if (!Ready()) return;
    FlushBuffer();
    if (Ready() && !FlushFileBuffers(file_.get())) Fail(LastErrorOr(ERROR_WRITE_FAULT));
}

void TextWriter::Close() {
    if (!file_) return;
    if (Ready()) {
        try {
            FlushBuffer();
        } catch (...) {
            Abandon();
            throw;
        }
    }
    used_ = 0;
    if (!file_.reset()) Fail(LastErrorOr(ERROR_WRITE_FAULT));
}

void TextWriter::Abandon() {
    used_ = 0;
    file_.reset();
}

}  // namespace plat
