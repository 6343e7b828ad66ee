#pragma once
// A run as the window runs it, waited for: the same job, started the same way, then a
// wait for its end in place of the window's timer, and what it kept put away as the
// window puts it away (no owner for the system's warnings). For the tests of the run and
// the benchmark's batch rows.

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Composed.h"
#include "core/DoubleFile.h"
#include "core/Options.h"
#include "core/RunJob.h"
#include "core/RunPlan.h"
#include "core/TempNames.h"
#include "platform/io/Names.h"

namespace test {

struct RunEnd {
    std::vector<std::size_t> done;   // files whose source is done, in order
    std::vector<std::wstring> stay;  // folders of old texts that stayed where they are
    bool stopped = false;
};

// Runs `plan` to its end. `done` hears of the files whose source is done, also when the
// run fails; the failure is then raised, once what was kept has been put away.
inline RunEnd RunAndWait(vrnl::RunPlan plan, vrnl::RunJob::Hooks hooks = {},
                         const std::function<void(const vrnl::RunFile&)>& done = {}) {
    vrnl::RunJob job(std::move(plan), std::move(hooks));
    job.Wait();
    RunEnd end;
    end.done = job.Read().done;
    end.stopped = job.Stopped();
    if (done)
        for (std::size_t k : end.done) done(job.Plan().files[k]);
    end.stay = job.PutAwayKept(nullptr);
    if (job.Error()) std::rethrow_exception(job.Error());
    return end;
}

// The answer of a test that expects no question about what a look found: it raises.
inline vrnl::FoundAnswer NoFoundQuestion(const std::wstring&) {
    throw std::logic_error("a question about what a look found, where none was expected");
}

// The run button's run over `list`, bare names in the current directory, waited for:
// nothing when nothing is selected or the question is answered with Cancel.
inline std::optional<RunEnd> RunSelected(const vrnl::FileEntries& list, const vrnl::ConfirmFn& confirm,
                                         const std::function<void(int index)>& deselect = {},
                                         const vrnl::FoundFn& found = NoFoundQuestion) {
    std::optional<vrnl::RunPlan> plan = vrnl::PrepareRun(list, L"", vrnl::Options, confirm, found);
    if (!plan) return std::nullopt;
    return RunAndWait(std::move(*plan), {}, [&](const vrnl::RunFile& f) {
        if (deselect) deselect(f.index);
    });
}

// One file doubled by the transform a run uses, with the Options, its old text given up:
// for the tests of the transform byte for byte.
inline void DoubleFile(const std::wstring& name, const vrnl::DoublingBuffers& buffers = {}) {
    const vrnl::RunFile file = vrnl::PlanFile({-1, name, name}, vrnl::Options);
    const auto composed =
        vrnl::ComposeDoubled(name.empty() ? name : file.path, file.target, file.rewritesSource, vrnl::Options,
                             vrnl::TempNamesIn(plat::ExtractFilePath(file.path)), buffers, {});
    if (composed) vrnl::PutInPlace(*composed, {}, {});
}

}  // namespace test
