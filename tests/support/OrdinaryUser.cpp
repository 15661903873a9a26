#include "support/OrdinaryUser.h"

#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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
