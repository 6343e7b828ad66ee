#include "console/Program.h"

#include "console/Arguments.h"
#include "console/Paths.h"
#include "core/Options.h"
#include "platform/io/Console.h"
#include "settings/Settings.h"

namespace vrnl::console {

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

    const Targets targets = ResolveTargets(args);
    if (!targets.Ok()) {
        err.Write(targets.exitCode == kExitRefused ? RefusalText(targets.error) : L"vrnlc: " + targets.error + L"\n");
        return targets.exitCode;
    }

    // The window's options where asked for, found as the window finds them; what the
    // line gives wins over them.
    SetDefaultOptions();
    if (args.settings) LoadSettings(FindSettingsFiles().read);
    const TOptions options = EffectiveOptions(args, Options);
    (void)options;

    // ---- The run starts here: targets.files (or standard input, Mode::Stdin) with
    // `options`, the flags of `args`, a plat::ProgressLine and a plat::StopOnCtrlC. ----
    err.Write(L"not yet\n");
    return 3;
}

}  // namespace vrnl::console
