#include "support/StoredFile.h"

#include "toolkit/MxCrypt2.h"

#include <gtest/gtest.h>

namespace zeltest {

std::string storedFile(const std::string& firstLine, const std::vector<std::string>& lines,
                       std::uint32_t seed, const std::string& lineEnd) {
    MxCrypt2 cipher(seed);
    std::string text = firstLine + lineEnd;
    for (const std::string& line : lines) {
        EXPECT_TRUE(cipher.encode(line)) << line;
        text += cipher.getResult() + lineEnd;
    }
    return text;
}

} // namespace zeltest
