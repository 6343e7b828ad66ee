#pragma once
// A temporary file: created exclusively, so it never overwrites a file that is there,
// and removed again unless it was put in place.

#include <functional>
#include <string>

#include "platform/io/SafeReplace.h"
#include "platform/io/TextWriter.h"

namespace plat {

class TempFile {
public:
    using NameSource = std::function<std::wstring()>;
    // Created under the first name `nextName` gives that no file or folder has (of a
    // thousand at most). Raises EInOutError when none can be created.
    explicit TempFile(NameSource nextName, std::size_t bufferSize = kTextBufferSize,
                      WriteMode mode = WriteMode::Direct);
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Closes the file and removes it, unless it was moved into place.
    ~TempFile();

    TextWriter& Writer() { return writer_; }
    const std::wstring& Name() const { return name_; }

    // Writes out, flushes to the disk and closes: the content is then safe to put in place.
    void Finish();
    // Closes without flushing: for a name kept, not for content.
    void Close();
    // Replaces `target` with the finished file in one step (see ReplaceFileAtomic).
    void MoveTo(const std::wstring& target);
    // Gives the finished file, ahead of its Replace, what `target` is beyond its text,
    // where `target` is there (see CarryAhead): work off the thread that replaces.
    void CarryAhead(const std::wstring& target, AttributeRule rule);
    // Puts the finished file at the name of the existing file `target`, its old text
    // going where `old` says, as ReplaceWithOldAt does.
    void Replace(const std::wstring& target, const OldTextAt& old, AttributeRule rule);
    // Gives the finished file the name `target` where no file has it; false, with nothing
    // changed, where one has.
    bool MoveToNew(const std::wstring& target);

private:
    NameSource nextName_;
    TextWriter writer_;
    std::wstring name_;
    bool placed_ = false;
    std::wstring carriedFrom_;  // the target whose identity the file has been given
};

}  // namespace plat
