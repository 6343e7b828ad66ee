#pragma once
// The reading and doubling rules written plainly, one unit at a time, for checking the
// buffered code against. A text is a string of code units: bytes (std::string), or
// the values of 16-bit or 32-bit units (std::u32string holds either).

#include <string>
#include <vector>

namespace test {

// The lines of `units`: a line ends at CR LF or a lone CR, unit 26 ends the text, and
// an empty text (or a last line without its end) still gives a line.
template <typename Text>
std::vector<Text> ReferenceLines(const Text& units) {
    using U = typename Text::value_type;
    const Text text = units.substr(0, units.find(U(26)));
    std::vector<Text> lines;
    Text line;
    std::size_t i = 0;
    do {
        line.clear();
        while (i < text.size() && text[i] != U(13)) line += text[i++];
        if (i < text.size()) {
            ++i;
            if (i < text.size() && text[i] == U(10)) ++i;
        }
        lines.push_back(line);
    } while (i < text.size());
    return lines;
}

// The doubled text: each line under its "#" copy, unless it is empty (or NUL-led) and
// `skipEmpty`, or begins with "#" and `skipHashed`; every line ends in CR LF.
template <typename Text>
Text ReferenceDoubled(const Text& units, bool skipEmpty, bool skipHashed) {
    using U = typename Text::value_type;
    const Text lineEnd{U(13), U(10)};
    Text out;
    for (const Text& line : ReferenceLines(units)) {
        const bool empty = line.empty() || line[0] == U(0);
        const bool copy = empty ? !skipEmpty : !(skipHashed && line[0] == U('#'));
        if (copy) out += U('#') + line + lineEnd;
        out += line + lineEnd;
    }
    return out;
}

}  // namespace test
