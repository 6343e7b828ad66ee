#include "core/BatchRun.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "core/DoubleFile.h"
#include "core/Options.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "platform/io/RecycleBin.h"

namespace vrnl {

namespace {

// A file's full path as Windows compares names.
std::wstring NameKey(const std::wstring& name) { return plat::CaseKey(plat::FullPathName(name)); }

// The moment a run starts, in local time: its folder of kept texts is named for it.
SYSTEMTIME Now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return t;
}

// "a", "a и b", "a, b и c".
std::wstring JoinNames(const std::vector<std::wstring>& names) {
    std::wstring out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? L" и " : L", ";
        out += names[i];
    }
    return out;
}

constexpr wchar_t kNothingChanged[] = L"\nНи один файл не изменён.";

}  // namespace

std::wstring ConfirmQuestion(int selectedCount) {
    if (selectedCount == 1) return L"Дублировать строки в выделенном файле ?";
    // Russian: "в 21 файле", "в 101 файле", but "в 11 файлах", "в 2 файлах".
    const bool singular = selectedCount % 10 == 1 && selectedCount % 100 != 11;
    return L"Дублировать строки в " + std::to_wstring(selectedCount) + (singular ? L" файле ?" : L" файлах ?");
}

bool RewritesSource(const std::wstring& name, const TOptions& options) {
    return IsOn(options.ToSource) || plat::SameFileName(SiblingName(name, options.OutExt.str()), name);
}

void CheckSiblingTargets(const std::vector<std::wstring>& names, const TOptions& options) {
    // A bad extension names no sibling at all: DoubleFile refuses it before anything.
    const std::wstring& ext = options.OutExt.str();
    if (!IsValidExtension(ext)) return;
    std::unordered_map<std::wstring, std::size_t> selected;  // key -> index in names
    for (std::size_t i = 0; i < names.size(); ++i) selected.emplace(NameKey(names[i]), i);

    std::unordered_map<std::wstring, std::vector<std::size_t>> writers;  // sibling key -> its sources
    std::vector<std::wstring> order;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::wstring target = SiblingName(names[i], ext);
        const std::wstring key = NameKey(target);
        const auto other = selected.find(key);
        // A sibling that names the file itself is that file rewritten in place.
        if (other != selected.end() && other->second != i)
            throw plat::Exception(L"Файл " + plat::ExtractFileName(names[i]) + L" записал бы результат в файл " +
                                  plat::ExtractFileName(target) + L", который тоже выделен." + kNothingChanged);
        auto& sources = writers[key];
        if (sources.empty()) order.push_back(key);
        sources.push_back(i);
    }
    for (const std::wstring& key : order) {
        const auto& sources = writers[key];
        if (sources.size() < 2) continue;
        std::vector<std::wstring> shown;
        for (std::size_t i : sources) shown.push_back(plat::ExtractFileName(names[i]));
        throw plat::Exception(L"Файлы " + JoinNames(shown) + L" записали бы результат в один и тот же файл " +
                              plat::ExtractFileName(SiblingName(names[sources.front()], ext)) + L"." + kNothingChanged);
    }
}

RunSnapshot RunSnapshot::Of(const FileEntries& list, const std::wstring& folder) {
    RunSnapshot run;
    run.folder = folder;
    run.options = Options;
    for (int i = 0; i < list.Count(); ++i) {
        if (!list.Selected(i)) continue;
        run.indices.push_back(i);
        run.entries.push_back(list.Item(i));
        run.names.push_back(plat::JoinExact(folder, run.entries.back()));
        run.sizes.push_back(plat::FileSizeOf(run.names.back()));
    }
    return run;
}

std::optional<RunSnapshot> PrepareRun(const FileEntries& list, const std::wstring& folder, const ConfirmFn& confirm) {
    RunSnapshot run = RunSnapshot::Of(list, folder);
    if (run.Empty()) return std::nullopt;
    // Checked before the question: a run that would lose a file is not offered.
    if (!IsOn(run.options.ToSource)) CheckSiblingTargets(run.names, run.options);
    if (IsOn(run.options.ConfirmRun) && !confirm(ConfirmQuestion(static_cast<int>(run.names.size()))))
        return std::nullopt;
    return run;
}

namespace {

// The next files of a run composed on threads of their own, a few files ahead, while
// the run puts one in place: their results wait, flushed, in temporary files. What is
// not taken goes with its temporary file.
class Composer {
public:
    Composer(const RunSnapshot& run, RunObserver& observer, KeptOriginals& kept, const std::atomic<bool>* cancel)
        : run_(run), observer_(observer), kept_(kept), cancel_(cancel), slots_(run.names.size()) {
        const std::size_t threads = std::min(kThreads, run.names.size());
        for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
    }
    ~Composer() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Composer(const Composer&) = delete;
    Composer& operator=(const Composer&) = delete;

    // File k's result once it is composed (null for an empty name), or its failure
    // raised. Files are taken in order.
    std::unique_ptr<DoubledText> Take(std::size_t k) {
        std::unique_lock lock(mutex_);
        taken_ = k;
        changed_.notify_all();
        changed_.wait(lock, [&] { return slots_[k].ready; });
        Slot slot = std::move(slots_[k]);
        taken_ = k + 1;
        changed_.notify_all();
        lock.unlock();
        if (slot.error) std::rethrow_exception(slot.error);
        return std::move(slot.doubled);
    }

private:
    struct Slot {
        std::unique_ptr<DoubledText> doubled;
        std::exception_ptr error;
        bool ready = false;
    };
    // Threads that compose, and how far ahead of the file put in place they may go: a
    // few files, and no more than 32 MiB of them beyond the file that is waited for,
    // which always goes.
    static constexpr std::size_t kThreads = 3;
    static constexpr std::size_t kAheadFiles = 6;
    static constexpr std::uint64_t kAheadBytes = 32u << 20;

    bool MayStart() const {
        if (next_ >= slots_.size()) return false;
        if (next_ == taken_) return true;
        if (next_ - taken_ >= kAheadFiles) return false;
        std::uint64_t bytes = 0;
        for (std::size_t k = taken_; k <= next_; ++k) bytes += run_.sizes[k];
        return bytes <= kAheadBytes;
    }
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || MayStart() || next_ >= slots_.size(); });
            if (stop_ || next_ >= slots_.size()) return;
            const std::size_t k = next_++;
            lock.unlock();
            Slot slot;
            try {
                const DoublingControl control{
                    cancel_, [this, k](std::uint64_t bytes) { observer_.FileProgress(k, bytes); }, &kept_};
                slot.doubled = ComposeDoubled(run_.names[k], run_.options, DoublingBuffers{}, control);
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.ready = true;
            lock.lock();
            slots_[k] = std::move(slot);
            changed_.notify_all();
        }
    }

    const RunSnapshot& run_;
    RunObserver& observer_;
    KeptOriginals& kept_;
    const std::atomic<bool>* const cancel_;
    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::size_t next_ = 0;   // the next file to compose
    std::size_t taken_ = 0;  // the file put in place next
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

bool RunFiles(const RunSnapshot& run, RunObserver& observer, KeptOriginals& kept, const std::atomic<bool>* cancel) {
    const std::size_t n = run.names.size();
    // Put in place in list order, so that a failure still leaves every file after it
    // untouched; the ones after it composed meanwhile go with their temporary files.
    Composer composer(run, observer, kept, cancel);
    const DoublingControl control{cancel, {}, &kept};
    for (std::size_t k = 0; k < n; ++k) {
        if (cancel && cancel->load()) return false;
        observer.FileStarted(k);
        try {
            if (const std::unique_ptr<DoubledText> doubled = composer.Take(k)) PutInPlace(*doubled, control);
        } catch (const ERunCancelled&) {
            return false;
        } catch (plat::Exception& e) {
            // Which of the files it was, and how far the run got.
            e.AddDetail(plat::FullPathName(run.names[k]));
            if (n > 1) e.AddDetail(L"Обработано файлов: " + std::to_wstring(k) + L" из " + std::to_wstring(n));
            throw;
        }
        observer.FileDone(k, RewritesSource(run.names[k], run.options));
    }
    return true;
}

std::wstring PutAwayKept(const KeptOriginals& kept, HWND owner) {
    if (!kept.Made()) return {};
    const std::wstring& folder = kept.MadeFolder();
    // Made for the run's temporary files, and nothing replaced after all (a stop, an
    // error at the first file): there is nothing to keep. Only an empty folder goes so.
    if (RemoveDirectoryW(plat::LongSafe(folder).c_str())) return {};
    if (!kept.Stays() && plat::SendToRecycleBin(folder, owner)) return {};
    return folder;
}

std::wstring KeptMessage(const std::wstring& folder) {
    return L"Прежние тексты изменённых файлов сохранены в папке\n" + folder +
           L"\nВ Корзину её поместить не удалось (на этом диске Корзины может не быть).";
}

std::wstring RunBatch(const FileEntries& list, const ConfirmFn& confirm,
                      const std::function<void(int index)>& deselect) {
    const std::optional<RunSnapshot> run = PrepareRun(list, {}, confirm);
    if (!run) return {};
    struct Deselecting : RunObserver {
        Deselecting(const std::function<void(int)>& d, const RunSnapshot& r) : deselect(d), run(r) {}
        void FileDone(std::size_t k, bool rewritten) override {
            if (rewritten) deselect(run.indices[k]);
        }
        const std::function<void(int)>& deselect;
        const RunSnapshot& run;
    } deselecting(deselect, *run);
    KeptOriginals kept(run->folder, Now());
    try {
        RunFiles(*run, deselecting, kept);
    } catch (plat::Exception& e) {
        // The failure says where the old texts are, when they are not in the Recycle Bin.
        if (const std::wstring stays = PutAwayKept(kept, nullptr); !stays.empty())
            e.AddDetail(L"Прежние тексты изменённых файлов: " + stays);
        throw;
    } catch (...) {
        PutAwayKept(kept, nullptr);
        throw;
    }
    return PutAwayKept(kept, nullptr);
}

// ---- A run on a thread of its own ---------------------------------------------------------

class BatchJob::Observer : public RunObserver {
public:
    explicit Observer(BatchJob& job) : job_(job) {}
    void FileStarted(std::size_t k) override {
        if (job_.hook_) job_.hook_(k, 0, job_.cancel_);
        {
            const std::lock_guard lock(job_.mutex_);
            job_.news_.current = k;
            // The files after it may have been read already, as they are composed ahead.
            job_.news_.bytesDone = std::max(job_.news_.bytesDone, job_.before_[k]);
        }
        job_.Tell();
    }
    void FileProgress(std::size_t k, std::uint64_t bytesRead) override {
        if (job_.hook_) job_.hook_(k, bytesRead, job_.cancel_);
        bool due = false;
        {
            const std::lock_guard lock(job_.mutex_);
            // A long line is read twice: the bar does not go back for it.
            const std::uint64_t done = job_.before_[k] + std::min(bytesRead, job_.run_.sizes[k]);
            job_.news_.bytesDone = std::max(job_.news_.bytesDone, done);
            // News every five hundredth of the whole: enough for a bar, few messages.
            due = job_.news_.bytesDone - job_.toldBytes_ >= job_.news_.totalBytes / 500 + 1;
        }
        if (due) job_.Tell();
    }
    void FileDone(std::size_t k, bool rewritten) override {
        {
            const std::lock_guard lock(job_.mutex_);
            job_.news_.completed = k + 1;
            if (rewritten) job_.news_.rewritten.push_back(k);
            job_.news_.bytesDone = std::max(job_.news_.bytesDone, job_.before_[k + 1]);
        }
        job_.Tell();
    }

private:
    BatchJob& job_;
};

BatchJob::BatchJob(RunSnapshot run, std::function<void()> wake, FillHook hook)
    : run_(std::move(run)), kept_(run_.folder, Now()), wake_(std::move(wake)), hook_(std::move(hook)) {
    before_.push_back(0);
    for (std::uint64_t size : run_.sizes) before_.push_back(before_.back() + size);
    news_.totalBytes = before_.back();
    thread_ = std::thread([this] { Run(); });
}

BatchJob::~BatchJob() {
    Cancel();
    Wait();
}

void BatchJob::Wait() {
    if (thread_.joinable()) thread_.join();
}

void BatchJob::Tell() {
    {
        const std::lock_guard lock(mutex_);
        toldBytes_ = news_.bytesDone;
    }
    if (!told_.exchange(true)) wake_();
}

BatchJob::News BatchJob::Read() {
    // Cleared before the news is taken: what comes after this wakes again.
    told_ = false;
    const std::lock_guard lock(mutex_);
    News news = news_;
    news_.rewritten.clear();
    return news;
}

void BatchJob::Run() {
    Observer observer(*this);
    try {
        RunFiles(run_, observer, kept_, &cancel_);
    } catch (...) {
        error_ = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        news_.finished = true;
    }
    Tell();
    finished_ = true;
}

}  // namespace vrnl
