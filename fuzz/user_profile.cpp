// The user profile's reader on any file: the input is the data folder's
// "persistence/profile.txt", read as the program entry reads it. A profile that is there is
// never rewritten, whether it reads or is refused; one that reads has a key and a name as the
// profile keeps them, and one that is refused says which file.
#include "fuzz/FuzzSupport.h"
#include "game/UserProfile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

bool kept(const std::string& text, std::size_t maxLength) {
    return cleanProfileText(text, maxLength) == text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::create_directories(zelfuzz::scratchFolder() + "/persistence");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = zelfuzz::scratchFolder() + "/";
    const std::string path = profilePath(folder);
    const std::string input(reinterpret_cast<const char*>(data), size);
    zelfuzz::writeFile(path, input);

    std::string failure;
    const UserProfile profile = loadUserProfile(folder, nullptr, failure);
    zelfuzz::check(zelfuzz::readFile(path) == input, "an existing profile is never rewritten");
    if (!failure.empty()) {
        zelfuzz::check(failure.find(path) != std::string::npos, "a refusal names the file");
        zelfuzz::check(profile.userKey.empty() && profile.userName.empty(),
                       "a refused profile is not used");
        return 0;
    }
    zelfuzz::check(!profile.userKey.empty() && !profile.userName.empty(),
                   "a profile that reads has a key and a name");
    zelfuzz::check(kept(profile.userKey, kMaxEmailLength) &&
                       kept(profile.userName, kMaxUserNameLength) &&
                       kept(profile.email, kMaxEmailLength),
                   "the texts are printable ASCII without commas, as the records take them");
    // The same file reads the same again.
    std::string again;
    const UserProfile second = loadUserProfile(folder, nullptr, again);
    zelfuzz::check(again.empty() && second.userKey == profile.userKey &&
                       second.userName == profile.userName && second.userId == profile.userId &&
                       second.feedbackCode == profile.feedbackCode,
                   "a profile reads alike twice");
    return 0;
}
