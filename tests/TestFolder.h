#pragma once
// Helpers shared by the tests: a fresh folder per test, made current, and raw file
// contents in and out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

// A new empty folder under the system's temporary folder, made the current
// directory for the test and removed with everything in it afterwards.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The folder with its trailing backslash.
    const std::wstring& Dir() const { return dir_; }
    // The folder as a directory name, without it: as the lists and the system report it.
    std::wstring Here() const { return dir_.substr(0, dir_.size() - 1); }

private:
    std::wstring dir_;
    std::wstring previous_;
};

void WriteBytes(const std::wstring& name, const std::string& bytes);
std::string ReadBytes(const std::wstring& name);
bool Exists(const std::wstring& name);
// Names of the files in `dir`, sorted.
std::vector<std::wstring> ListFiles(const std::wstring& dir);
void RemoveTree(const std::wstring& dir);

// Wide text for gtest messages.
std::string Narrow(const std::wstring& s);

}  // namespace test

namespace test {

// Another process that holds a file open until this object goes: the way an editor,
// an indexer or a virus scanner holds one. `access` and `share` as for CreateFileW.
class HeldFile {
public:
    HeldFile(const std::wstring& path, unsigned long access, unsigned long share);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
    void* process_ = nullptr;
};

// A helper that a test program can be started as, in a process of its own: what a
// test measures of a whole process (its peak working set) starts there from nothing.
// The function's result is the process's exit code.
using HelperFn = int (*)(const std::vector<std::wstring>& args);
struct HelperRegistration {
    HelperRegistration(const wchar_t* name, HelperFn run);
};
// Starts this test program again as helper `name` with `args`; waits and returns its
// exit code.
unsigned long RunHelper(const std::wstring& name, const std::vector<std::wstring>& args);

// Called first by the test program's main: true when this process was started as a
// helper (it then never returns).
bool RunAsHelper(int argc, wchar_t** argv);

}  // namespace test
