/*
 * Collects bytes in one buffer and passes it on when full, either straight to the file or, while
 * background_ exists, by swapping it for an empty one from the writing thread. OpenWith or Attach
 * starts a file, and Close must end it, because the destructor drops whatever is still buffered.
 * In the background modes an error may surface on a later call than the one that supplied the
 * bytes.
 */
#include "platform/io/TextWriter.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/io/ByteScan.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/WriteBehind.h"

namespace plat {

TextWriter::TextWriter(std::size_t bufferSize, WriteMode mode)
    : capacity_(std::max<std::size_t>(bufferSize, 16)), buffer_(new char[capacity_ + kCopySlack]), mode_(mode) {}

TextWriter::~TextWriter() { Abandon(); }

void TextWriter::Fail(unsigned long code) {
    if (!name_.empty()) throw EInOutError(static_cast<int>(code), name_);
    throw EInOutError(static_cast<int>(code));
}

bool TextWriter::OpenWith(const std::wstring& name, unsigned long disposition) {
    Abandon();
    name_.clear();
    UniqueFile f = OpenTextHandle(name, GENERIC_WRITE, disposition);
    if (!f) return false;
    file_ = std::move(f);
    try {
        StartBehind();
    } catch (...) {
        // No thread, so no file: one this call made goes again.
        file_.reset();
        // Only CREATE_NEW proves that the file was not there before. The handle is closed first,
        // since it does not share deletion.
        if (disposition == CREATE_NEW) DeleteFileQuiet(name);
        throw;
    }
    return true;
}

void TextWriter::StartBehind() {
    if (mode_ != WriteMode::Direct)
        background_ =
            std::make_unique<WriteBehind>(file_.get(), capacity_ + kCopySlack, mode_ == WriteMode::Background);
}

void TextWriter::Attach(UniqueFile file, std::wstring name) {
    Abandon();
    file_ = std::move(file);
    name_ = std::move(name);
    StartBehind();
}

bool TextWriter::CreateNew(const std::wstring& name) {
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
            // The buffer must be empty on entry, as Write leaves it by flushing first. With a
            // capacity of 16, 40 bytes go as 16, 16 and 8.
            const std::size_t n = std::min(size, capacity_);
            std::memcpy(buffer_.get(), data, n);
            used_ = n;
            FlushBuffer();
            data += n;
            size -= n;
        }
        return;
    }
    if (const DWORD code = WriteAllTo(file_.get(), data, size); code != 0) Fail(code);
}

void TextWriter::FlushBuffer() {
    // Zeroed before anything can throw, so a failed block is not sent again by a later flush.
    std::size_t n = std::exchange(used_, 0);
    if (!background_) {
        WriteDirect(buffer_.get(), n);
        return;
    }
    if (!Ready()) return;
    // A different block comes back, so a pointer from an earlier Reserve no longer points into
    // buffer_.
    buffer_ = background_->Swap(std::move(buffer_), n);
    RaiseBackgroundError();
}

void TextWriter::Commit() {
    if (!Ready()) return;
    FlushBuffer();
    if (background_ && Ready()) {
        // FlushFileBuffers covers only what WriteFile has already been given, so the queue must
        // empty first.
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
            // Leaves no open file behind, so another Close returns at once.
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
