#pragma once
// Helpers shared by the tests: a fresh folder per test, made current, raw file
// contents in and out, and waiting with a deadline.

#include <gtest/gtest.h>

#include <functional>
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

// Checks `done` every 10 ms until it holds or `timeoutMs` has passed, running `pump`
// (when given) in between to handle this thread's messages; returns done().
bool WaitFor(const std::function<bool()>& done, int timeoutMs, void (*pump)() = nullptr);

// Wide text for gtest messages.
std::string Narrow(const std::wstring& s);

}  // namespace test
