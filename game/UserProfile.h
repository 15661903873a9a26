#pragma once

#include <istream>
#include <string>

// Who plays: the identity the research log and the pass codes carry. Kept in the data folder as
// "persistence/profile.txt", one "Keyword:value" line per field ("UserKey", "UserName", "Email",
// "UserId", "FeedbackCode"), readable and writable only by the user. Course staff set the user id
// and the feedback code by editing the file.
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

// Reads the data folder's profile, or creates it. A new profile asks for the user name and the
// e-mail address on the console when one is given (a terminal), and otherwise takes the login
// name and no address; it gets a fresh key and prints "Created user profile: " and the path. An
// existing profile without a key gets one, written back. A profile that cannot be written is used
// from memory for this run, with a console line saying so.
UserProfile loadUserProfile(const std::string& dataFolder, std::istream* console);
