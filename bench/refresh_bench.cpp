// The refresh alone, natively (it has no Windows in it), on a generated text of 100,000
// lines: the time of a first call and the best of 5, the heap the refresh takes at its
// peak, and the process's peak resident memory. Not part of the build:
//
//   g++ -std=c++20 -O2 -I. bench/refresh_bench.cpp core/refresh/*.cpp -o refresh_bench
//   ./refresh_bench few    1 % of the lines changed slightly, 1 % added, 1 % removed
//   ./refresh_bench all    every line that is not empty changed slightly
//
// One case a run, so that the peak memory is that case's. Beside it, composing the
// doubled lines of the same text in memory, the part of a plain doubling run that is
// not reading and writing.

#include <algorithm>
#include <chrono>
#include <new>
#include <cstdio>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/Refresh.h"

// The heap the refresh itself takes, counted at its peak: every allocation through
// operator new, its size kept before it.
namespace {
std::size_t heapNow = 0, heapPeak = 0;
}
void* operator new(std::size_t size) {
    char* block = static_cast<char*>(std::malloc(size + 16));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    heapNow += size;
    heapPeak = std::max(heapPeak, heapNow);
    return block + 16;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    char* block = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) - 16);
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    heapNow -= size;
    std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using Lines = std::vector<std::string>;
using Views = std::vector<std::string_view>;

// Lines of 0 to 120 bytes, a tenth empty and a tenth "#"-led, of words of random
// letters: nearly all unique, as a message file's are.
std::string RandomLine(std::mt19937& rng) {
    const unsigned kind = rng() % 10;
    if (kind == 0) return "";
    std::string line = kind == 1 ? "#" : "";
    const std::size_t length = 1 + rng() % 120;
    while (line.size() < length) {
        line.append(1 + rng() % 9, static_cast<char>('a' + rng() % 26));
        line += ' ';
    }
    line.resize(length);
    return line;
}

void ChangeSlightly(std::string& line, std::mt19937& rng) {
    if (rng() % 2)
        line[rng() % line.size()] = 'X';
    else
        line.insert(rng() % line.size(), 1, 'Y');
}

// The process's resident memory from /proc: now (VmRSS) or at its peak (VmHWM), which
// ResetPeak sets back to now, so that the text's making does not count.
double MemoryMiB(const char* key) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kib = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, key, std::strlen(key)) == 0) kib = std::atof(line + std::strlen(key));
    if (status) std::fclose(status);
    return kib / 1024;
}
void ResetPeak() {
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

template <class F>
double BestMs(F&& f) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const bool all = argc > 1 && std::strcmp(argv[1], "all") == 0;
    const bool skipEmpty = true, skipHashed = true;
    std::mt19937 rng(42);
    Lines text(100000);
    for (std::string& line : text) line = RandomLine(rng);

    // The translated doubled file: each copy over a line of another text.
    Lines doubled;
    for (const std::string& line : text) {
        const bool copy = line.empty() ? !skipEmpty : !(skipHashed && line[0] == '#');
        if (!copy) {
            doubled.push_back(line);
            continue;
        }
        doubled.push_back("#" + line);
        std::string translation = RandomLine(rng);
        if (translation.empty() || translation[0] == '#') translation = "t" + translation;
        doubled.push_back(translation);
    }

    Lines edited;
    std::size_t changed = 0, added = 0, removed = 0, findable = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        std::string line = text[k];
        if (all || k % 100 == 17) {
            if (!line.empty()) {
                ChangeSlightly(line, rng);
                ++changed;
                // What a refresh can find: both lines with copies, of 4 units or more.
                findable += line.size() >= 4 && text[k].size() >= 4 && line[0] != '#' && text[k][0] != '#';
            }
        } else if (k % 100 == 53) {
            ++removed;
            continue;
        }
        edited.push_back(line);
        if (!all && k % 100 == 89) {
            std::string fresh = RandomLine(rng);
            if (fresh.empty() || fresh[0] == '#') fresh = "new " + fresh;
            edited.push_back(fresh);
            ++added;
        }
    }

    // As the caller holds them: each file's text in one buffer, its lines views into it.
    const auto asRead = [](const Lines& lines, std::string& buffer) {
        for (const std::string& line : lines) buffer += line + "\r\n";
        Views views;
        std::size_t at = 0;
        for (const std::string& line : lines) {
            views.emplace_back(buffer.data() + at, line.size());
            at += line.size() + 2;
        }
        return views;
    };
    std::string doubledText, editedText;
    const Views doubledViews = asRead(doubled, doubledText), editedViews = asRead(edited, editedText);
    const std::size_t bytes = doubledText.size();
    Lines().swap(doubled);
    const std::size_t oldLines = text.size(), newLines = edited.size();
    Lines().swap(text);
    Lines().swap(edited);
    malloc_trim(0);  // what the making of the texts took goes back
    ResetPeak();
    const double inputsMiB = MemoryMiB("VmRSS:");

    // The workspace and the result's lines as a run keeps them: the workspace from one
    // refresh to the next, the lines read one new line at a time.
    vrnl::RefreshWorkspace workspace;
    vrnl::RefreshCounts counts;
    std::size_t resultLines = 0;
    const auto refresh = [&] {
        vrnl::Refresh<char>(doubledViews, editedViews, skipEmpty, skipHashed, {'#', '|', ' '}, workspace, counts);
        vrnl::RefreshLine<char> lines[3];
        resultLines = 0;
        for (std::size_t j = 0; j < editedViews.size(); ++j)
            resultLines += vrnl::RefreshedLines<char>(workspace, doubledViews, editedViews, j, lines);
    };
    const std::size_t heapBefore = heapNow;
    heapPeak = heapNow;
    const auto start = std::chrono::steady_clock::now();
    refresh();
    const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double heapMiB = (heapPeak - heapBefore) / 1048576.0, resultMiB = (heapNow - heapBefore) / 1048576.0;
    const double refreshMs = BestMs(refresh);
    const double peakMiB = MemoryMiB("VmHWM:");

    // What a doubling run composes, into one buffer, without its reading and writing.
    std::string composed;
    const double doubleMs = BestMs([&] {
        composed.clear();
        for (const std::string_view line : editedViews) {
            if (!(line.empty() || line[0] == '#')) {
                composed += '#';
                composed += line;
                composed += "\r\n";
            }
            composed += line;
            composed += "\r\n";
        }
    });

    std::printf("case %s: %zu old lines (%zu doubled, %.1f MB), %zu new lines\n", all ? "all" : "few", oldLines,
                doubledViews.size(), bytes / 1e6, newLines);
    std::printf("made: %zu changed (%zu of them lines with copies and 4 units or more), %zu added, %zu removed\n",
                changed, findable, added, removed);
    std::printf("counts: unchanged %zu, changed %zu, added %zu, removed %zu\n", counts.unchanged, counts.changed,
                counts.added, counts.removed);
    std::printf("refresh: first call %.1f ms, best of 5 %.1f ms; composing the doubled text in memory %.1f ms\n",
                firstMs, refreshMs, doubleMs);
    std::printf("refresh's own heap at its peak %.1f MiB, of which its result %.1f MiB (%zu lines)\n", heapMiB,
                resultMiB, resultLines);
    std::printf("process peak %.1f MiB resident, the two texts and their views %.1f MiB before the refresh\n", peakMiB,
                inputsMiB);
}
