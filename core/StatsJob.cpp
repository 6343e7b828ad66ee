/*
 * Gathers per-file translation stats on a thread that the constructor starts and the destructor
 * joins. Run reads each file without the lock and takes it just to publish a result; Read copies,
 * under that lock, the results past the caller's count, so a caller passing back the last `read`
 * gets each file once. Cancel sets an atomic flag, tested between files and handed to StatsOf.
 */
#include "core/StatsJob.h"

#include <exception>
#include <utility>

#include "platform/io/IoError.h"

namespace vrnl {

StatsJob::StatsJob(std::vector<std::wstring> paths, const TOptions& options, Hooks hooks)
    : paths_(std::move(paths)), options_(options), hooks_(std::move(hooks)) {
    thread_ = std::thread([this] { Run(); });
}

StatsJob::~StatsJob() {
    // Without the flag, the join would wait for the rest of the list.
    Cancel();
    thread_.join();
}

StatsJob::State StatsJob::Read(std::size_t known) const {
    const std::lock_guard lock(mutex_);
    State state;
    state.read = read_.size();
    state.finished = finished_;
    if (known < read_.size()) state.fresh.assign(read_.begin() + static_cast<std::ptrdiff_t>(known), read_.end());
    return state;
}

void StatsJob::Run() {
    const StopSignal stop(&cancel_);
    for (std::size_t k = 0; k < paths_.size() && !stop(); ++k) {
        if (hooks_.reading) hooks_.reading(k, stop);
        FileStats file{paths_[k], {}, {}};
        try {
            file.stats = StatsOf(paths_[k], options_, false, stop);
        } catch (const ERunCancelled&) {
            // The file in hand is dropped: a reading cut short is not published.
            break;
        } catch (const std::exception& e) {
            file.failure = plat::FailureText(e);
        }
        const std::lock_guard lock(mutex_);
        read_.push_back(std::move(file));
    }
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    if (hooks_.ended) hooks_.ended();
}

std::wstring NoStatsText(const StatsJob::FileStats& file) {
    if (file.failure.empty())
        return file.stats.Doubled() ? std::wstring()
                                    : L"не продублирован (строка " + std::to_wstring(file.stats.notDoubledAt) + L")";
    // A box's lines, one after another in a row of a list.
    std::wstring text;
    // A run of line ends adds one space: "a\r\n\r\nb" becomes "a b".
    for (wchar_t c : file.failure) {
        if (c == L'\r') continue;
        if (c == L'\n') {
            if (!text.empty() && text.back() != L' ') text += L' ';
        } else {
            text += c;
        }
    }
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}

}  // namespace vrnl
