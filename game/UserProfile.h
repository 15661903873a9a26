#pragma once

#include <functional>
#include <istream>
#include <string>

// Who plays: the identity the research log and the pass codes carry. Kept in the data folder as
// "persistence/profile.txt", one "Keyword:value" line per field ("UserKey", "UserName", "Email",
// "UserId", "FeedbackCode"), readable and writable only by the user. Course staff set the user id
// and the feedback code by editing the file; the game never rewrites it.
struct UserProfile {
    std::string userKey; // 16 letters and digits, made once and kept: the research log names it
    std::string userName;
    std::string email;
    int userId = -1;
    int feedbackCode = 0; // 6 lets the worlds show score feedback
};

inline constexpr std::size_t kUserKeyLength = 16;
inline constexpr std::size_t kMaxUserNameLength = 64;
inline constexpr std::size_t kMaxEmailLength = 128;

// The profile's file in a data folder (which ends in "/").
std::string profilePath(const std::string& dataFolder);

// A name or address as the profile keeps it: only printable ASCII (codes 32 to 126) without
// commas, since the log header and the pass codes separate their fields with commas; blanks at
// both ends trimmed; at most maxLength characters.
std::string cleanProfileText(const std::string& text, std::size_t maxLength);

// A fresh user key: kUserKeyLength random letters and digits.
std::string makeUserKey();

// The login name of the user running the program; empty when there is none.
std::string loginName();

// What readUserProfile found.
enum class StoredProfile {
    Read,
    Missing,    // nothing of that name
    Unreadable, // the file cannot be read: failure holds the system's reason
    Refused,    // it does not read cleanly (as loadUserProfile refuses it): failure says why
};

// Reads the data folder's profile as it stands, never making or changing it: the profile of a
// folder that may not be the run's own. May run on any thread. The second form reads it through
// the folder's descriptor (dataFolder then only names it in failure), the first by its path.
StoredProfile readUserProfile(const std::string& dataFolder, UserProfile& profile,
                              std::string& failure);
StoredProfile readUserProfileAt(int folder, const std::string& dataFolder, UserProfile& profile,
                                std::string& failure, const std::function<void()>& answered = {});

// Reads the data folder's profile, or creates it when there is none. A new profile asks for the
// user name and the e-mail address on the console when one is given (a terminal), and otherwise
// takes the login name and no address. A typed text the profile's rules change is said as it is
// stored; an address that lost characters is asked for again, until one is kept whole or none
// is given. The profile gets a fresh key, is written whole or not at all, and never over a
// profile that is there (one another start made meanwhile is read instead), and prints "Created
// user profile: " and the path.
//
// An existing profile is only ever read: the research log and the milestones are tied to its key
// and name, so one that does not read cleanly is refused, never mended. It must be text
// (printable ASCII and tabs; any other byte is refused, not dropped) of "Keyword:value" lines
// (blank lines allowed, other keywords ignored) holding a "UserKey" and a "UserName" with a
// value each, no keyword of the five twice, and whole numbers for "UserId" and "FeedbackCode". On
// failure (also when the file cannot be read, or a new one cannot be written) the profile is empty
// and failure holds the reason, naming the file and the line or the system's reason; the file is
// left as it was.
UserProfile loadUserProfile(const std::string& dataFolder, std::istream* console,
                            std::string& failure);
// The same, the profile named below the data folder's descriptor held by the caller (AT_FDCWD is
// loadUserProfile); dataFolder names it on the console and in failure.
// answered, when given, is called after each step the drive has answered.
UserProfile loadUserProfileAt(int folder, const std::string& dataFolder, std::istream* console,
                              std::string& failure, const std::function<void()>& answered = {});
