#pragma once
// A file's new text, composed into a temporary file and waiting to be put in place, and
// what a run gives each file's transform: a request to stop and where to tell progress.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "platform/io/TempFile.h"

namespace vrnl {

// A run's request to stop, and the run's own when it ends early (an error at one file
// stops the files composed ahead of it): either one stops the transform.
class StopSignal {
public:
    StopSignal() = default;
    StopSignal(const std::atomic<bool>* a, const std::atomic<bool>* b = nullptr) : a_(a), b_(b) {}
    bool operator()() const {
        return (a_ && a_->load(std::memory_order_relaxed)) || (b_ && b_->load(std::memory_order_relaxed));
    }
    bool Heeded() const { return a_ || b_; }

private:
    const std::atomic<bool>* a_ = nullptr;
    const std::atomic<bool>* b_ = nullptr;
};

struct FileControl {
    StopSignal stop;  // looked at between the buffers and before the result is put in place
    std::function<void(std::uint64_t bytesRead)> progress;
};

// Raised when the run was asked to stop: the file is as it was.
class ERunCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};
void ThrowIfStopped(const FileControl& control);

// What doubling a text counted: its lines as the reading rules read them, and the
// commented copies they got; and in what it was read ("" for bytes, "UTF-16 LE", ...).
struct DoublingCounts {
    std::uint64_t lines = 0;
    std::uint64_t copies = 0;
    const wchar_t* encoding = L"";
};

struct ComposedText {
    std::wstring source;
    std::wstring target;                // the source itself, or its sibling
    bool rewritesSource = false;        // the target names the source
    bool unchanged = false;             // refreshed to the very lines the file has: left as it is
    DoublingCounts counts;              // a doubling's
    std::optional<plat::TempFile> tmp;  // none: nothing to put in place (unchanged, or a dry run)
};

// Where the old text of a target goes when it is replaced, asked for only when there is
// one (a sibling may not be there yet); empty: the old text is given up.
using BackupName = std::function<std::wstring()>;

// Puts the composed text in place of its target in one step, the old text going to
// `backup`; raises ERunCancelled, with nothing changed, when the run has been asked to
// stop. In place, the old attributes give way to archive alone and the kept text keeps
// them; should the replace fail, the source is left exactly as it was. A text never put
// in place goes with its temporary file.
void PutInPlace(ComposedText& composed, const BackupName& backup, const FileControl& control);

}  // namespace vrnl
