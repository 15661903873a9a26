// The user profile: made once with a stable key, read back, cleaned, kept private, and never
// rewritten.
#include "game/UserProfile.h"

#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

// Runs loadUserProfile on a profile inside a fresh temporary folder and compares the failure text,
// the returned profile, the console output and the bytes left on disk. The fixture makes only the
// "persistence" folder, so a test either lets the loader create the profile or first puts a file,
// folder or link in its place. A null stream is a start without a terminal, and a string or custom
// stream supplies typed answers. The stdout capture has to begin before the load whose messages it
// checks. The test that depends on permissions loads in a child process under another user.
class UserProfileTest : public testing::Test {
protected:
    UserProfileTest() { std::filesystem::create_directories(dir.path() / "persistence"); }
    // Tests write "persistence/profile.txt" through dir and expect profilePath(folder()) to name
    // that same file.
    std::string folder() const { return dir.path().string() + "/"; }
    // Reads the disk afresh on each call, so a text saved before a second load can be compared
    // with the file after it.
    std::string file() const { return zeltest::readFile(profilePath(folder())); }

    zeltest::TempDir dir;
};

// std::all_of is true of an empty string, so it is the length check that turns down a missing key.
bool isKey(const std::string& key) {
    return key.size() == kUserKeyLength &&
           std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(c) != 0; });
}

TEST_F(UserProfileTest, WithoutATerminalIsMadeFromTheLoginName) {
    zeltest::StdoutCapture capture;
    // Starts non-empty so that the check below proves a successful load clears the text.
    std::string failure = "unset";
    const UserProfile profile = loadUserProfile(folder(), nullptr, failure);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(capture.text(), "Created user profile: " + profilePath(folder()) + "\n");

    // The login name differs between machines, so the expected name goes through the same
    // cleaning; a login of which nothing is left becomes "user".
    const std::string login = cleanProfileText(loginName(), kMaxUserNameLength);
    EXPECT_EQ(profile.userName, login.empty() ? "user" : login);
    EXPECT_EQ(profile.email, "");
    EXPECT_EQ(profile.userId, -1);
    EXPECT_EQ(profile.feedbackCode, 0);
    EXPECT_TRUE(isKey(profile.userKey)) << profile.userKey;

    struct stat info {};
    // An assertion, because info holds nothing worth comparing if stat fails.
    ASSERT_EQ(stat(profilePath(folder()).c_str(), &info), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The whole text is compared, which fixes the order of the lines and shows that an empty Email
    // still gets its line.
    EXPECT_EQ(file(), "UserKey:" + profile.userKey + "\nUserName:" + profile.userName +
                          "\nEmail:\nUserId:-1\nFeedbackCode:0\n");
}

TEST_F(UserProfileTest, SecondStartReadsTheSameKeyAndWritesNothing) {
    std::string failure;
    const UserProfile first = loadUserProfile(folder(), nullptr, failure);
    const std::string written = file();
    // Begins after the first load, whose "Created user profile" line would otherwise be captured
    // too.
    zeltest::StdoutCapture capture;
    const UserProfile second = loadUserProfile(folder(), nullptr, failure);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(second.userKey, first.userKey);
    EXPECT_EQ(file(), written);
    // Two fresh keys differ, so the equal keys above must come from the file and not from a
    // generator that repeats itself.
    EXPECT_NE(makeUserKey(), makeUserKey());
}

TEST_F(UserProfileTest, HandEditedFileIsReadAndNeverWritten) {
    // Mixes what an editor may leave: lines in another order, CRLF endings, a blank line, a
    // keyword the profile does not know, a signed number and no newline at the end.
    const std::string content = "UserName: Ann\tLee, Jr. \r\nEmail:ann@example.org\r\n\r\n"
                                "UserId: 4711\r\nFeedbackCode:+6\r\nCourse:PHYS 101\r\n"
                                "UserKey:AAAABBBBCCCCDDDD";
    dir.write("persistence/profile.txt", content);
    zeltest::StdoutCapture capture;
    std::string failure;
    const UserProfile profile = loadUserProfile(folder(), nullptr, failure);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(profile.userKey, "AAAABBBBCCCCDDDD");
    // The tab and the comma are dropped, not turned into blanks, and the blanks at both ends go: "
    // Ann\tLee, Jr. " becomes "AnnLee Jr.".
    EXPECT_EQ(profile.userName, "AnnLee Jr.");
    EXPECT_EQ(profile.email, "ann@example.org");
    EXPECT_EQ(profile.userId, 4711);
    EXPECT_EQ(profile.feedbackCode, 6);
    // The cleaned name is used in memory only; the file keeps its tab, comma and CRLF endings.
    EXPECT_EQ(file(), content);
}

// A profile that does not read cleanly is refused with its file and line named, and kept: a new
// key would tie the student to no research log, another name to no milestones.
TEST_F(UserProfileTest, ProfileThatDoesNotReadCleanlyIsRefusedAndKept) {
    const std::string path = profilePath(folder());
    const std::string refused = "The user profile " + path + " cannot be read: ";
    const std::string good = "UserKey:AAAABBBBCCCCDDDD\nUserName:Ann\n";
    struct Case {
        const char* name;
        std::string content;
        std::string failure;
    };
    // The binary text is built with an explicit length of 12, the 8 characters of "UserKey:" and 4
    // bytes, because a plain literal would end at its NUL. Literals are split after \xf4 and \x80
    // since the "e" or "D" that follows would be read as another hex digit. "Username" does not
    // count as "UserName", so keywords are case-sensitive. In "UserKey: ," cleaning leaves
    // nothing, which counts as no value. 2147483648 is one more than an int holds.
    const Case cases[] = {
        {"empty", "", refused + "it has no \"UserKey\" line."},
        {"blank lines only", "\n  \r\n", refused + "it has no \"UserKey\" line."},
        {"garbage", "UserKey:AAAABBBBCCCCDDDD\nzq8#@ kj\n",
         refused + "line 2 is not a \"Keyword:value\" line."},
        {"a line that starts with its colon", ":Ann\n" + good,
         refused + "line 1 is not a \"Keyword:value\" line."},
        {"binary", std::string("UserKey:\x01\x9c\0\xff", 12) + "\nUserName:Ann\n",
         refused + "line 1 is not text."},
        // One high bit flipped in "zeltest": dropped, the byte would make the name "zelest",
        // another user's, whose milestone files the student's would then be set aside for.
        {"a byte above 127 in UserName",
         "UserKey:AAAABBBBCCCCDDDD\nUserName:zel\xf4"
         "est\n",
         refused + "line 2 is not text."},
        {"a byte above 127 in Email", good + "Email:ann@ex\xe1mple.org\n",
         refused + "line 3 is not text."},
        {"a byte above 127 in UserKey",
         "UserKey:AAAABBBBCCCC\x80"
         "DDD\nUserName:Ann\n",
         refused + "line 1 is not text."},
        {"no UserKey line", "UserName:Ann\nEmail:ann@example.org\n",
         refused + "it has no \"UserKey\" line."},
        {"no UserName line", "UserKey:AAAABBBBCCCCDDDD\nUsername:Ann\n",
         refused + "it has no \"UserName\" line."},
        {"a UserKey without a value", "UserKey: ,\nUserName:Ann\n",
         refused + "line 1 \"UserKey\" has no value."},
        {"a UserName without a value", "UserKey:AAAABBBBCCCCDDDD\nUserName:\n",
         refused + "line 2 \"UserName\" has no value."},
        {"a second UserKey", good + "UserKey:EEEEFFFFGGGGHHHH\n",
         refused + "line 3 \"UserKey\" repeats an earlier line."},
        {"a UserId that is no number", good + "UserId:4711a\n",
         refused + "line 3 \"UserId\" is not a whole number."},
        {"a FeedbackCode beyond an int", good + "FeedbackCode:2147483648\n",
         refused + "line 3 \"FeedbackCode\" is not a whole number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("persistence/profile.txt", c.content);
        zeltest::StdoutCapture capture;
        std::string failure;
        const UserProfile profile = loadUserProfile(folder(), nullptr, failure);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(profile.userKey, "");
        EXPECT_EQ(capture.text(), "");
        EXPECT_EQ(file(), c.content);
    }

    // The edges of the numbers are whole numbers.
    dir.write("persistence/profile.txt", good + "UserId:-2147483648\nFeedbackCode: 2147483647 \n");
    std::string failure;
    const UserProfile edges = loadUserProfile(folder(), nullptr, failure);
    EXPECT_EQ(failure, "");
    // The largest value passes here with a blank after it, while the table above refuses the
    // number one higher.
    EXPECT_EQ(edges.userId, std::numeric_limits<int>::min());
    EXPECT_EQ(edges.feedbackCode, std::numeric_limits<int>::max());
}

TEST_F(UserProfileTest, ProfileThatCannotBeReadIsRefusedAndKept) {
    const std::string path = profilePath(folder());
    std::filesystem::create_directory(path);
    std::string failure;
    loadUserProfile(folder(), nullptr, failure);
    EXPECT_EQ(failure, "The user profile " + path + " cannot be read: it is a folder.");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The folder has to go first, since a symlink cannot be created at a path that exists.
    std::filesystem::remove(path);

    // Reading the process's own memory from its start fails with EIO.
    std::filesystem::create_symlink("/proc/self/mem", path);
    loadUserProfile(folder(), nullptr, failure);
    EXPECT_EQ(failure, "The user profile " + path + " cannot be read: Input/output error.");
    // is_symlink looks at the link and not at its target, so this shows that the link was not
    // replaced by a new file.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
}

// What the profile stores of a typed text is said when it is not what was typed: the name as
// stored, and an address that lost characters is asked for again until one is kept whole or
// none is given (or the console ends).
TEST_F(UserProfileTest, TypedTextsTheProfileChangesAreSaidAndAChangedAddressIsAskedAgain) {
    const std::string login = cleanProfileText(loginName(), kMaxUserNameLength);
    const std::string fallback = login.empty() ? "user" : login;
    const std::string name = "User name: ";
    const std::string email = "E-mail address: ";
    // The shared part of both messages; each case adds the limit, 64 for a name and 128 for an
    // address.
    const std::string keeps = "the profile keeps only printable ASCII characters other than the "
                              "comma, at most ";
    const std::string again = "128. Type it again, or press Enter for none.\n";
    struct Case {
        const char* what;
        std::string typed;
        std::string userName;
        std::string email;
        std::string said; // before "Created user profile: "
    };
    const Case cases[] = {
        {"kept as typed, blanks at the ends aside", " Ann Lee \t\nann@example.org  \n", "Ann Lee",
         "ann@example.org", name + email},
        {"letters beyond ASCII and commas",
         "Zo\xc3\xab \xc3\x9cnal\r\nzoe,\xc3\xbcnal@example.org\r\nzoe.unal@example.org\r\n",
         "Zo nal", "zoe.unal@example.org",
         name + "The user name is stored as \"Zo nal\": " + keeps + "64.\n" + email +
             "That address would be stored as \"zoenal@example.org\": " + keeps + again + email},
        {"a tab inside, and an address given up", "Ann\tLee\nann@ex\tample.org\n\n", "AnnLee", "",
         name + "The user name is stored as \"AnnLee\": " + keeps + "64.\n" + email +
             "That address would be stored as \"ann@example.org\": " + keeps + again + email},
        {"a name too long, and the console ending after a changed address",
         std::string(70, 'n') + "\n" + std::string(129, 'e'), std::string(64, 'n'), "",
         name + "The user name is stored as \"" + std::string(64, 'n') + "\": " + keeps + "64.\n" +
             email + "That address would be stored as \"" + std::string(128, 'e') + "\": " + keeps +
             again + email},
        {"no name typed", "\n\n", fallback, "",
         name + "The user name is stored as \"" + fallback + "\".\n" + email},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the loader would read the previous case's profile and ask nothing. For the
        // first case there is no file, which remove does not treat as an error.
        std::filesystem::remove(profilePath(folder()));
        std::istringstream typed(c.typed);
        zeltest::StdoutCapture capture;
        std::string failure;
        const UserProfile profile = loadUserProfile(folder(), &typed, failure);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(capture.text(), c.said + "Created user profile: " + profilePath(folder()) + "\n");
        EXPECT_EQ(profile.userName, c.userName);
        EXPECT_EQ(profile.email, c.email);
        // The newlines on both sides make the match cover the whole line, so an empty address
        // matches only an Email line with nothing after the colon.
        EXPECT_NE(file().find("\nEmail:" + c.email + "\n"), std::string::npos) << file();
    }
}

// The console of a start that another start beats to the profile: the other's profile appears
// while this one waits for the typed name.
class AnotherStartMeanwhile : public std::streambuf {
public:
    AnotherStartMeanwhile(std::string typed, std::function<void()> meanwhile)
        : typed_(std::move(typed)), meanwhile_(std::move(meanwhile)) {}

protected:
    // The stream calls this when it has no characters left. No buffer is set at construction, so
    // the first read lands here: the other start's action runs, and only then does the typed text
    // become readable. Once that text is used up, the next call answers end of file.
    int_type underflow() override {
        if (meanwhile_) {
            // The exchange empties meanwhile_ before the action is called, so it runs only once.
            std::exchange(meanwhile_, {})();
            // The buffer points into typed_, which must not change from here on.
            setg(typed_.data(), typed_.data(), typed_.data() + typed_.size());
        }
        return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
    }

private:
    std::string typed_;
    // Also the mark of the first read: empty once the action has run.
    std::function<void()> meanwhile_;
};

// A profile that another start made meanwhile is never replaced: it is read, and its key and
// name are the ones used, so the log and milestones it is tied to stay its own.
TEST_F(UserProfileTest, AProfileMadeMeanwhileIsReadNotReplaced) {
    const std::string other = "UserKey:AAAABBBBCCCCDDDD\nUserName:Bea\n";
    AnotherStartMeanwhile console("Ann\nann@example.org\n",
                                  [&] { dir.write("persistence/profile.txt", other); });
    std::istream typed(&console);
    zeltest::StdoutCapture capture;
    std::string failure;
    const UserProfile profile = loadUserProfile(folder(), &typed, failure);
    EXPECT_EQ(failure, "");
    // Both questions are asked and answered before the other profile is noticed, and no "Created
    // user profile" line follows.
    EXPECT_EQ(capture.text(),
              "User name: E-mail address: The user profile " + profilePath(folder()) +
                  " was made by another start meanwhile; it is used as it stands.\n");
    EXPECT_EQ(profile.userKey, "AAAABBBBCCCCDDDD");
    EXPECT_EQ(profile.userName, "Bea");
    EXPECT_EQ(file(), other);
    // One entry in the folder: the typed profile leaves no second or temporary file beside the one
    // that was kept.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "persistence"),
                            std::filesystem::directory_iterator()),
              1);
}

// A new profile is written whole or not at all: one that cannot be written is a failure, naming
// the file and the system's reason, and leaves no file behind that a later start would take for
// the profile. Permissions bind an ordinary user only.
TEST_F(UserProfileTest, ProfileThatCannotBeWrittenIsAFailureAndLeavesNoFile) {
    const std::string path = profilePath(folder());
    const std::filesystem::path persistence = dir.path() / "persistence";
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    // The folder must belong to the user who loads the profile, because the mode set next
    // restricts its owner.
    zeltest::handToOrdinaryUser(dir.path());
    // Without write permission the folder can still be listed and entered, but no file can be
    // created in it.
    std::filesystem::permissions(persistence, std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::owner_exec);
    // The change of user stays in the child, so the rest of the test keeps its own rights. The
    // child prints the failure and the key because its output is what the test compares.
    const zeltest::ChildRun readOnly = zeltest::runInChild([&] {
        zeltest::becomeOrdinaryUser();
        std::string failure;
        const UserProfile profile = loadUserProfile(folder(), nullptr, failure);
        std::printf("%s|%s\n", failure.c_str(), profile.userKey.c_str());
    });
    // Gives the owner full rights again before the folder is inspected and removed.
    std::filesystem::permissions(persistence, std::filesystem::perms::owner_all);
    // Nothing stands between the bar and the newline: a profile that could not be written hands
    // back no key.
    EXPECT_EQ(readOnly.output,
              "The user profile " + path + " cannot be written: Permission denied.|\n");
    EXPECT_TRUE(std::filesystem::is_empty(persistence));

    std::filesystem::remove_all(persistence);
    // With a plain file in place of the folder, any path below it fails with "Not a directory"
    // whoever the user is, so this load needs no child process.
    dir.write("persistence", "a file where the folder should be");
    zeltest::StdoutCapture capture;
    std::string failure;
    loadUserProfile(folder(), nullptr, failure);
    EXPECT_EQ(failure, "The user profile " + path + " cannot be written: Not a directory.");
    EXPECT_EQ(capture.text(), "");
}

TEST(ProfileText, KeepsPrintableAsciiWithoutCommas) {
    // Characters are dropped first, then the text is cut, then blanks at the ends go. "Jos\xc3\xa9
    // \xe6\x9d\x8e" loses its five high bytes, and the blank left at the end goes too, giving
    // "Jos". For 63 x, a blank and a y, the cut at 64 leaves the blank last, so 63 characters
    // remain.
    const struct {
        std::string text;
        std::size_t max;
        std::string cleaned;
    } cases[] = {
        {"Ann Lee", 64, "Ann Lee"},
        {"\tAnn\tLee\t", 64, "AnnLee"},
        {"Lee, Ann", 64, "Lee Ann"},
        {",,,", 64, ""},
        {"   ", 64, ""},
        {"Jos\xc3\xa9 \xe6\x9d\x8e", 64, "Jos"},
        {"caf\xe9\x7f\x01", 64, "caf"},
        {std::string(70, 'x'), 64, std::string(64, 'x')},
        {std::string(63, 'x') + " y", 64, std::string(63, 'x')}, // no blank left at the cut
        {std::string(200, 'e'), 128, std::string(128, 'e')},
        {"~!@#$%^&*()_+{}|:\"<>?", 64, "~!@#$%^&*()_+{}|:\"<>?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanProfileText(c.text, c.max), c.cleaned) << c.text;
    }
}

} // namespace
