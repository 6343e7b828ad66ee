#pragma once
// What the tests of what is left to translate share: a few doubled texts, and a hold of
// the reading at a file of the tests' choosing.

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "core/StatsJob.h"

namespace test {

// Two pairs translated; one untranslated under a line of its own; a marked pair over a
// translated and an untranslated one; one of four translated; and a text never doubled,
// which fails at line 1.
inline const std::string kStatsTranslated = "#Hello\r\nПривет\r\n\r\n#Good bye\r\nПока\r\n";
inline const std::string kStatsUntranslated = "# a comment\r\n#Hello\r\nHello\r\n";
inline const std::string kStatsMarked = "#| Good bye\r\n#Good bye!\r\nПока\r\n#a\r\nA\r\n#x\r\nx\r\n";
inline const std::string kStatsQuarter = "#a\r\nА\r\n#b\r\nb\r\n#c\r\nc\r\n#d\r\nd\r\n";
inline const std::string kStatsPlain = "Hello\r\nGood bye\r\n";

// Holds the reading as file `file` starts, until released or asked to stop.
class StatsHold {
public:
    explicit StatsHold(std::size_t file) : file_(file), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~StatsHold() { CloseHandle(event_); }
    StatsHold(const StatsHold&) = delete;
    StatsHold& operator=(const StatsHold&) = delete;
    vrnl::StatsJob::Hooks Hooks() {
        vrnl::StatsJob::Hooks hooks;
        hooks.reading = [this](std::size_t k, const vrnl::StopSignal& stop) {
            if (k != file_) return;
            holding = true;
            while (!stop() && WaitForSingleObject(event_, 5) == WAIT_TIMEOUT) {
            }
            holding = false;
        };
        hooks.ended = [this] { ++ended; };
        return hooks;
    }
    void Release() { SetEvent(event_); }
    std::atomic<bool> holding{false};
    std::atomic<int> ended{0};

private:
    std::size_t file_;
    HANDLE event_;
};

}  // namespace test
