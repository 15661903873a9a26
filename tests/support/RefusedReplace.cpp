/*
 * Blocks the replacement of a file by putting a folder with something in it where the temporary
 * file would go, and clears that folder away when the object goes.
 */
#include "support/RefusedReplace.h"

#include <gtest/gtest.h>
#include <system_error>
#include <unistd.h>

namespace zeltest {

std::string temporaryOf(const std::string& path) {
    return path + "." + std::to_string(::getpid()) + ".tmp";
}

RefusedReplace::RefusedReplace(const std::string& path) : folder_(temporaryOf(path)) {
    // Not empty, so that nothing removes it as a leftover.
    std::error_code error;
    std::filesystem::create_directories(folder_ / "kept", error);
    EXPECT_FALSE(error) << folder_ << ": " << error.message();
}

RefusedReplace::~RefusedReplace() {
    std::error_code error;
    // With an error code given, a failed removal does not throw out of the destructor.
    std::filesystem::remove_all(folder_, error);
}

} // namespace zeltest
