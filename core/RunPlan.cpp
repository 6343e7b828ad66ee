#include "core/RunPlan.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "core/DoubleFile.h"
#include "platform/io/FileMask.h"
#include "platform/io/FileUtil.h"
#include "platform/io/FindFiles.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "platform/io/Plural.h"

namespace vrnl {

namespace {

// A file's full path as Windows compares names.
std::wstring NameKey(const std::wstring& name) { return plat::CaseKey(plat::FullName(name)); }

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

// Raises, while nothing is touched, when two files would write the same sibling, or the
// sibling of one would replace another of them.
void CheckSiblingTargets(const std::vector<RunFile>& files) {
    std::unordered_map<std::wstring, std::size_t> selected;  // key -> index in files
    for (std::size_t i = 0; i < files.size(); ++i) selected.emplace(NameKey(files[i].path), i);

    std::unordered_map<std::wstring, std::vector<std::size_t>> writers;  // target key -> its sources
    std::vector<std::wstring> order;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const RunFile& f = files[i];
        if (f.rewritesSource) continue;
        const std::wstring key = NameKey(f.target);
        if (selected.count(key))
            throw plat::Exception(L"Файл " + plat::ExtractFileName(f.path) + L" записал бы результат в файл " +
                                  plat::ExtractFileName(f.target) + L", который тоже выделен." + kNothingChanged);
        auto& sources = writers[key];
        if (sources.empty()) order.push_back(key);
        sources.push_back(i);
    }
    for (const std::wstring& key : order) {
        const auto& sources = writers[key];
        if (sources.size() < 2) continue;
        std::vector<std::wstring> shown;
        for (std::size_t i : sources) shown.push_back(plat::ExtractFileName(files[i].path));
        throw plat::Exception(L"Файлы " + JoinNames(shown) + L" записали бы результат в один и тот же файл " +
                              plat::ExtractFileName(files[sources.front()].target) + L"." + kNothingChanged);
    }
}

}  // namespace

std::wstring ConfirmQuestion(int selectedCount) {
    if (selectedCount == 1) return L"Дублировать строки в выделенном файле ?";
    // Russian: "в 21 файле", "в 101 файле", but "в 11 файлах", "в 2 файлах".
    return L"Дублировать строки в " + std::to_wstring(selectedCount) +
           plat::Plural(static_cast<std::uint64_t>(selectedCount), L" файле ?", L" файлах ?", L" файлах ?");
}

std::vector<RunSource> SelectedEntries(const FileEntries& list, const std::wstring& folder) {
    std::vector<RunSource> sources;
    for (int i = 0; i < list.Count(); ++i) {
        if (!list.Selected(i)) continue;
        std::wstring entry = list.Item(i);
        std::wstring path = plat::Join(folder, entry);
        sources.push_back({i, std::move(entry), std::move(path)});
    }
    return sources;
}

RunFile PlanFile(const RunSource& source, const TOptions& options) {
    RunFile file;
    file.index = source.index;
    file.entry = source.entry;
    // Full, so that no current directory matters once the run goes (a repaint makes the
    // folder on view current again and again).
    file.path = plat::FullName(source.path);
    file.size = plat::FileSizeOf(file.path);
    file.original = plat::FullName(source.original);
    if (!source.target.empty()) {
        file.target = plat::FullName(source.target);
        file.rewritesSource = plat::SameFileName(file.target, file.path);
        return file;
    }
    // The one place where it is decided whether a file is rewritten in place: ToSource, or
    // a sibling that names the file itself (its own extension, in another case).
    if (IsOn(options.ToSource)) {
        file.target = file.path;
        file.rewritesSource = true;
    } else {
        file.target = SiblingName(file.path, options.OutExt.str());
        file.rewritesSource = plat::SameFileName(file.target, file.path);
    }
    return file;
}

namespace {

// Each file and each sibling that is there, looked at: several at once, since most of a
// look is waiting for the disk.
void LookAtFiles(std::vector<RunFile>& files, const TOptions& options) {
    std::atomic<std::size_t> next{0};
    const auto look = [&] {
        for (std::size_t k; (k = next++) < files.size();) {
            RunFile& file = files[k];
            try {
                file.found = LookAtFile(file.path, options);
                file.translationThere =
                    !file.rewritesSource && LookAtFile(file.target, options) == FoundText::Doubled;
            } catch (const std::bad_alloc&) {
                // Looked at as an original: the run tells what it meets.
            }
        }
    };
    constexpr std::size_t kFilesPerThread = 8, kMaxThreads = 3;
    std::vector<std::thread> others;
    try {
        for (std::size_t i = 0; i < std::min(kMaxThreads, files.size() / kFilesPerThread); ++i)
            others.emplace_back(look);
    } catch (const std::system_error&) {
        // Fewer threads look, that is all.
    }
    look();
    for (std::thread& t : others) t.join();
}

}  // namespace

bool NeedsAnswer(const RunFile& file) {
    return file.found == FoundText::Doubled || file.found == FoundText::OneLine || file.found == FoundText::NotText ||
           file.translationThere;
}

std::wstring Finding(const RunFile& file) {
    if (file.found == FoundText::Original && file.translationThere)
        return L"уже есть перевод: " + plat::ExtractFileName(file.target);
    return FoundWords(file.found);
}

void LeaveAsFound(RunPlan& plan, bool all) {
    for (RunFile& file : plan.files)
        file.leave = file.found == FoundText::SameWhenDoubled || (!all && NeedsAnswer(file));
}

std::wstring FoundQuestion(const RunPlan& plan) {
    constexpr std::size_t kShown = 5;
    std::size_t asking = 0, others = 0;
    std::wstring names;
    for (const RunFile& file : plan.files) {
        if (!NeedsAnswer(file)) {
            others += file.found == FoundText::SameWhenDoubled ? 0 : 1;
            continue;
        }
        if (++asking <= kShown) names += L"\n" + plat::ExtractFileName(file.path) + L" \u2014 " + Finding(file);
    }
    if (asking > kShown) names += L"\n... и ещё " + std::to_wstring(asking - kShown);
    const std::wstring these = asking == 1 ? L"Этот файл, похоже, дублировать не нужно:" :
                                              L"Эти файлы, похоже, дублировать не нужно:";
    return these + names + L"\n\nДа \u2014 дублировать и " + (asking == 1 ? L"его" : L"их") +
           L".\nНет \u2014 дублировать только остальные (" + std::to_wstring(others) + L"), а " +
           (asking == 1 ? L"этот оставить" : L"эти оставить") + L" как есть.\nОтмена \u2014 ничего не делать.";
}

RunPlan PlanRun(const std::vector<RunSource>& sources, const TOptions& options, bool keep, RunKind kind) {
    RunPlan plan;
    plan.kind = kind;
    plan.options = options;
    plan.keep = keep;
    for (const RunSource& source : sources) plan.files.push_back(PlanFile(source, options));
    // A bad extension names no sibling at all: the transform refuses it before anything.
    const bool siblings = !IsOn(options.ToSource) && IsValidExtension(options.OutExt.str());
    if (siblings) CheckSiblingTargets(plan.files);
    if (kind == RunKind::Double) LookAtFiles(plan.files, options);
    if (keep) {
        KeptNames names;
        for (RunFile& file : plan.files) file.keptName = names.For(file.target);
    }
    return plan;
}

namespace {

// A name without its extension, as a sibling's name is made from it.
std::wstring StemKey(const std::wstring& name) { return plat::CaseKey(plat::ChangeFileExt(name, L"")); }

}  // namespace

Originals::Originals(const std::wstring& folder, const std::wstring& mask, const std::wstring& ext) : ext_(ext) {
    for (const std::wstring& file : plat::FindFiles(folder, L"*", false)) {
        const std::wstring name = plat::ExtractFileName(file);
        byName_.emplace(plat::CaseKey(name), file);
        if (!plat::MatchesMask(name, mask)) continue;
        masked_.push_back(file);
        byStem_.emplace(StemKey(name), file);
    }
}

std::wstring Originals::For(const std::wstring& translation) const {
    const std::wstring name = plat::ExtractFileName(translation);
    if (const auto it = byName_.find(plat::CaseKey(name)); it != byName_.end()) return it->second;
    if (ext_.empty() || plat::CaseKey(name) != plat::CaseKey(plat::ChangeFileExt(name, L"." + ext_))) return {};
    const auto it = byStem_.find(StemKey(name));
    return it == byStem_.end() ? L"" : it->second;
}

std::wstring Originals::TranslationName(const std::wstring& original) const {
    const std::wstring name = plat::ExtractFileName(original);
    return ext_.empty() ? name : SiblingName(name, ext_);
}

std::vector<std::wstring> Originals::WithoutTranslation(const std::unordered_set<std::wstring>& names) const {
    std::vector<std::wstring> without;
    // A translation bears the original's own name, or its sibling's.
    for (const std::wstring& file : masked_)
        if (!names.count(plat::CaseKey(plat::ExtractFileName(file))) && !names.count(plat::CaseKey(TranslationName(file))))
            without.push_back(file);
    return without;
}

std::optional<RunPlan> PrepareRun(const FileEntries& list, const std::wstring& folder, const TOptions& options,
                                  const ConfirmFn& confirm, const FoundFn& found) {
    const std::vector<RunSource> sources = SelectedEntries(list, folder);
    if (sources.empty()) return std::nullopt;
    // Checked before the question: a run that would lose a file is not offered.
    RunPlan plan = PlanRun(sources, options);
    plan.folder = folder;
    if (std::any_of(plan.files.begin(), plan.files.end(), NeedsAnswer)) {
        const FoundAnswer answer = found(FoundQuestion(plan));
        if (answer == FoundAnswer::None) return std::nullopt;
        LeaveAsFound(plan, answer == FoundAnswer::All);
    } else {
        if (IsOn(options.ConfirmRun) && !confirm(ConfirmQuestion(static_cast<int>(plan.files.size()))))
            return std::nullopt;
        LeaveAsFound(plan, false);
    }
    if (std::all_of(plan.files.begin(), plan.files.end(), [](const RunFile& f) { return f.leave; }))
        return std::nullopt;
    return plan;
}

namespace {

// "3 файла", "21 файл", "5 файлов".
std::wstring Files(std::size_t n) { return std::to_wstring(n) + plat::Plural(n, L" файл", L" файла", L" файлов"); }

// "у 1 файла", "у 2 файлов".
std::wstring OfFiles(std::size_t n) { return std::to_wstring(n) + plat::Plural(n, L" файла", L" файлов", L" файлов"); }

}  // namespace

namespace {

// The names, one a line; a long list is cut, so that the box stays on the screen.
std::wstring NameLines(const std::vector<std::wstring>& names) {
    constexpr std::size_t kShown = 10;
    std::wstring text;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += L"\n" + plat::ExtractFileName(names[i]);
    if (names.size() > kShown) text += L"\n... и ещё " + std::to_wstring(names.size() - kShown);
    return text;
}

}  // namespace

std::wstring RefreshQuestion(std::size_t count, const std::wstring& folder, const std::vector<std::wstring>& without,
                             const std::vector<std::wstring>& added) {
    std::wstring text = L"Обновить " + Files(count) + L" по новым оригиналам из папки\n" + folder + L" ?";
    if (!without.empty())
        text += L"\n\nНет нового оригинала у " + OfFiles(without.size()) + L", они останутся как были:" +
                NameLines(without);
    if (added.empty()) return text;
    return text + L"\n\nНовые оригиналы, у которых ещё нет перевода (" + std::to_wstring(added.size()) + L"):" +
           NameLines(added) +
           L"\n\nДа \u2014 обновить и добавить новые: продублировать их в папку переводов.\n"
           L"Нет \u2014 только обновить.\nОтмена \u2014 ничего не делать.";
}

std::optional<RunPlan> PrepareRefresh(const FileEntries& list, const std::wstring& folder,
                                      const std::wstring& originals, const TOptions& options, const ConfirmFn& confirm,
                                      const FoundFn& addNew, const std::function<void(const std::wstring&)>& tell) {
    std::vector<RunSource> sources = SelectedEntries(list, folder);
    if (sources.empty()) return std::nullopt;
    const Originals found(originals, kMessageFilesMask, IsOn(options.ToSource) ? L"" : options.OutExt.str());
    std::vector<RunSource> paired;
    std::vector<std::wstring> without;
    for (RunSource& source : sources) {
        source.original = found.For(source.entry);
        if (source.original.empty())
            without.push_back(source.entry);
        else
            paired.push_back(std::move(source));
    }
    if (paired.empty()) {
        tell(L"В папке " + originals + L" нет новых оригиналов выделенных файлов: файлов с теми же именами там нет.");
        return std::nullopt;
    }
    // A new original has its translation already when the folder on view has a file of
    // that translation's name, whether it is selected or not.
    std::unordered_set<std::wstring> names;
    for (const std::wstring& file : plat::FindFiles(folder, L"*", false))
        names.insert(plat::CaseKey(plat::ExtractFileName(file)));
    const std::vector<std::wstring> added = found.WithoutTranslation(names);
    const std::wstring question = RefreshQuestion(paired.size(), originals, without, added);
    if (added.empty()) {
        if (!confirm(question)) return std::nullopt;
    } else {
        const FoundAnswer answer = addNew(question);
        if (answer == FoundAnswer::None) return std::nullopt;
        if (answer == FoundAnswer::All)
            for (const std::wstring& original : added)
                paired.emplace_back(-1, plat::ExtractFileName(original), original, L"",
                                    plat::Join(folder, found.TranslationName(original)));
    }
    RunPlan plan = PlanRun(paired, options, true, RunKind::Refresh);
    plan.folder = folder;
    return plan;
}

}  // namespace vrnl
