// The user profile: made once with a stable key, read back, cleaned, and kept private.
#include "game/UserProfile.h"

#include "support/Capture.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

class UserProfileTest : public testing::Test {
protected:
    UserProfileTest() { std::filesystem::create_directories(dir.path() / "persistence"); }
    std::string folder() const { return dir.path().string() + "/"; }
    std::string file() const { return zeltest::readFile(profilePath(folder())); }

    zeltest::TempDir dir;
};

bool isKey(const std::string& key) {
    return key.size() == kUserKeyLength &&
           std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(c) != 0; });
}

TEST_F(UserProfileTest, WithoutATerminalIsMadeFromTheLoginName) {
    zeltest::StdoutCapture capture;
    const UserProfile profile = loadUserProfile(folder(), nullptr);
    EXPECT_EQ(capture.text(), "Created user profile: " + profilePath(folder()) + "\n");

    const std::string login = cleanProfileText(loginName(), kMaxUserNameLength);
    EXPECT_EQ(profile.userName, login.empty() ? "user" : login);
    EXPECT_EQ(profile.email, "");
    EXPECT_EQ(profile.userId, -1);
    EXPECT_EQ(profile.feedbackCode, 0);
    EXPECT_TRUE(isKey(profile.userKey)) << profile.userKey;

    struct stat info {};
    ASSERT_EQ(stat(profilePath(folder()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(file(), "UserKey:" + profile.userKey + "\nUserName:" + profile.userName +
                          "\nEmail:\nUserId:-1\nFeedbackCode:0\n");
}

TEST_F(UserProfileTest, SecondStartReadsTheSameKeyAndWritesNothing) {
    const UserProfile first = loadUserProfile(folder(), nullptr);
    const std::string written = file();
    zeltest::StdoutCapture capture;
    const UserProfile second = loadUserProfile(folder(), nullptr);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(second.userKey, first.userKey);
    EXPECT_EQ(file(), written);
    EXPECT_NE(makeUserKey(), makeUserKey());
}

TEST_F(UserProfileTest, HandEditedFileIsReadAndAMissingKeyIsWrittenBack) {
    dir.write("persistence/profile.txt", "UserName: Ann\tLee, Jr. \r\nEmail:ann@example.org\r\n"
                                         "UserId:4711\r\nFeedbackCode:6\r\nCourse:PHYS 101\r\n");
    zeltest::StdoutCapture capture;
    const UserProfile profile = loadUserProfile(folder(), nullptr);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(profile.userName, "AnnLee Jr.");
    EXPECT_EQ(profile.email, "ann@example.org");
    EXPECT_EQ(profile.userId, 4711);
    EXPECT_EQ(profile.feedbackCode, 6);
    ASSERT_TRUE(isKey(profile.userKey));

    // The key leads; every other line, unknown ones too, stays as it was.
    const std::string text = file();
    EXPECT_EQ(text.rfind("UserKey:" + profile.userKey + "\n", 0), 0u) << text;
    EXPECT_NE(text.find("Course:PHYS 101\n"), std::string::npos) << text;
    EXPECT_NE(text.find("UserId:4711\n"), std::string::npos) << text;
    EXPECT_EQ(loadUserProfile(folder(), nullptr).userKey, profile.userKey);
}

TEST_F(UserProfileTest, TypedNamesAreCleaned) {
    std::istringstream typed("  Zo\xc3\xab\tM\xc3\xbcller, PhD  \r\nzoe@exa,mple.org\n");
    zeltest::StdoutCapture capture;
    const UserProfile profile = loadUserProfile(folder(), &typed);
    EXPECT_EQ(capture.text(),
              "User name: E-mail address: Created user profile: " + profilePath(folder()) + "\n");
    EXPECT_EQ(profile.userName, "ZoMller PhD");
    EXPECT_EQ(profile.email, "zoe@example.org");
}

TEST_F(UserProfileTest, ProfileThatCannotBeWrittenIsUsedForTheRun) {
    std::filesystem::remove(dir.path() / "persistence");
    dir.write("persistence", "a file where the folder should be");
    zeltest::StdoutCapture capture;
    const UserProfile profile = loadUserProfile(folder(), nullptr);
    EXPECT_TRUE(isKey(profile.userKey));
    EXPECT_FALSE(profile.userName.empty());
    EXPECT_NE(capture.text().find(profilePath(folder())), std::string::npos);
    EXPECT_EQ(capture.text().find("Created"), std::string::npos);
}

TEST(ProfileText, KeepsPrintableAsciiWithoutCommas) {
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
