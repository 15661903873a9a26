#include "game/UserProfile.h"

#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/Settings.h"
#include "toolkit/FieldList.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kFallbackUserName = "user";

// The user name, never empty: the typed or stored one, else the login name, else "user".
std::string nameOrFallback(const std::string& name) {
    if (!name.empty()) {
        return name;
    }
    const std::string login = cleanProfileText(loginName(), kMaxUserNameLength);
    return login.empty() ? kFallbackUserName : login;
}

std::string profileText(const UserProfile& profile) {
    return "UserKey:" + profile.userKey + "\nUserName:" + profile.userName +
           "\nEmail:" + profile.email + "\nUserId:" + std::to_string(profile.userId) +
           "\nFeedbackCode:" + std::to_string(profile.feedbackCode) + "\n";
}

// Writes the whole file, readable and writable by the user only.
bool writePrivateFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t written = 0;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        if (ok) {
            written += static_cast<std::size_t>(n);
        }
    }
    return ::close(fd) == 0 && ok;
}

void reportUnwritable(const std::string& path) {
    consoleLine("Cannot write the user profile " + path + "; it is used for this run only.");
}

std::string askConsole(std::istream& console, const char* prompt) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    std::string line;
    readTextLine(console, line);
    return line;
}

} // namespace

std::string profilePath(const std::string& dataFolder) {
    return dataFolder + "persistence/profile.txt";
}

std::string cleanProfileText(const std::string& text, std::size_t maxLength) {
    std::string kept;
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code <= 126 && c != ',') {
            kept.push_back(c);
        }
    }
    const std::size_t first = kept.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    kept = kept.substr(first, kept.find_last_not_of(' ') - first + 1);
    if (kept.size() > maxLength) {
        kept.resize(maxLength);
        kept.erase(kept.find_last_not_of(' ') + 1);
    }
    return kept;
}

std::string makeUserKey() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string key;
    while (key.size() < kUserKeyLength) {
        key.push_back(alphabet[pick(device)]);
    }
    return key;
}

std::string loginName() {
    const passwd* user = getpwuid(getuid());
    if (user != nullptr && user->pw_name != nullptr) {
        return user->pw_name;
    }
    return {};
}

UserProfile loadUserProfile(const std::string& dataFolder, std::istream* console) {
    const std::string path = profilePath(dataFolder);
    UserProfile profile;
    std::ifstream in(path);
    if (!in) {
        if (console != nullptr) {
            profile.userName =
                cleanProfileText(askConsole(*console, "User name: "), kMaxUserNameLength);
            profile.email =
                cleanProfileText(askConsole(*console, "E-mail address: "), kMaxEmailLength);
        }
        profile.userName = nameOrFallback(profile.userName);
        profile.userKey = makeUserKey();
        if (writePrivateFile(path, profileText(profile))) {
            consoleLine("Created user profile: " + path);
        } else {
            reportUnwritable(path);
        }
        return profile;
    }

    std::vector<std::string> lines;
    std::string line;
    while (readTextLine(in, line)) {
        lines.push_back(line);
        std::string key;
        std::string value;
        splitKeyValue(line, key, value);
        if (key == "UserKey") {
            // A hand-edited key is kept (the research log names it), made safe for the log's
            // comma-separated header.
            profile.userKey = cleanProfileText(value, kMaxEmailLength);
        } else if (key == "UserName") {
            profile.userName = cleanProfileText(value, kMaxUserNameLength);
        } else if (key == "Email") {
            profile.email = cleanProfileText(value, kMaxEmailLength);
        } else if (key == "UserId") {
            profile.userId = Tarn::toInt(value);
        } else if (key == "FeedbackCode") {
            profile.feedbackCode = Tarn::toInt(value);
        }
    }
    in.close();
    profile.userName = nameOrFallback(profile.userName);

    if (profile.userKey.empty()) {
        // A key is made once; the other lines (and any the game does not know) stay as they are.
        profile.userKey = makeUserKey();
        std::string text = "UserKey:" + profile.userKey + "\n";
        for (const std::string& kept : lines) {
            std::string key;
            std::string value;
            splitKeyValue(kept, key, value);
            if (key != "UserKey") {
                text += kept + "\n";
            }
        }
        if (!writePrivateFile(path, text)) {
            reportUnwritable(path);
        }
    }
    return profile;
}
