#include "game/UserProfile.h"

#include "framework/PersistenceLayer.h"
#include "framework/PlainText.h"
#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/DataFolder.h"
#include "game/Settings.h"
#include "platform/RegularFile.h"
#include "toolkit/FieldList.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <pwd.h>
#include <random>
#include <sstream>
#include <unistd.h>

namespace {

constexpr const char* kFallbackUserName = "user";

// The user name, never empty: the typed one, else the login name, else "user".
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

std::string askConsole(std::istream& console, const char* prompt) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    std::string line;
    readTextLine(console, line);
    return line;
}

// Text as a profile holds it: printable ASCII and the tab. A byte outside it is refused, not
// dropped: dropped, it would make the name another one (a damaged "zeltest" read as "zelest"),
// and the milestone files of the real name would be set aside as another user's.
bool isText(const std::string& line) {
    return std::none_of(line.begin(), line.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return (code < 32 && c != '\t') || code >= 127;
    });
}

// Why a typed text was stored otherwise than typed.
std::string keptCharacters(std::size_t maxLength) {
    return "the profile keeps only printable ASCII characters other than the comma, at most " +
           std::to_string(maxLength);
}

// A new profile's name and address from the console. What the profile stores of a typed text
// is said when it is not what was typed: a name as it is stored, and an address that lost
// characters is asked for again (another, plausible address would reach nobody), until one
// is kept whole or none is given.
void askNameAndEmail(std::istream& console, UserProfile& profile) {
    const std::string typedName(Tarn::withoutBlankEnds(askConsole(console, "User name: ")));
    profile.userName = nameOrFallback(cleanProfileText(typedName, kMaxUserNameLength));
    if (profile.userName != typedName) {
        consoleLine("The user name is stored as \"" + profile.userName + "\"" +
                    (typedName.empty() ? "." : ": " + keptCharacters(kMaxUserNameLength) + "."));
    }
    while (true) {
        const std::string typedEmail(
            Tarn::withoutBlankEnds(askConsole(console, "E-mail address: ")));
        profile.email = cleanProfileText(typedEmail, kMaxEmailLength);
        if (profile.email == typedEmail) {
            return;
        }
        consoleLine("That address would be stored as \"" + profile.email + "\": " +
                    keptCharacters(kMaxEmailLength) + ". Type it again, or press Enter for none.");
    }
}

// Reads the profile's lines; the reason of the first problem (its line named) in failure.
UserProfile readProfile(const std::string& path, const std::string& content, std::string& failure) {
    UserProfile profile;
    // Each keyword fills a text (cleaned, at most maxLength characters) or a number.
    struct Field {
        const char* keyword;
        std::string* text;
        std::size_t maxLength;
        int* number;
        bool required;
        bool seen;
    };
    Field fields[] = {
        {"UserKey", &profile.userKey, kMaxEmailLength, nullptr, true, false},
        {"UserName", &profile.userName, kMaxUserNameLength, nullptr, true, false},
        {"Email", &profile.email, kMaxEmailLength, nullptr, false, false},
        {"UserId", nullptr, 0, &profile.userId, false, false},
        {"FeedbackCode", nullptr, 0, &profile.feedbackCode, false, false},
    };
    const std::string refused = "The user profile " + path + " cannot be read: ";
    std::istringstream in(content);
    std::string line;
    for (int number = 1; readTextLine(in, line); ++number) {
        const std::string where = "line " + std::to_string(number);
        if (!isText(line)) {
            failure = refused + where + " is not text.";
            return {};
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        std::string key;
        std::string value;
        splitKeyValue(line, key, value);
        if (key.empty()) {
            failure = refused + where + " is not a \"Keyword:value\" line.";
            return {};
        }
        Field* const field = std::find_if(std::begin(fields), std::end(fields),
                                          [&](const Field& f) { return key == f.keyword; });
        if (field == std::end(fields)) {
            continue;
        }
        const std::string named = where + " \"" + key + "\"";
        if (field->seen) {
            failure = refused + named + " repeats an earlier line.";
            return {};
        }
        field->seen = true;
        if (field->text != nullptr) {
            *field->text = cleanProfileText(value, field->maxLength);
            if (field->required && field->text->empty()) {
                failure = refused + named + " has no value.";
                return {};
            }
        } else if (Tarn::isWholeNumber(value)) {
            *field->number = Tarn::toInt(value);
        } else {
            failure = refused + named + " is not a whole number.";
            return {};
        }
    }
    for (const Field& field : fields) {
        if (field.required && !field.seen) {
            failure = refused + "it has no \"" + field.keyword + "\" line.";
            return {};
        }
    }
    return profile;
}

} // namespace

std::string profilePath(const std::string& dataFolder) {
    return dataFolder + "persistence/profile.txt";
}

StoredProfile readUserProfile(const std::string& dataFolder, UserProfile& profile,
                              std::string& failure) {
    return readUserProfileAt(AT_FDCWD, dataFolder, profile, failure);
}

StoredProfile readUserProfileAt(int folder, const std::string& dataFolder, UserProfile& profile,
                                std::string& failure, const std::function<void()>& answered) {
    const std::string path = profilePath(dataFolder);
    std::string content;
    switch (platform::readWholeFileAt(folder, folder == AT_FDCWD ? path : profilePath(""), content,
                                      failure, Tarn::kRecordFileLimit, answered)) {
    case platform::WholeFile::Missing:
        return StoredProfile::Missing;
    case platform::WholeFile::Unreadable:
        return StoredProfile::Unreadable;
    case platform::WholeFile::Read:
        break;
    }
    profile = readProfile(path, content, failure);
    return failure.empty() ? StoredProfile::Read : StoredProfile::Refused;
}

std::string cleanProfileText(const std::string& text, std::size_t maxLength) {
    std::string kept;
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code <= 126 && c != ',') {
            kept.push_back(c);
        }
    }
    kept = std::string(Tarn::withoutBlankEnds(kept));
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

namespace {

// The stored profile; missing when there is none (nothing else said), else on failure empty
// with the reason.
UserProfile readStoredProfile(int folder, const std::string& dataFolder, bool& missing,
                              std::string& failure, const std::function<void()>& answered) {
    UserProfile profile;
    const StoredProfile found = readUserProfileAt(folder, dataFolder, profile, failure, answered);
    missing = found == StoredProfile::Missing;
    if (missing) {
        failure.clear();
    } else if (found == StoredProfile::Unreadable) {
        failure =
            "The user profile " + profilePath(dataFolder) + " cannot be read: " + failure + ".";
        return {};
    }
    return profile;
}

} // namespace

UserProfile loadUserProfile(const std::string& dataFolder, std::istream* console,
                            std::string& failure) {
    return loadUserProfileAt(AT_FDCWD, dataFolder, console, failure);
}

UserProfile loadUserProfileAt(int folder, const std::string& dataFolder, std::istream* console,
                              std::string& failure, const std::function<void()>& answered) {
    failure.clear();
    const std::string path = profilePath(dataFolder);
    bool missing = false;
    UserProfile profile = readStoredProfile(folder, dataFolder, missing, failure, answered);
    if (!missing) {
        return profile;
    }
    if (console != nullptr) {
        askNameAndEmail(*console, profile);
    } else {
        profile.userName = nameOrFallback({});
    }
    profile.userKey = makeUserKey();
    // Made new, never over a profile another start made meanwhile: the research log and the
    // milestones of that one stay tied to it, and it is read as any profile is. Private by
    // nature: its user key ties the student to the research records, so only its user reads it.
    std::string reason;
    switch (platform::makeNewFileAt(folder, folder == AT_FDCWD ? path : profilePath(""),
                                    profileText(profile), 0600, kDataFolderMoves, reason,
                                    answered)) {
    case platform::NewFile::Made:
        consoleLine("Created user profile: " + path);
        return profile;
    case platform::NewFile::Exists:
        consoleLine("The user profile " + path + " was made by another start meanwhile; it is " +
                    "used as it stands.");
        profile = readStoredProfile(folder, dataFolder, missing, failure, answered);
        if (missing) {
            failure = "The user profile " + path + " cannot be read: it is missing.";
        }
        return failure.empty() ? profile : UserProfile{};
    case platform::NewFile::Failed:
        break;
    }
    failure = "The user profile " + path + " cannot be written: " + reason + ".";
    return {};
}
