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
// Raises std::runtime_error, with the system's code, when the file cannot be opened.
std::string ReadBytes(const std::wstring& name);
// The same without raising: false, with the system's code in `error`, when the open fails.
bool TryReadBytes(const std::wstring& name, std::string& bytes, unsigned long& error);
// Bytes as a test message shows them: control bytes escaped, long contents cut.
std::string Printable(const std::string& bytes);
bool Exists(const std::wstring& name);
// Names of the files in `dir`, sorted.
std::vector<std::wstring> ListFiles(const std::wstring& dir);
void RemoveTree(const std::wstring& dir);

// Checks `done` every 10 ms until it holds or `timeoutMs` has passed, running `pump`
// (when given) in between to handle this thread's messages. A check that raises is a
// "not yet" too (a file being put in place cannot be opened for an instant); at the
// deadline the result says what the last check raised.
::testing::AssertionResult WaitFor(const std::function<bool()>& done, int timeoutMs, void (*pump)() = nullptr);
// The same for a check that says what it saw (`seen`), which the failure then shows.
::testing::AssertionResult WaitFor(const std::function<bool(std::string& seen)>& done, int timeoutMs,
                                   void (*pump)() = nullptr);
// Waits until file `name` holds exactly `expected`; an open that fails is a "not yet".
// At the deadline the failure shows the last bytes read, or the last open's error code.
::testing::AssertionResult WaitForBytes(const std::wstring& name, const std::string& expected, int timeoutMs,
                                        void (*pump)() = nullptr);

// Wide text for gtest messages.
std::string Narrow(const std::wstring& s);

}  // namespace test
