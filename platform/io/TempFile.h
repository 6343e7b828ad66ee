#pragma once
// A temporary file: created exclusively, so it never overwrites a file that is there,
// and removed again unless it was put in place.

#include <functional>
#include <string>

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
    // Leaves the file where it is: it holds text that is nowhere else.
    void Keep() { placed_ = kept_ = true; }
    bool Kept() const { return kept_; }
    // Replaces `target` with the finished file in one step (see ReplaceFileAtomic).
    void MoveTo(const std::wstring& target);
    // Puts the finished file in place of `source` as a safe save does, the file keeping
    // what is its own (see ReplaceFileKeepingIdentity); the old text is given up (it goes
    // for a moment to a second name from the same source).
    void ReplaceInPlace(const std::wstring& source);
    // The same, the old text going to `keepAs` (a name on the same volume) as the
    // replace's backup, where it stays.
    void ReplaceKeeping(const std::wstring& target, const std::wstring& keepAs);
    // Gives the finished file the name `target` where no file has it; false, with nothing
    // changed, where one has.
    bool MoveToNew(const std::wstring& target);

private:
    NameSource nextName_;
    TextWriter writer_;
    std::wstring name_;
    bool placed_ = false;
    bool kept_ = false;
};

}  // namespace plat
