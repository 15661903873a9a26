#pragma once

// Tests of refused permissions. The superuser reads and writes whatever the permissions say, so
// when the suite runs as root (as it does in CI) such a test runs its steps as an ordinary user,
// "nobody", in a child process: the folders it works in are handed to that user first.
//
//   std::string why;
//   if (!zeltest::ordinaryUserAvailable(why)) GTEST_SKIP() << why;
//   zeltest::handToOrdinaryUser(tree.path());
//   EXPECT_EXIT({ zeltest::becomeOrdinaryUser(); runTheGame(); }, ...);
#include <filesystem>
#include <string>

namespace zeltest {

// Whether the process runs as the superuser.
bool isSuperuser();

// Whether a test can run its steps as the ordinary user: always for an ordinary user; for the
// superuser, whether the system lets it hand a file to that user and become that user (tried in
// a child process). A superuser that cannot, as in a user namespace that maps no other user,
// answers false, and why.
bool ordinaryUserAvailable(std::string& why);

// When the process is the superuser: gives the folder and everything below it to the ordinary
// user (owner and group), so that a process become that user can work there. Nothing otherwise.
void handToOrdinaryUser(const std::filesystem::path& tree);

// In a child process only (a death test's statement, runInChild's body): when the process is the
// superuser, it becomes the ordinary user for the rest of its life (supplementary groups, group
// and user ids); nothing otherwise. A child that cannot ends with status 98, saying why on
// standard error.
void becomeOrdinaryUser();

// In a child process only: becomes the ordinary user (as above) and lowers its limit on
// processes to none, so that the system gives the process no new thread from then on, as a
// system that has none left to give. The limit is raised again when the process exits, so that
// the leak checker can start the thread it inspects the others with.
void refuseNewThreads();

} // namespace zeltest
