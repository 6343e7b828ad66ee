#include "settings/Settings.h"

#include <windows.h>

#include "core/Options.h"
#include "core/TempFile.h"
#include "platform/Encoding.h"
#include "platform/FileUtil.h"
#include "platform/TextFile.h"

namespace vrnl {

namespace {

void WriteFlag(plat::TextWriter& w, Flag f) { w.WriteLine(IsOn(f) ? "1" : "0"); }

void WriteSettings(const std::wstring& path, const std::wstring& currentDir) {
    TempFile tmp(plat::ExtractFilePath(path));
    plat::TextWriter& w = tmp.Writer();
    WriteFlag(w, Options.SkipEmpty);
    WriteFlag(w, Options.SkipHashed);
    WriteFlag(w, Options.ToSource);
    WriteFlag(w, Options.RememberDir);
    WriteFlag(w, Options.ConfirmRun);
    w.WriteLine(EncodeSettingText(Options.OutExt.str()));
    Options.LastDir = currentDir;
    w.WriteLine(EncodeSettingText(Options.LastDir));
    tmp.Finish();
    tmp.MoveTo(path);
}

}  // namespace

std::wstring SettingsPath() { return plat::ExtractFilePath(plat::ExecutablePath()) + L"vrnl.dat"; }

std::string EncodeSettingText(const std::wstring& text) {
    // UTF-8 as the ANSI code page takes every text (and allows no lossiness test).
    if (GetACP() == CP_UTF8) return plat::ToUtf8(text);
    bool lossy = false;
    std::string ansi = plat::ToCodePage(CP_ACP, text, &lossy);
    return lossy ? plat::ToUtf8(text) : ansi;
}

std::wstring DecodeSettingText(const std::string& bytes) {
    std::wstring text;
    bool high = false;
    for (unsigned char c : bytes) high |= c > 127;
    if (high && plat::FromCodePage(CP_UTF8, bytes, text, true)) return text;
    plat::FromCodePage(CP_ACP, bytes, text);
    return text;
}

bool LoadSettings(const std::wstring& path) {
    SetDefaultOptions();
    if (!plat::FileExists(path)) return false;

    plat::TextReader in(plat::IoChecking::Unchecked);
    in.Open(path);
    std::string line;
    // Each read is checked; the first failure stops the reading and keeps the rest at
    // their defaults.
    auto next = [&] {
        in.ReadLine(line);
        return in.IOResult() == 0;
    };
    Flag* const flags[] = {&Options.SkipEmpty, &Options.SkipHashed, &Options.ToSource, &Options.RememberDir,
                           &Options.ConfirmRun};
    bool ok = true;
    for (Flag* flag : flags) {
        if (!(ok = next())) break;
        if (line == "1") *flag = 1;
        if (line == "0") *flag = 0;
    }
    if (ok && (ok = next()) && !line.empty()) Options.OutExt = DecodeSettingText(line);
    if (ok && next() && !line.empty()) Options.LastDir = DecodeSettingText(line);
    in.Close();
    return true;
}

void SaveSettings(const std::wstring& path, const std::wstring& currentDir) {
    try {
        WriteSettings(path, currentDir);
    } catch (...) {
        // Nothing is reported at exit; LastDir still follows the directory list.
        Options.LastDir = currentDir;
    }
}

void SaveSettingsChecked(const std::wstring& path, const std::wstring& currentDir) { WriteSettings(path, currentDir); }

}  // namespace vrnl
