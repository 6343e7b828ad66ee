#pragma once
// A run as the window runs it, waited for: the same job, started the same way, ended by
// the run's own end, what it kept put away as the window puts it away (no owner for the
// system's warnings). For the tests of the run.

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

// Runs `plan` to its end, through the run's own end (RunJob::Finish). `done` hears of the
// files rewritten in place, also when the run fails; the failure is then raised, once what
// was kept has been put away.
inline vrnl::RunJob::End RunAndWait(vrnl::RunPlan plan, vrnl::RunJob::Hooks hooks = {},
                                    const std::function<void(const vrnl::RunFile&)>& done = {}) {
    vrnl::RunJob job(std::move(plan), std::move(hooks));
    vrnl::RunJob::End end = job.Finish(nullptr);
    if (done)
        for (std::size_t k : end.rewrittenInPlace) done(job.Plan().files[k]);
    if (end.error) std::rethrow_exception(end.error);
    return end;
}

// The answer of a test that expects no question about what a look found: it raises.
inline vrnl::FoundAnswer NoFoundQuestion(const std::wstring&) {
    throw std::logic_error("a question about what a look found, where none was expected");
}

// The run button's run over `list`, bare names in the current directory, waited for:
// nothing when nothing is selected or the question is answered with Cancel.
inline std::optional<vrnl::RunJob::End> RunSelected(const vrnl::FileEntries& list, const vrnl::ConfirmFn& confirm,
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
