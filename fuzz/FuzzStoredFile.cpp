/*
 * Turns readable text into its stored form line by line, with one cipher object serving the whole
 * text.
 */
#include "fuzz/FuzzSupport.h"
#include "toolkit/MxCrypt2.h"

namespace zelfuzz {

std::string enciphered(const std::string& source) {
    MxCrypt2 cipher(1u);
    std::string file;
    std::size_t start = 0;
    bool first = true;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        const bool ended = end != std::string::npos;
        if (!ended) {
            end = source.size();
        }
        const std::string line = source.substr(start, end - start);
        if (!first && cipher.encode(line)) {
            file += cipher.getResult();
        } else {
            file += line;
        }
        if (ended) {
            file += '\n';
        }
        first = false;
        // For "a\nb" start goes 0, 2, 4; the last step passes the size of 3 and ends the loop.
        start = end + 1;
    }
    return file;
}

} // namespace zelfuzz
