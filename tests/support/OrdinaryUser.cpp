#include "support/OrdinaryUser.h"

#include "support/TempDir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace zeltest {

namespace {

struct Ids {
    uid_t user;
    gid_t group;
};

// "nobody", or its usual numbers on a system without that entry.
Ids ordinaryUser() {
    const passwd* entry = ::getpwnam("nobody");
    return entry != nullptr ? Ids{entry->pw_uid, entry->pw_gid} : Ids{65534, 65534};
}

} // namespace

bool isSuperuser() {
    return ::geteuid() == 0;
}

bool ordinaryUserAvailable(std::string& why) {
    if (!isSuperuser()) {
        return true;
    }
    const Ids ids = ordinaryUser();
    const TempDir dir;
    if (::lchown(dir.path().c_str(), ids.user, ids.group) != 0) {
        why = std::string("the superuser cannot hand a file to the ordinary user here (chown: ") +
              std::strerror(errno) + ")";
        return false;
    }
    // The child says which step failed and the system's error, through a pipe: it makes no call
    // but these, so it may be forked beside other threads.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        why = "no pipe to a child process";
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        int failed[2] = {0, 0};
        if (::setgroups(0, nullptr) != 0) {
            failed[0] = 1;
        } else if (::setgid(ids.group) != 0) {
            failed[0] = 2;
        } else if (::setuid(ids.user) != 0) {
            failed[0] = 3;
        }
        failed[1] = errno;
        (void)!::write(ends[1], failed, sizeof failed);
        ::_exit(0);
    }
    ::close(ends[1]);
    int failed[2] = {0, 0};
    const bool told = child > 0 && ::read(ends[0], failed, sizeof failed) == sizeof failed;
    ::close(ends[0]);
    int status = 0;
    if (child > 0) {
        ::waitpid(child, &status, 0);
    }
    if (!told) {
        why = "no child process to try it in";
        return false;
    }
    if (failed[0] != 0) {
        const char* steps[] = {"", "setgroups", "setgid", "setuid"};
        why = std::string("the superuser cannot become the ordinary user here (") +
              steps[failed[0]] + ": " + std::strerror(failed[1]) + ")";
        return false;
    }
    return true;
}

void handToOrdinaryUser(const std::filesystem::path& tree) {
    if (!isSuperuser()) {
        return;
    }
    const Ids ids = ordinaryUser();
    const auto give = [&ids](const std::filesystem::path& path) {
        // The entry itself, never what a link points to.
        (void)::lchown(path.c_str(), ids.user, ids.group);
    };
    give(tree);
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(tree, error), end; !error && it != end;
         it.increment(error)) {
        give(it->path());
    }
}

void becomeOrdinaryUser() {
    if (!isSuperuser()) {
        return;
    }
    const Ids ids = ordinaryUser();
    if (::setgroups(0, nullptr) != 0 || ::setgid(ids.group) != 0 || ::setuid(ids.user) != 0) {
        std::perror("zeltest::becomeOrdinaryUser");
        ::_exit(98);
    }
    // A change of user makes the process undumpable, which would keep the leak checker from
    // inspecting its own threads at exit.
    ::prctl(PR_SET_DUMPABLE, 1);
}

void refuseNewThreads() {
    // The superuser's threads pass any limit: the ordinary user's do not.
    becomeOrdinaryUser();
    static rlimit given{};
    if (::getrlimit(RLIMIT_NPROC, &given) != 0) {
        std::perror("zeltest::refuseNewThreads");
        ::_exit(98);
    }
    rlimit none = given;
    none.rlim_cur = 0;
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) {
        std::perror("zeltest::refuseNewThreads");
        ::_exit(98);
    }
    std::atexit([] { ::setrlimit(RLIMIT_NPROC, &given); });
}

} // namespace zeltest
