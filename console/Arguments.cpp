/*
 * Turns the command line into a ConsoleArgs record or a refusal text in Russian, and later lays
 * the options given over a base set. The work has two passes: the arguments are read left to
 * right, each option looked up in kOptions and applied to the record, then the combination as a
 * whole is checked. What can be judged only once the line has ended waits in the Reader's members
 * between the passes. A fault in either pass comes back as text in ParsedArgs::error, not as an
 * exception.
 */
#include "console/Arguments.h"

#include <cstddef>

#include "console/OptionTable.h"
#include "platform/io/FileMask.h"

namespace vrnl::console {

namespace {

const OptionEntry* FindShort(wchar_t c) {
    for (const OptionEntry& o : kOptions)
        if (o.shortName == c) return &o;
    return nullptr;
}

const OptionEntry* FindLong(std::wstring_view name) {
    for (const OptionEntry& o : kOptions)
        if (name == o.longName) return &o;
    return nullptr;
}

std::wstring Quoted(std::wstring_view s) { return L"«" + std::wstring(s) + L"»"; }

// Why `ext` cannot be the sibling's extension, or "".
std::wstring ExtensionFault(const std::wstring& ext) {
    // The length is tested first, so front() below has a character to read. ".bak" has four
    // characters and gets the hint about the dot as well.
    if (ext.size() > ShortString3::kCapacity) {
        std::wstring why = L"расширение " + Quoted(ext) + L" длиннее трёх знаков";
        if (ext.front() == L'.') why += L" (оно пишется без точки)";
        return why;
    }
    if (!IsValidExtension(ext)) return L"в расширении " + Quoted(ext) + L" есть знак, недопустимый в имени файла";
    return {};
}

// Why `mask` cannot pick a folder's files, or "": it needs a pattern, and a pattern is
// a file name with wildcards.
std::wstring MaskFault(const std::wstring& mask) {
    const std::vector<std::wstring> patterns = plat::SplitMask(mask);
    if (patterns.empty()) return L"в маске " + Quoted(mask) + L" нет ни одного шаблона";
    // Each pattern is a copy because its wildcards are erased before the test: "*.txt" is checked
    // as ".txt".
    for (std::wstring pattern : patterns) {
        std::erase_if(pattern, [](wchar_t c) { return c == L'*' || c == L'?'; });
        if (!IsValidExtension(pattern)) return L"в маске " + Quoted(mask) + L" есть знак, недопустимый в имени файла";
    }
    return {};
}

// Good for one Read(): the position, the error and the collected facts are not reset. It keeps a
// reference to the arguments, so they must outlive it.
class Reader {
public:
    explicit Reader(const std::vector<std::wstring>& argv) : argv_(argv) {}

    ParsedArgs Read() {
        ParsedArgs parsed;
        if (!ReadAll(parsed.args)) {
            parsed.error = error_;
            return parsed;
        }
        // Help and version skip the combined check, so "--help" alone is not refused for naming no
        // path.
        if (parsed.args.command != Command::Run) return parsed;
        parsed.error = Check(parsed.args);
        return parsed;
    }

private:
    bool Fail(std::wstring why) {
        error_ = std::move(why);
        return false;
    }

    // False on the first fault, in error_. Stops at --help or --version.
    bool ReadAll(ConsoleArgs& args) {
        bool onlyPaths = false;
        for (i_ = 0; i_ < argv_.size(); ++i_) {
            const std::wstring& a = argv_[i_];
            // Tested before onlyPaths, so "-" still means standard input after "--".
            if (a == L"-") {
                ++stdinNamed_;
                continue;
            }
            // An empty argument becomes a path here, and whatever passes has at least two
            // characters, which makes a[1] below valid. A second "--" is a path too.
            if (onlyPaths || a.size() < 2 || a[0] != L'-') {
                args.paths.push_back(a);
                continue;
            }
            if (a == L"--") {
                onlyPaths = true;
                continue;
            }
            if (!(a[1] == L'-' ? ReadLong(args, a) : ReadShortGroup(args, a))) return false;
            if (args.command != Command::Run) return true;
        }
        return true;
    }

    bool ReadLong(ConsoleArgs& args, const std::wstring& a) {
        const std::size_t eq = a.find(L'=');
        // For "--ext=bak" eq is 5, so the name is the 3 characters from 2, "ext", and the value is
        // "bak". "--ext=" gives an empty value and does not take the next argument.
        const std::wstring name = a.substr(2, eq == std::wstring::npos ? std::wstring::npos : eq - 2);
        const std::wstring spelled = L"--" + name;
        const OptionEntry* option = FindLong(name);
        if (!option) return Fail(L"неизвестный параметр " + Quoted(spelled));
        std::wstring value;
        if (!option->value) {
            if (eq != std::wstring::npos) return Fail(L"у параметра " + Quoted(spelled) + L" не бывает значения");
        } else if (eq != std::wstring::npos) {
            value = a.substr(eq + 1);
        } else if (!NextValue(spelled, value)) {
            return false;
        }
        return Apply(args, *option, spelled, value);
    }

    // "-rxbak" applies r at j = 1, then x at j = 2 takes the rest, "bak", and ends the group.
    bool ReadShortGroup(ConsoleArgs& args, const std::wstring& a) {
        for (std::size_t j = 1; j < a.size(); ++j) {
            const std::wstring spelled = std::wstring(L"-") + a[j];
            const OptionEntry* option = FindShort(a[j]);
            if (!option) {
                std::wstring why = L"неизвестный параметр " + Quoted(spelled);
                if (a.size() > 2) why += L" в " + Quoted(a);
                return Fail(why);
            }
            if (!option->value) {
                if (!Apply(args, *option, spelled, {})) return false;
                // Leaves the rest of the group unread: in "-hz" the unknown z is not reported.
                if (args.command != Command::Run) return true;
                continue;
            }
            std::wstring value = a.substr(j + 1);
            if (value.empty() && !NextValue(spelled, value)) return false;
            return Apply(args, *option, spelled, value);
        }
        return true;
    }

    // The argument after the option as its value. One that looks like an option (or
    // is "-") is not taken: "-x -r" is far likelier a forgotten EXT than an extension.
    bool NextValue(const std::wstring& spelled, std::wstring& value) {
        // An empty next argument is accepted, which is how -x "" arrives.
        if (i_ + 1 >= argv_.size() || (!argv_[i_ + 1].empty() && argv_[i_ + 1][0] == L'-'))
            return Fail(L"у параметра " + Quoted(spelled) + L" нет значения");
        // Moves the shared index, so ReadAll's loop does not read the value again as a path.
        value = argv_[++i_];
        return true;
    }

    bool Apply(ConsoleArgs& args, const OptionEntry& option, const std::wstring& spelled, const std::wstring& value) {
        // Only the first such option is kept, for Check to name if "-" turns up anywhere on the
        // line.
        if (option.aboutFiles && aboutFiles_.empty()) aboutFiles_ = spelled;
        switch (option.id) {
            case Opt::InPlace: args.inPlace = true; break;
            case Opt::Ext: {
                const std::wstring fault = ExtensionFault(value);
                if (!fault.empty()) return Fail(fault);
                // An extension left from an earlier -x stays in the record after a later -i, but
                // EffectiveOptions reads it only when inPlace is false.
                args.inPlace = false;
                args.ext = value;
                break;
            }
            case Opt::CopyEmpty: args.copyEmpty = true; break;
            case Opt::CopyHashed: args.copyHashed = true; break;
            case Opt::Settings: args.settings = true; break;
            case Opt::Recursive: args.recursive = true; break;
            case Opt::Mask: {
                const std::wstring fault = MaskFault(value);
                if (!fault.empty()) return Fail(fault);
                args.mask = value;
                break;
            }
            case Opt::Refresh:
                if (value.empty()) return Fail(L"у параметра " + Quoted(spelled) + L" пустое значение");
                args.mode = Mode::Refresh;
                args.refreshNew = value;
                break;
            case Opt::DryRun: args.dryRun = true; break;
            case Opt::NoKeep: args.noKeep = true; break;
            case Opt::Force: args.force = true; break;
            // Kept apart from args.mode, which --refresh also sets; otherwise the later of the two
            // would hide the earlier and Check could not refuse the pair.
            case Opt::Stats: stats_ = true; break;
            case Opt::Check: check_ = spelled; break;
            case Opt::AddNew: args.addNew = true; break;
            case Opt::Quiet: args.verbosity = Verbosity::Quiet; break;
            case Opt::Verbose: args.verbosity = Verbosity::Verbose; break;
            case Opt::Help: args.command = Command::Help; break;
            case Opt::Version: args.command = Command::Version; break;
        }
        return true;
    }

    // What the whole line must hold together.
    std::wstring Check(ConsoleArgs& args) const {
        // Standard input returns before the tests below. Nothing slips by, since --stats, --check,
        // --refresh, --add-new and -n are all marked aboutFiles and refused here.
        if (stdinNamed_ > 0) {
            if (stdinNamed_ > 1 || !args.paths.empty())
                return L"стандартный ввод («-») нельзя сочетать с другими путями";
            if (!aboutFiles_.empty())
                return L"параметр " + Quoted(aboutFiles_) + L" не применим к стандартному вводу («-»)";
            args.mode = Mode::Stdin;
            return {};
        }
        if (stats_) {
            if (args.mode == Mode::Refresh) return L"параметры «--stats» и «--refresh» нельзя сочетать";
            if (args.dryRun) return L"параметр «--stats» и так ничего не меняет: «-n» при нём не нужен";
            args.mode = Mode::Stats;
            args.check = !check_.empty();
        } else if (!check_.empty()) {
            return L"параметр «--check» применим только с «--stats»";
        }
        // Must follow the --stats block, which settles the mode: "--stats --add-new" is refused
        // here.
        if (args.addNew && args.mode != Mode::Refresh) return L"параметр «--add-new» применим только с «--refresh»";
        if (args.paths.empty()) return L"не названо ни одного файла или папки";
        return {};
    }

    const std::vector<std::wstring>& argv_;
    std::size_t i_ = 0;
    std::wstring error_;
    // A count, not a flag, because a second "-" is refused.
    int stdinNamed_ = 0;
    std::wstring aboutFiles_;  // the first option given that is about files, as spelled
    bool stats_ = false;
    std::wstring check_;  // --check as spelled, when given
};

}  // namespace

ParsedArgs ParseArguments(const std::vector<std::wstring>& argv) { return Reader(argv).Read(); }

TOptions EffectiveOptions(const ConsoleArgs& args, const TOptions& base) {
    TOptions options = base;
    // inPlace has three states: when not given, both ToSource and OutExt stay as in the base; with
    // -i only ToSource changes.
    if (args.inPlace) {
        options.ToSource = ToFlag(*args.inPlace);
        if (!*args.inPlace) options.OutExt = args.ext;
    }
    // The sense is inverted: copying means not skipping. These options can only switch skipping
    // off, so a false value leaves the base's choice.
    if (args.copyEmpty) options.SkipEmpty = ToFlag(false);
    if (args.copyHashed) options.SkipHashed = ToFlag(false);
    return options;
}

}  // namespace vrnl::console
