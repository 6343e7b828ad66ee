#pragma once
// Writing text files: lines get CR LF, bytes go out as they are, in large blocks.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/io/TextFormat.h"
#include "platform/io/UniqueHandle.h"

namespace plat {

class WriteBehind;

// How a writer hands its full buffers to the system: itself, or through a thread of
// its own that writes one buffer while the next is being filled (the transform then
// costs little more than the writing), flushing what it has written to the disk as it
// goes; or so, but never flushing (a pipe or a console, which a flush would wait on or
// refuse). A failure on that thread is raised by the next call that hands over a
// buffer, by Commit or by Close.
enum class WriteMode { Direct, Background, Stream };

class TextWriter {
public:
    // Every failure raises EInOutError with the system's code.
    explicit TextWriter(std::size_t bufferSize = kTextBufferSize, WriteMode mode = WriteMode::Direct);
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Creates the file only when no file of that name exists. Returns false, raising
    // nothing, when one does (code 80 or 183); other failures are raised.
    bool CreateNew(const std::wstring& name);
    // Writes to a file that is open already (standard output, say); a failure names it
    // `name` ("«стандартный вывод»").
    void Attach(UniqueFile file, std::wstring name = {});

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

private:
    bool Ready() const { return static_cast<bool>(file_); }
    [[noreturn]] void Fail(unsigned long code);
    void FlushBuffer();
    void WriteDirect(const char* data, std::size_t size);
    bool OpenWith(const std::wstring& name, unsigned long disposition);
    // The thread of a background mode, for the file now open.
    void StartBehind();
    // The background thread's first failure, raised here; it then writes no more.
    void RaiseBackgroundError();

    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    UniqueFile file_;
    std::wstring name_;  // of an attached file, for its failures
    WriteMode mode_;
    std::unique_ptr<WriteBehind> background_;  // while a file is open in that mode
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
