#include "settings/Settings.h"

#include <windows.h>

#include "core/Options.h"
#include "core/TempFile.h"
#include "platform/FileUtil.h"
#include "platform/TextFile.h"

namespace vrnl {

namespace {

std::string ToCodePage(UINT codePage, DWORD flags, const std::wstring& text, BOOL* lossy) {
    int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                lossy);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, lossy);
    return out;
}

// Returns false when `bytes` are not valid in that code page (with MB_ERR_INVALID_CHARS).
bool FromCodePage(UINT codePage, DWORD flags, const std::string& bytes, std::wstring& out) {
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n == 0) return false;
    out.assign(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return true;
}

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
    if (text.empty()) return {};
    // UTF-8 as the ANSI code page takes every text; the flags are not allowed for it.
    const UINT acp = GetACP();
    if (acp == CP_UTF8) return ToCodePage(CP_UTF8, 0, text, nullptr);
    BOOL lossy = FALSE;
    std::string ansi = ToCodePage(CP_ACP, WC_NO_BEST_FIT_CHARS, text, &lossy);
    if (!lossy) return ansi;
    return ToCodePage(CP_UTF8, 0, text, nullptr);
}

std::wstring DecodeSettingText(const std::string& bytes) {
    std::wstring text;
    bool high = false;
    for (unsigned char c : bytes) high |= c > 127;
    if (high && FromCodePage(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, text)) return text;
    FromCodePage(CP_ACP, 0, bytes, text);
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
