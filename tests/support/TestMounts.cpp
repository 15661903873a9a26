/*
 * Gives the calling process user and mount namespaces of its own and mounts FUSE or bind mounts
 * inside them, so that no privilege is needed outside. Entering the namespaces comes first,
 * because the mounts rely on the root identity held there. The steps that can fail answer with an
 * empty string or a reason, which callers either pass on or hand to the function that ends the
 * process. The fork-based probe runs the same steps in a child and brings the reason back through
 * a file.
 */
#include "support/TestMounts.h"

#include "support/TempDir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zeltest {

namespace {

constexpr int kRefused = 97;

bool writeProcFile(const char* path, const std::string& text) {
    // The stream buffers the text, so the kernel's refusal only shows once the flush has written
    // it; testing the stream earlier would miss it.
    std::ofstream out(path);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

std::string makeNamespaces() {
    // Read before unshare: in a new user namespace without a map, these calls return the overflow
    // ids instead of the caller's own.
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return std::string("unshare: ") + std::strerror(errno);
    }
    // An unprivileged process may write gid_map only after setgroups is denied, so the order
    // matters. A map line is inside id, outside id, length: for user 1000, "0 1000 1" makes that
    // one user root inside.
    if (!writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
        !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(group) + " 1")) {
        return "the namespace's user map cannot be written";
    }
    // Changes only the propagation of the whole tree, so that mount events no longer pass between
    // this namespace and others.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("private mounts: ") + std::strerror(errno);
    }
    return {};
}

} // namespace

std::string enterTestNamespaces() {
    // A second disk is mounted beside the first, where the process sees both and may still
    // remount either. (A child forked after the first call inherits the namespaces and the flag.)
    static bool entered = false;
    if (entered) {
        return {};
    }
    std::string refused = makeNamespaces();
    // Only a full success sets the flag; after a refusal the next call tries again.
    entered = refused.empty();
    return refused;
}

std::string mountFuse(const std::filesystem::path& at, int& server) {
    server = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (server < 0) {
        return std::string("/dev/fuse: ") + std::strerror(errno);
    }
    // The descriptor ties the mount to this connection. The root mode is octal, a directory, and
    // the ids are those of the namespace's mapped root.
    const std::string options =
        "fd=" + std::to_string(server) + ",rootmode=40000,user_id=0,group_id=0";
    if (::mount("zeltest", at.c_str(), "fuse", 0, options.c_str()) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(server);
        server = -1;
        return std::string("mount fuse: ") + std::strerror(error);
    }
    return {};
}

void showFolderAt(const std::filesystem::path& folder, const std::filesystem::path& at) {
    if (const std::string refused = enterTestNamespaces(); !refused.empty()) {
        refuseTestDisk(refused);
    }
    if (::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        refuseTestDisk("bind " + folder.string() + " at " + at.string() + ": " +
                       std::strerror(errno));
    }
}

void refuseTestDisk(const std::string& why) {
    std::fprintf(stderr, "test disk refused: %s\n", why.c_str());
    std::fflush(stderr);
    ::_exit(kRefused);
}

bool mountAllowedInChild(const std::function<std::string(const std::filesystem::path&)>& attempt,
                         const std::string& refusal, std::string& why) {
    TempDir dir;
    const std::string reasonFile = dir.file("why.txt");
    std::fflush(stdout);
    std::fflush(stderr);
    // Both streams are empty by now; otherwise the child would inherit a copy of pending text and
    // could print it a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        std::string refused = enterTestNamespaces();
        const std::filesystem::path folder = dir.path() / "mounted";
        std::filesystem::create_directory(folder);
        if (refused.empty()) {
            refused = attempt(folder);
        }
        // The temporary stream closes at the end of this statement, so the reason is on disk
        // before _exit, which skips destructors, including that of the child's copy of dir. The
        // file lies beside the mounted folder, where the mount cannot hide it.
        std::ofstream(reasonFile) << refused;
        ::_exit(refused.empty() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        why = "no child process to try it in";
        return false;
    }
    // A child killed by a signal counts as a refusal too.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return true;
    }
    why = "this system refuses " + refusal + " (" + readFile(reasonFile) + ")";
    return false;
}

} // namespace zeltest
