// The refresh alone, natively (it has no Windows in it), on a generated text of 100,000
// lines: time (best of 5) and the process's peak memory. Not part of the build:
//
//   g++ -std=c++20 -O2 -I. bench/refresh_bench.cpp core/Refresh.cpp -o refresh_bench
//   ./refresh_bench few    1 % of the lines changed slightly, 1 % added, 1 % removed
//   ./refresh_bench all    every line that is not empty changed slightly
//
// One case a run, so that the peak memory is that case's. Beside it, composing the
// doubled lines of the same text in memory, the part of a plain doubling run that is
// not reading and writing.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/Refresh.h"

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
        line.insert(rng() % line.size(), "Y");
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

template <class F>
double BestMs(F&& f) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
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
    std::size_t changed = 0, added = 0, removed = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        std::string line = text[k];
        if (all || k % 100 == 17) {
            if (!line.empty()) {
                ChangeSlightly(line, rng);
                ++changed;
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

    const Views doubledViews(doubled.begin(), doubled.end()), editedViews(edited.begin(), edited.end());
    std::size_t bytes = 0;
    for (const std::string& line : doubled) bytes += line.size() + 2;
    const double inputsMiB = PeakMiB();

    std::vector<vrnl::RefreshLine<char>> out;
    vrnl::RefreshCounts counts;
    const double refreshMs = BestMs([&] {
        vrnl::Refresh<char>(doubledViews, editedViews, skipEmpty, skipHashed, {'#', '|', ' '}, out, counts);
    });
    const double peakMiB = PeakMiB();

    // What a doubling run composes, into one buffer, without its reading and writing.
    std::string composed;
    const double doubleMs = BestMs([&] {
        composed.clear();
        for (const std::string& line : edited) {
            if (!(line.empty() || line[0] == '#')) {
                composed += '#';
                composed += line;
                composed += "\r\n";
            }
            composed += line;
            composed += "\r\n";
        }
    });

    std::printf("case %s: %zu old lines (%zu doubled, %.1f MB), %zu new lines\n", all ? "all" : "few", text.size(),
                doubled.size(), bytes / 1e6, edited.size());
    std::printf("made: %zu changed, %zu added, %zu removed\n", changed, added, removed);
    std::printf("counts: unchanged %zu, changed %zu, added %zu, removed %zu\n", counts.unchanged, counts.changed,
                counts.added, counts.removed);
    std::printf("refresh %.1f ms (best of 5); composing the doubled text in memory %.1f ms\n", refreshMs, doubleMs);
    std::printf("peak memory %.1f MiB, of which the inputs %.1f MiB\n", peakMiB, inputsMiB);
}
