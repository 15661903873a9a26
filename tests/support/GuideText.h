#pragma once

// The parse-file guide, docs/parse-files.md, read by the flights that follow it: a world's part
// (from its "<!-- world N ... -->" marker to the next "## " heading), a fenced block of the part
// by its info string, the rows of a table that follows a marker comment ("<!-- flight: NAME -->"),
// and a figure of the part's prose found by the words before it.

#include "support/TempDir.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace zeltest {

// The lines of the guide's part for world `world`; empty when the guide has none.
inline std::vector<std::string> guidePart(int world) {
    std::istringstream in(readFile(std::string(ZEL_SOURCE_DIR) + "/docs/parse-files.md"));
    const std::string marker = "<!-- world ";
    std::vector<std::string> part;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) {
            inside = false;
        } else if (line.rfind(marker, 0) == 0) {
            std::istringstream words(line.substr(marker.size()));
            inside = false;
            for (std::string word; words >> word;) {
                inside = inside || word == std::to_string(world);
            }
        }
        if (inside) {
            part.push_back(line);
        }
    }
    return part;
}

// The lines of the part's fenced block whose info string is `info` ("parse example=NAME").
inline std::vector<std::string> guideBlock(const std::vector<std::string>& part,
                                           const std::string& info) {
    std::vector<std::string> block;
    const auto open = std::find(part.begin(), part.end(), "```" + info);
    for (auto line = open == part.end() ? open : open + 1; line != part.end() && *line != "```";
         ++line) {
        block.push_back(*line);
    }
    return block;
}

// The cells, trimmed, of each row of the table after "<!-- MARKER -->", past its header and rule.
inline std::vector<std::vector<std::string>> guideTable(const std::vector<std::string>& part,
                                                        const std::string& marker) {
    std::vector<std::vector<std::string>> rows;
    auto line = std::find(part.begin(), part.end(), "<!-- " + marker + " -->");
    if (line == part.end() || part.end() - line < 3) {
        return rows;
    }
    for (line += 3; line != part.end() && line->rfind("|", 0) == 0; ++line) {
        std::vector<std::string> cells;
        std::istringstream in(line->substr(1));
        for (std::string cell; std::getline(in, cell, '|');) {
            const std::size_t first = cell.find_first_not_of(' ');
            const std::size_t last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        rows.push_back(cells);
    }
    return rows;
}

// The numbers of a text in order, the guide's minus sign "−" read as "-".
inline std::vector<double> guideNumbers(std::string text) {
    const std::string minus = "\u2212";
    for (std::size_t at = text.find(minus); at != std::string::npos; at = text.find(minus, at)) {
        text.replace(at, minus.size(), "-");
    }
    std::vector<double> numbers;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool sign = text[i] == '-' && i + 1 < text.size() &&
                          std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0;
        if (std::isdigit(static_cast<unsigned char>(text[i])) != 0 || sign) {
            char* end = nullptr;
            numbers.push_back(std::strtod(text.c_str() + i, &end));
            i = static_cast<std::size_t>(end - text.c_str()) - 1;
        }
    }
    return numbers;
}

// The first number after `words` in the part's prose (its lines joined by blanks); NaN without.
inline double guideFigure(const std::vector<std::string>& part, const std::string& words) {
    std::string prose;
    for (const std::string& line : part) {
        prose += line + " ";
    }
    const std::size_t at = prose.find(words);
    const std::vector<double> numbers = at == std::string::npos
                                            ? std::vector<double>{}
                                            : guideNumbers(prose.substr(at + words.size()));
    return numbers.empty() ? std::nan("") : numbers.front();
}

} // namespace zeltest
