#include "console/Program.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <unordered_set>

#include "console/Arguments.h"
#include "console/Paths.h"
#include "core/CutRuns.h"
#include "core/DoubleStream.h"
#include "core/KeptFolders.h"
#include "core/Options.h"
#include "core/RefreshFile.h"
#include "core/RunJob.h"
#include "core/RunPlan.h"
#include "core/TempNames.h"
#include "core/TranslationStats.h"
#include "platform/io/Console.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "platform/io/Plural.h"
#include "settings/Settings.h"

namespace vrnl::console {

namespace {

std::wstring Number(std::uint64_t n) { return std::to_wstring(n); }

// Where the program's own temporary files go (standard input copied before it is read).
std::wstring TempFolder() {
    wchar_t path[MAX_PATH + 1] = L"";
    const DWORD n = GetTempPathW(MAX_PATH + 1, path);
    // GetTempPathW returns 0 when it fails and the size it needs when the buffer is too small;
    // both give an empty name here. Otherwise n is the length without the closing null.
    return n > 0 && n <= MAX_PATH ? std::wstring(path, n) : std::wstring();
}

// A standard stream's handle of our own, for a writer or reader that closes it.
plat::UniqueFile OwnHandle(plat::StdStream stream) {
    // The duplicate is closed by its UniqueFile, and the process's own standard handle stays open
    // for later messages. A process started without that stream has no usable handle, which is
    // raised as an error.
    HANDLE own = nullptr;
    const HANDLE h = plat::StdHandle(stream);
    if (!h || h == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
        throw plat::EInOutError(ERROR_INVALID_HANDLE);
    return plat::UniqueFile(own);
}

class Session {
public:
    Session(const ConsoleArgs& args, const TOptions& options)
        : args_(args), options_(options), out_(plat::StdStream::Output), err_(plat::StdStream::Error) {}

    int Stdin();
    int Files(const Targets& targets);
    int Stats(const Targets& targets) const;

private:
    bool Quiet() const { return args_.verbosity == Verbosity::Quiet; }
    bool Verbose() const { return args_.verbosity == Verbosity::Verbose; }
    void Say(const std::wstring& text) const { err_.Write(text + L"\n"); }
    void Failed(const std::exception& e) const { Say(plat::FailureText(e)); }
    // The sources of the run, each with its new original where this is a refresh; the
    // files that have none are told and left out.
    std::vector<RunSource> Sources(const Targets& targets) const;
    // Names the files that would read as one line or are no text; whether there were any.
    bool RefuseWhatIsNoText(const RunPlan& plan) const;
    int Run(RunPlan plan, std::size_t leftOut);
    // What became of each file, as the run ends: a dry run's line for every file (standard
    // output), a run's for those left as they were (and, with -v, for every file).
    void TellFiles(const RunPlan& plan, const RunJob::End& end) const;
    std::wstring DryRunLine(const RunPlan& plan, const RunFile& file, const RunJob::FileResult& result) const;
    void Summary(const RunPlan& plan, const RunJob::End& end, std::size_t leftOut) const;

    // Held by reference, so the arguments must outlive the session; ConsoleMain keeps them in its
    // parsed result. The options are a copy.
    const ConsoleArgs& args_;
    const TOptions options_;
    const plat::ConsoleWriter out_, err_;
    // Atomic because it is set for Ctrl+C while the session is working. Stdin hands it to the
    // doubling as a stop signal, and Run looks at it between waits.
    std::atomic<bool> stop_{false};
};

int Session::Stdin() {
    const plat::StopOnCtrlC ctrlC(stop_);
    try {
        const StreamOutcome outcome =
            DoubleStream(OwnHandle(plat::StdStream::Input), OwnHandle(plat::StdStream::Output), options_,
                         TempNamesIn(TempFolder()), FileControl{StopSignal(&stop_), {}}, L"«стандартный ввод»",
                         args_.force);
        // Input passed through unchanged still counts as done: it is mentioned only with -v, and
        // the exit code stays kExitDone.
        if (outcome == StreamOutcome::AsItCame && Verbose())
            Say(L"Стандартный ввод уже продублирован: он передан в стандартный вывод как есть (--force дублирует "
                L"его снова).");
    } catch (const ERunCancelled&) {
        // A stop is caught ahead of the general handler so that it gets words of its own; the exit
        // code is the same as for a failure.
        Say(L"Остановлено (Ctrl+C): в стандартный вывод не записано ничего.");
        return kExitFailed;
    } catch (const std::exception& e) {
        Failed(e);
        return kExitFailed;
    }
    return kExitDone;
}

std::vector<RunSource> Session::Sources(const Targets& targets) const {
    std::vector<RunSource> sources;
    const bool refresh = args_.mode == Mode::Refresh;
    std::optional<Originals> originals;
    if (refresh && targets.refreshNewIsFolder)
        originals.emplace(targets.refreshNew, args_.Mask(), args_.inPlace == false ? args_.ext : L"");
    for (const std::wstring& file : targets.files) {
        std::wstring original;
        if (refresh) {
            original = originals ? originals->For(file) : targets.refreshNew;
            if (original.empty()) {
                Say(L"Нет нового оригинала для файла " + file + L" в папке " + targets.refreshNew +
                    L": он не обновляется.");
                continue;
            }
        }
        sources.emplace_back(static_cast<int>(sources.size()), file, file, original);
    }
    // New originals with no translation among the files of the folders named: told, or
    // with --add-new doubled into the folder of the translations.
    if (!originals || targets.folders.empty()) return sources;
    std::unordered_set<std::wstring> names;
    for (const std::wstring& file : targets.files) names.insert(plat::CaseKey(plat::ExtractFileName(file)));
    for (const std::wstring& original : originals->WithoutTranslation(names)) {
        if (!args_.addNew) {
            if (!Quiet())
                Say(L"Новый оригинал без перевода: " + original + L" (--add-new добавит его в папку переводов).");
            continue;
        }
        sources.emplace_back(static_cast<int>(sources.size()), plat::ExtractFileName(original), original, L"",
                             plat::Join(targets.folders.front(), originals->TranslationName(original)));
    }
    return sources;
}

int Session::Files(const Targets& targets) {
    // Checked before Sources is called, because adding a file there takes the front of the folder
    // list without looking whether there is one.
    if (args_.addNew && (!targets.refreshNewIsFolder || targets.folders.size() != 1)) {
        err_.Write(RefusalText(L"с «--add-new» новые оригиналы нужны папкой (--refresh ПАПКА), а переводы — одной названной "
                        L"папкой: туда они и добавятся"));
        return kExitRefused;
    }
    const std::vector<RunSource> sources = Sources(targets);
    // A refresh's translations that have no new original are left out of it.
    std::size_t paired = 0;
    // Added files have no original and must not count as pairs. With 5 targets, 3 of them paired,
    // and 2 files added, there are 5 sources, yet leftOut is 5 - 3 = 2.
    for (const RunSource& s : sources) paired += s.original.empty() ? 0 : 1;
    const std::size_t leftOut = args_.mode == Mode::Refresh ? targets.files.size() - paired : 0;
    // Reached only by a refresh: a doubling has one source for each target, and ResolveTargets
    // refuses an empty list.
    if (sources.empty()) {
        err_.Write(RefusalText(L"нечего делать: ни для одного файла нет нового оригинала"));
        return kExitRefused;
    }
    // A dry run is this very run, planned and refused the same way.
    const RunKind kind = args_.mode == Mode::Refresh ? RunKind::Refresh : RunKind::Double;
    RunPlan plan;
    try {
        plan = PlanRun(sources, options_, !args_.noKeep, kind);
    } catch (const std::exception& e) {
        // Siblings that would lose a file: refused before anything is touched.
        Failed(e);
        return kExitRefused;
    }
    // Set before the steps below, since it decides whether cut runs are finished and how each file
    // is reported.
    plan.dryRun = args_.dryRun;
    if (kind == RunKind::Double) {
        // One file that is no text stops the whole doubling, before cut runs are finished and
        // before any file is handled. With --force the question is not asked.
        if (!args_.force && RefuseWhatIsNoText(plan)) return kExitFailed;
        LeaveAsFound(plan, args_.force);
    }
    // A run cut in these folders is finished first, a line each; a dry run changes nothing.
    if (!plan.dryRun)
        for (const CutRunEnd& end : FinishCutRuns(plan, nullptr)) Say(CutRunMessage(end));
    return Run(std::move(plan), leftOut);
}

int Session::Stats(const Targets& targets) const {
    TranslationStats total;
    bool failed = false, left = false;
    for (const std::wstring& file : targets.files) {
        const std::wstring shown = file;
        TranslationStats stats;
        try {
            stats = StatsOf(file, options_, Verbose());
        } catch (plat::Exception& e) {
            e.AddDetail(file);
            Failed(e);
            failed = true;
            continue;
        }
        if (!stats.Doubled()) {
            out_.Write(shown + L": не читается как продублированный файл при нынешних параметрах (строка " +
                       Number(stats.notDoubledAt) + L")\n");
            left = true;
            continue;
        }
        out_.Write(shown + L": " + StatsText(stats) + L"\n");
        // As compilers name a place, so that editors and build logs go to it.
        for (const LineLeft& line : stats.left) out_.Write(shown + L":" + Number(line.line) + L": " + line.text + L"\n");
        total += stats;
        left = left || !stats.Done();
    }
    if (targets.files.size() > 1)
        out_.Write(L"Всего в " + Number(targets.files.size()) +
                   plat::Plural(targets.files.size(), L" файле: ", L" файлах: ", L" файлах: ") + StatsText(total) +
                   L"\n");
    if (failed) return kExitFailed;
    return args_.check && left ? kExitFailed : kExitDone;
}

bool Session::RefuseWhatIsNoText(const RunPlan& plan) const {
    bool any = false;
    for (const RunFile& f : plan.files) {
        if (f.found != FoundText::OneLine && f.found != FoundText::NotText) continue;
        Say(L"Файл " + f.path + L" не изменён: " + FoundWords(f.found) + L".");
        any = true;
    }
    if (any) Say(L"Ни один файл не изменён (--force дублирует и такие файлы).");
    return any;
}

int Session::Run(RunPlan plan, std::size_t leftOut) {
    const plat::StopOnCtrlC ctrlC(stop_);
    plat::ProgressLine progress(plat::StdStream::Error);
    const std::size_t n = plan.files.size();
    RunJob job(std::move(plan));
    // As the window reads it: the state every little while, a line of progress once the
    // run has lasted a moment, on a console only.
    for (unsigned readings = 0; !job.WaitFor(RunJob::kReadEveryMs);) {
        if (stop_) job.Cancel();
        if (++readings < RunJob::kReadingsBeforeProgress || Quiet() || !progress.Active()) continue;
        const RunJob::State state = job.Read();
        const std::uint64_t percent = state.totalBytes ? state.bytesDone * 100 / state.totalBytes : 0;
        progress.Show(L"файл " + Number(std::min(state.current + 1, n)) + L" из " + Number(n) + L", " +
                      Number(percent) + L" %");
    }
    const RunJob::End end = job.Finish(nullptr);
    progress.Clear();

    TellFiles(job.Plan(), end);
    int code = kExitDone;
    if (end.error) {
        try {
            std::rethrow_exception(end.error);
        } catch (const std::exception& e) {
            Failed(e);
        }
        code = kExitFailed;
    } else if (end.stopped) {
        Say(L"Остановлено (Ctrl+C): файл, который обрабатывался, остался как был. Обработано файлов: " +
            Number(end.Completed()) + L" из " + Number(n) + L".");
        code = kExitFailed;
    } else if (!Quiet()) {
        Summary(job.Plan(), end, leftOut);
    }
    // What could not go to the Recycle Bin is named, whatever else was said.
    for (const std::wstring& folder : end.stay) Say(KeptMessage(folder));
    // Translations left without their new original: not all was done.
    return code == kExitDone && leftOut > 0 ? kExitFailed : code;
}

void Session::TellFiles(const RunPlan& plan, const RunJob::End& end) const {
    const bool refresh = plan.kind == RunKind::Refresh;
    for (std::size_t k = 0; k < plan.files.size(); ++k) {
        const RunFile& f = plan.files[k];
        const RunJob::FileResult& result = end.results[k];
        if (result.outcome == RunJob::Outcome::NotDone) continue;
        if (plan.dryRun) {
            out_.Write(f.path + L": " + DryRunLine(plan, f, result) + L"\n");
            continue;
        }
        switch (result.outcome) {
            case RunJob::Outcome::Left:
                // A translation beside the file is said of unless -q; a file doubled
                // already, only with -v: a clean repeat of a build step says nothing.
                if (f.found == FoundText::Original && !Quiet())
                    Say(f.path + L": " + Finding(f) + L"; --force, чтобы заменить");
                else if (f.found != FoundText::Original && Verbose())
                    Say(f.path + L": " + Finding(f) + L", оставлен как есть");
                break;
            case RunJob::Outcome::Written:
                if (Verbose())
                    Say((!refresh ? L"Готов: " : f.original.empty() ? L"Добавлен: " : L"Обновлён: ") + f.target);
                break;
            case RunJob::Outcome::Unchanged:
                if (Verbose()) Say(L"Без изменений: " + f.target);
                break;
            case RunJob::Outcome::NotDone: break;
        }
    }
}

// Settles the outcomes that write nothing first; what remains would be written, and the line says
// where and with what counts. The place stays empty when the source itself is rewritten, and each
// kind of run words that case in its own way.
std::wstring Session::DryRunLine(const RunPlan& plan, const RunFile& f, const RunJob::FileResult& result) const {
    if (result.outcome == RunJob::Outcome::Left)
        return f.found == FoundText::Original ? Finding(f) + L"; --force, чтобы заменить" : Finding(f) + L", оставлен";
    if (result.outcome == RunJob::Outcome::Unchanged) return L"без изменений";
    std::wstring where;
    if (!f.rewritesSource) {
        where = L"в " + plat::ExtractFileName(f.target);
        // Looked up on the disk as the line is made, so the warning about replacing a file appears
        // only where the target exists.
        if (plat::FileExists(f.target))
            where += f.translationThere ? L", заменит готовый перевод" : L", заменит существующий";
    }
    if (plan.kind == RunKind::Refresh && !f.original.empty()) {
        const RefreshCounts& c = result.refresh;
        return L"будет обновлён" + (where.empty() ? L"" : L" " + where) + L": строк без изменений " +
               Number(c.unchanged) + L", изменённых " + Number(c.changed) + L", новых " + Number(c.added) +
               L", удалённых " + Number(c.removed);
    }
    // A refresh that gets this far has no original, so the file is new. For a target a.txt the
    // line begins "будет добавлен в a.txt".
    if (plan.kind == RunKind::Refresh) where = L"будет добавлен " + where;
    std::wstring line = (where.empty() ? L"в сам файл" : where) + L"; " + KindShown(result.doubling.encoding) +
                        L", строк " + Number(result.doubling.lines) + L", копий добавится " +
                        Number(result.doubling.copies);
    if (f.found != FoundText::Original) line += L"; " + Finding(f) + L", но --force";
    return line;
}

void Session::Summary(const RunPlan& plan, const RunJob::End& end, std::size_t leftOut) const {
    const std::size_t n = plan.files.size();
    std::wstring summary;
    if (plan.dryRun)
        summary = L"Ничего не изменено: это был пробный проход (-n) по " + Number(n) +
                  plat::Plural(n, L" файлу.", L" файлам.", L" файлам.");
    if (plan.kind == RunKind::Refresh) {
        if (!summary.empty()) summary += L" ";
        summary += RefreshSummary(end.Refreshed(plan), end.counts, plan.dryRun, end.Added(plan));
        if (leftOut > 0) summary += L" Без нового оригинала: " + Number(leftOut) + L".";
    } else if (!plan.dryRun) {
        std::size_t doubledAlready = 0, translations = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (end.results[k].outcome == RunJob::Outcome::Left)
                ++(plan.files[k].found == FoundText::Original ? translations : doubledAlready);
        summary = L"Обработано файлов: " + Number(end.DoneCount() + doubledAlready + translations) + L" из " +
                  Number(n);
        if (doubledAlready > 0)
            summary += L", из них уже продублированных и оставленных как есть: " + Number(doubledAlready);
        if (translations > 0) summary += L", с готовым переводом рядом, который не заменён: " + Number(translations);
        summary += L".";
    }
    Say(summary);
}

}  // namespace

int ConsoleMain(const std::vector<std::wstring>& argv) {
    const plat::ConsoleWriter out(plat::StdStream::Output);
    const plat::ConsoleWriter err(plat::StdStream::Error);

    const ParsedArgs parsed = ParseArguments(argv);
    if (!parsed.Ok()) {
        err.Write(RefusalText(parsed.error));
        return kExitRefused;
    }
    const ConsoleArgs& args = parsed.args;
    // Answered before settings or paths are looked at, so help and version work wherever the
    // program is started. Being asked for, they go to standard output, unlike a refusal.
    if (args.command == Command::Help) {
        out.Write(UsageText());
        return kExitDone;
    }
    if (args.command == Command::Version) {
        out.Write(VersionText());
        return kExitDone;
    }

    // The window's options where asked for, found as the window finds them; what the
    // line gives wins over them.
    SetDefaultOptions();
    // The order makes the layers: defaults, then the saved settings, then the line. Defaults set
    // after the loading would wipe out what was loaded.
    if (args.settings) LoadSettings(FindSettingsFiles().read);
    Session session(args, EffectiveOptions(args, Options));
    // Standard input has no paths to resolve, so it leaves before ResolveTargets.
    if (args.mode == Mode::Stdin) return session.Stdin();

    const Targets targets = ResolveTargets(args);
    if (!targets.Ok()) {
        // The hint about --help goes only with a refusal, where the call itself has to change. A
        // folder that could not be read gets the bare error.
        err.Write(targets.exitCode == kExitRefused ? RefusalText(targets.error) : L"vrnlc: " + targets.error + L"\n");
        return targets.exitCode;
    }
    if (args.mode == Mode::Stats) return session.Stats(targets);
    return session.Files(targets);
}

}  // namespace vrnl::console
