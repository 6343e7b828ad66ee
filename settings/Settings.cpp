#include "settings/Settings.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "core/Options.h"
#include "core/TempNames.h"
#include "platform/io/Encoding.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "platform/io/TextReader.h"
#include "platform/io/TextWriter.h"

namespace vrnl {

namespace {

void WriteFlag(plat::TextWriter& w, Flag f) { w.WriteLine(IsOn(f) ? "1" : "0"); }

void WriteSettings(const std::wstring& path, const TOptions& values) {
    // The user's own folder for it is made when it is first needed.
    const std::wstring dir = plat::ExtractFilePath(path);
    if (!dir.empty() && !plat::DirectoryExists(dir)) plat::MakeFolder(dir);
    plat::TempFile tmp(TempNamesIn(dir));
    plat::TextWriter& w = tmp.Writer();
    WriteFlag(w, values.SkipEmpty);
    WriteFlag(w, values.SkipHashed);
    WriteFlag(w, values.ToSource);
    WriteFlag(w, values.RememberDir);
    WriteFlag(w, values.ConfirmRun);
    w.WriteLine(EncodeSettingText(values.OutExt.str()));
    w.WriteLine(EncodeSettingText(values.LastDir));
    tmp.Finish();
    tmp.MoveTo(path);
}

}  // namespace

constexpr wchar_t kSettingsName[] = L"vrnl.dat";

bool CanWriteIn(const std::wstring& dir) {
    try {
        plat::TempFile probe(TempNamesIn(plat::Join(dir, L"")), 16);
        return true;  // removed again as it goes
    } catch (const plat::Exception&) {
        return false;
    }
}

SettingsFiles FindSettingsFiles(const std::wstring& programDir, const std::wstring& userDir) {
    const std::wstring beside = plat::Join(programDir, kSettingsName);
    if (userDir.empty()) return {beside, beside};
    const std::wstring own = plat::Join(userDir, kSettingsName);
    if (CanWriteIn(programDir)) return {plat::FileExists(beside) || !plat::FileExists(own) ? beside : own, beside};
    // Saved there, so read from there: an older file beside the program would otherwise
    // bring back, at every start, what the user has changed since.
    return {plat::FileExists(own) ? own : beside, own};
}

SettingsFiles FindSettingsFiles() {
    std::wstring userDir;
    PWSTR appData = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &appData)))
        userDir = plat::Join(appData, L"Varnel");
    CoTaskMemFree(appData);
    return FindSettingsFiles(plat::ExtractFilePath(plat::ExecutablePath()), userDir);
}

namespace {

// Starts a text written in UTF-8: the byte order mark, which no path (a drive letter
// first) or extension begins with in the ANSI code pages we meet.
constexpr std::string_view kUtf8Marker = "\xEF\xBB\xBF";

// The longest line a valid value makes: a path of 32,767 UTF-16 units, each at most
// three bytes of UTF-8, behind the marker. A longer line is a bad one.
constexpr std::size_t kMaxLineBytes = kUtf8Marker.size() + 3 * 32767;

}  // namespace

std::string EncodeSettingText(const std::wstring& text) {
    bool lossy = false;
    // UTF-8 as the ANSI code page takes every text as it is.
    std::string ansi = GetACP() == CP_UTF8 ? plat::ToUtf8(text) : plat::ToCodePage(CP_ACP, text, &lossy);
    // ANSI where the code page holds the text, unless its bytes would read as the marker.
    if (!lossy && !ansi.starts_with(kUtf8Marker)) return ansi;
    return std::string(kUtf8Marker) + plat::ToUtf8(text);
}

bool DecodeSettingText(const std::string& bytes, std::wstring& text) {
    if (bytes.starts_with(kUtf8Marker))
        return plat::FromCodePage(CP_UTF8, std::string_view(bytes).substr(kUtf8Marker.size()), text, true);
    return plat::FromCodePage(CP_ACP, bytes, text);
}

bool LoadSettings(const std::wstring& path) {
    SetDefaultOptions();
    if (!plat::FileExists(path)) return false;

    plat::TextReader in(plat::IoChecking::Unchecked);
    in.Open(path);
    std::string line;
    // Each read is checked; the first failure stops the reading and keeps the rest at
    // their defaults. A line too long for any value is read past, and is a bad line.
    bool fits = true;
    auto next = [&] {
        fits = in.ReadLine(line, kMaxLineBytes);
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
    std::wstring text;
    if (ok && (ok = next()) && fits && !line.empty() && DecodeSettingText(line, text)) {
        // What cannot stand in a file name keeps "vnl", as any other bad line keeps its default.
        const ShortString3 ext(text);
        if (IsValidExtension(ext.str())) Options.OutExt = ext;
    }
    if (ok && next() && fits && !line.empty() && DecodeSettingText(line, text)) Options.LastDir = text;
    in.Close();
    return true;
}

void SaveSettings(const std::wstring& path, const std::wstring& currentDir) {
    // LastDir follows the directory list whether or not the file can be written.
    Options.LastDir = currentDir;
    try {
        WriteSettings(path, Options);
    } catch (...) {
        // Nothing is reported at exit.
    }
}

void SaveSettingsChecked(const std::wstring& path, const std::wstring& currentDir, TOptions values) {
    values.LastDir = currentDir;
    try {
        WriteSettings(path, values);
    } catch (plat::Exception& e) {
        e.AddDetail(plat::FullName(path));
        throw;
    }
    Options = std::move(values);
}

}  // namespace vrnl
