#include "console/Program.h"

#include <windows.h>

#include <atomic>
#include <exception>

#include "console/Arguments.h"
#include "console/Paths.h"
#include "core/CutRuns.h"
#include "core/DoubleStream.h"
#include "core/KeptFolders.h"
#include "core/Options.h"
#include "core/RefreshFile.h"
#include "core/RunJob.h"
#include "core/RunPlan.h"
#include "core/Survey.h"
#include "core/TempNames.h"
#include "platform/io/Console.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "settings/Settings.h"

namespace vrnl::console {

namespace {

std::wstring Number(std::uint64_t n) { return std::to_wstring(n); }

// Where the program's own temporary files go (standard input copied before it is read).
std::wstring TempFolder() {
    wchar_t path[MAX_PATH + 1] = L"";
    const DWORD n = GetTempPathW(MAX_PATH + 1, path);
    return n > 0 && n <= MAX_PATH ? std::wstring(path, n) : std::wstring();
}

// A standard stream's handle of our own, for a writer or reader that closes it.
plat::UniqueFile OwnHandle(plat::StdStream stream) {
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

private:
    bool Quiet() const { return args_.verbosity == Verbosity::Quiet; }
    bool Verbose() const { return args_.verbosity == Verbosity::Verbose; }
    void Say(const std::wstring& text) const { err_.Write(text + L"\n"); }
    void Failed(const std::exception& e) const { Say(plat::FailureText(e)); }
    // The sources of the run, each with its new original where this is a refresh; the
    // files that have none are told and left out.
    std::vector<RunSource> Sources(const Targets& targets) const;
    int DryRun(const std::vector<RunSource>& sources) const;
    int Run(RunPlan plan, std::size_t leftOut);

    const ConsoleArgs& args_;
    const TOptions options_;
    const plat::ConsoleWriter out_, err_;
    std::atomic<bool> stop_{false};
};

int Session::Stdin() {
    const plat::StopOnCtrlC ctrlC(stop_);
    try {
        DoubleStream(OwnHandle(plat::StdStream::Input), OwnHandle(plat::StdStream::Output), options_,
                     TempNamesIn(TempFolder()), FileControl{StopSignal(&stop_), {}}, L"«стандартный ввод»");
    } catch (const ERunCancelled&) {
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
    if (refresh && targets.refreshNewIsFolder) originals.emplace(targets.refreshNew);
    for (const std::wstring& file : targets.files) {
        std::wstring original;
        if (refresh) {
            original = originals ? originals->For(file) : targets.refreshNew;
            if (original.empty()) {
                Say(L"Нет нового оригинала для файла " + plat::Plain(file) + L" в папке " +
                    plat::Plain(targets.refreshNew) + L": он не обновляется.");
                continue;
            }
        }
        sources.emplace_back(static_cast<int>(sources.size()), file, file, original);
    }
    return sources;
}

int Session::Files(const Targets& targets) {
    const std::vector<RunSource> sources = Sources(targets);
    const std::size_t leftOut = targets.files.size() - sources.size();
    if (sources.empty()) {
        Say(RefusalText(L"нечего делать: ни для одного файла нет нового оригинала"));
        return kExitRefused;
    }
    if (args_.dryRun) return DryRun(sources);
    const RunKind kind = args_.mode == Mode::Refresh ? RunKind::Refresh : RunKind::Double;
    RunPlan plan;
    try {
        plan = PlanRun(sources, options_, !args_.noKeep, kind);
    } catch (const std::exception& e) {
        // Siblings that would lose a file: refused before anything is touched.
        Failed(e);
        return kExitRefused;
    }
    plan.skipDoubled = kind == RunKind::Double && !args_.force;
    // A run cut in these folders is finished first, a line each.
    for (const CutRunEnd& end : FinishCutRuns(plan, nullptr)) Say(CutRunMessage(end));
    return Run(std::move(plan), leftOut);
}

int Session::DryRun(const std::vector<RunSource>& sources) const {
    const plat::StopOnCtrlC ctrlC(const_cast<std::atomic<bool>&>(stop_));
    RefreshCounts total;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        if (stop_) {
            Say(L"Остановлено (Ctrl+C). Просмотрено файлов: " + Number(k) + L" из " + Number(sources.size()) + L".");
            return kExitFailed;
        }
        const RunSource& s = sources[k];
        const std::wstring shown = plat::Plain(s.path);
        try {
            if (args_.mode == Mode::Refresh) {
                const RunFile file = PlanFile(s, options_);
                const RefreshedText r = ComposeRefreshed(file.path, file.original, file.target, file.rewritesSource,
                                                         options_, {}, FileControl{StopSignal(&stop_), {}}, false);
                total.unchanged += r.counts.unchanged;
                total.changed += r.counts.changed;
                total.added += r.counts.added;
                total.removed += r.counts.removed;
                out_.Write(shown + L": строк без изменений " + Number(r.counts.unchanged) + L", изменённых " +
                           Number(r.counts.changed) + L", новых " + Number(r.counts.added) + L", удалённых " +
                           Number(r.counts.removed) + L"\n");
                continue;
            }
            const Survey survey = SurveyFile(s.path, options_);
            std::wstring line = shown + L": " + (*survey.encoding ? survey.encoding : L"байты") + L", строк " +
                                Number(survey.lines) + L", копий добавится " + Number(survey.copies);
            if (survey.alreadyDoubled)
                line += args_.force ? L", уже продублирован (already doubled), будет продублирован снова"
                                    : L", уже продублирован (already doubled), будет пропущен";
            out_.Write(line + L"\n");
        } catch (const ERunCancelled&) {
            continue;  // said at the top of the next round
        } catch (plat::Exception& e) {
            // As a run would stop there.
            e.AddDetail(s.path);
            if (sources.size() > 1) e.AddDetail(L"Обработано файлов: " + Number(k) + L" из " + Number(sources.size()));
            Failed(e);
            return kExitFailed;
        }
    }
    if (!Quiet()) {
        std::wstring summary = L"Ничего не изменено: это был пробный проход (-n) по " + Number(sources.size()) + L" " +
                               (sources.size() % 10 == 1 && sources.size() % 100 != 11 ? L"файлу." : L"файлам.");
        if (args_.mode == Mode::Refresh) summary += L" " + RefreshSummary(sources.size(), total);
        Say(summary);
    }
    return kExitDone;
}

int Session::Run(RunPlan plan, std::size_t leftOut) {
    const plat::StopOnCtrlC ctrlC(stop_);
    plat::ProgressLine progress(plat::StdStream::Error);
    const std::size_t n = plan.files.size();
    const RunKind kind = plan.kind;
    RunJob job(std::move(plan));
    // As the window reads it: the state every little while, a line of progress once the
    // run has lasted half a second, on a console only.
    for (int ticks = 0; !job.WaitFor(RunJob::kReadEveryMs);) {
        if (stop_) job.Cancel();
        if (++ticks < 10 || Quiet() || !progress.Active()) continue;
        const RunJob::State state = job.Read();
        const std::uint64_t percent = state.totalBytes ? state.bytesDone * 100 / state.totalBytes : 0;
        progress.Show(L"файл " + Number(std::min(state.current + 1, n)) + L" из " + Number(n) + L", " +
                      Number(percent) + L" %");
    }
    job.Wait();
    progress.Clear();
    const RunJob::State state = job.Read();
    const std::vector<std::wstring> stay = job.PutAwayKept(nullptr);

    std::size_t written = 0, doubledAlready = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const RunFile& f = job.Plan().files[k];
        switch (job.Outcomes()[k]) {
            case RunJob::Outcome::AlreadyDoubled:
                ++doubledAlready;
                Say(L"Файл " + plat::Plain(f.path) +
                    L" уже продублирован и оставлен как есть (--force дублирует его снова).");
                break;
            case RunJob::Outcome::Written:
            case RunJob::Outcome::Unchanged:
                ++written;
                if (Verbose()) Say((kind == RunKind::Refresh ? L"Обновлён: " : L"Готов: ") + plat::Plain(f.target));
                break;
            case RunJob::Outcome::NotDone: break;
        }
    }
    int code = kExitDone;
    if (const std::exception_ptr error = job.Error()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Failed(e);
        }
        code = kExitFailed;
    } else if (job.Stopped()) {
        Say(L"Остановлено (Ctrl+C): файл, который обрабатывался, остался как был. Обработано файлов: " +
            Number(state.completed) + L" из " + Number(n) + L".");
        code = kExitFailed;
    } else if (!Quiet()) {
        if (kind == RunKind::Refresh) {
            std::wstring summary = RefreshSummary(written, state.counts);
            if (leftOut > 0) summary += L" Без нового оригинала: " + Number(leftOut) + L".";
            Say(summary);
        } else {
            std::wstring summary = L"Обработано файлов: " + Number(written + doubledAlready) + L" из " + Number(n);
            if (doubledAlready > 0)
                summary += L", из них уже продублированных и оставленных как есть: " + Number(doubledAlready);
            Say(summary + L".");
        }
    }
    // What could not go to the Recycle Bin is named, whatever else was said.
    for (const std::wstring& folder : stay) Say(KeptMessage(folder));
    return code;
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
    if (args.settings) LoadSettings(FindSettingsFiles().read);
    Session session(args, EffectiveOptions(args, Options));
    if (args.mode == Mode::Stdin) return session.Stdin();

    const Targets targets = ResolveTargets(args);
    if (!targets.Ok()) {
        err.Write(targets.exitCode == kExitRefused ? RefusalText(targets.error) : L"vrnlc: " + targets.error + L"\n");
        return targets.exitCode;
    }
    return session.Files(targets);
}

}  // namespace vrnl::console
