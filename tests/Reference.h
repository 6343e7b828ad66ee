#pragma once
// The reading and doubling rules written plainly, one byte at a time, for checking the
// buffered code against.

#include <string>
#include <vector>

namespace test {

// The lines of `bytes`: a line ends at CR LF or a lone CR, byte 26 ends the text, and
// an empty text (or a last line without its end) still gives a line.
inline std::vector<std::string> ReferenceLines(const std::string& bytes) {
    std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    do {
        line.clear();
        while (i < text.size() && text[i] != '\r') line += text[i++];
        if (i < text.size()) {
            ++i;
            if (i < text.size() && text[i] == '\n') ++i;
        }
        lines.push_back(line);
    } while (i < text.size());
    return lines;
}

// The doubled text: each line under its "#" copy, unless it is empty (or NUL-led) and
// `skipEmpty`, or begins with "#" and `skipHashed`; every line ends in CR LF.
inline std::string ReferenceDoubled(const std::string& bytes, bool skipEmpty, bool skipHashed) {
    std::string out;
    for (const std::string& line : ReferenceLines(bytes)) {
        const bool empty = line.empty() || line[0] == '\0';
        const bool copy = empty ? !skipEmpty : !(skipHashed && line[0] == '#');
        if (copy) out += "#" + line + "\r\n";
        out += line + "\r\n";
    }
    return out;
}

}  // namespace test
