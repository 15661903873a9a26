/*
 * Makes enciphered text for tests: a whole data file, or one line with a single damaged bit that
 * still deciphers.
 */
#include "support/StoredFile.h"

#include "support/Capture.h"
#include "toolkit/MxCrypt2.h"

#include <gtest/gtest.h>

namespace zeltest {

std::string storedFile(const std::string& firstLine, const std::vector<std::string>& lines,
                       std::uint32_t seed, const std::string& lineEnd) {
    // One cipher serves all the lines, so the output depends on their order as well as on the
    // seed.
    MxCrypt2 cipher(seed);
    std::string text = firstLine + lineEnd;
    for (const std::string& line : lines) {
        EXPECT_TRUE(cipher.encode(line)) << line;
        text += cipher.getResult() + lineEnd;
    }
    return text;
}

std::string flippedLine(const std::string& text,
                        const std::function<bool(const std::string& read)>& wanted) {
    MxCrypt2 reader(1);
    // The cipher names every flip it refuses; those lines are not the test's.
    StdoutCapture refusals;
    for (std::uint32_t seed = 1; seed <= 64; ++seed) {
        MxCrypt2 cipher(seed);
        cipher.encode(text);
        const std::string stored = cipher.getResult();
        // Tries each bit of the stored line in turn: 10 stored characters give 80 flips per seed.
        for (std::size_t i = 0; i < stored.size(); ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                std::string flipped = stored;
                flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
                // The result is read only after decode succeeds, and a flip that still gives the
                // original text does not count.
                if (reader.decode(flipped) && reader.getResult() != text &&
                    wanted(reader.getResult())) {
                    return flipped;
                }
            }
        }
    }
    // A non-fatal failure, so the function still goes on to return a string.
    ADD_FAILURE() << "no single-bit flip of the stored " << text << " deciphers to the text wanted";
    MxCrypt2 cipher(1);
    cipher.encode(text);
    return cipher.getResult();
}

} // namespace zeltest
