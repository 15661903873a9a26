#include "support/RefusedCalls.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zeltest {

namespace {

constexpr int kRefused = 96;

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "RefusedCalls knows the seccomp architecture of x86-64 and AArch64 only"
#endif

[[noreturn]] void refuse(const char* step) {
    std::fprintf(stderr, "seccomp refused: %s: %s\n", step, std::strerror(errno));
    std::fflush(stderr);
    ::_exit(kRefused);
}

long systemCall(Call call) {
    switch (call) {
    case Call::Fsync:
        return SYS_fsync;
    case Call::Close:
        return SYS_close;
    case Call::Ftruncate:
        return SYS_ftruncate;
    case Call::Fchmod:
        return SYS_fchmod;
    }
    return -1;
}

// A filter that answers each (system call, action) on the descriptor with the action; every
// other call goes through. The descriptor is the low half of the first argument.
std::vector<sock_filter> filterFor(int fd, const std::vector<std::pair<long, unsigned>>& rules) {
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    for (const auto& [call, action] : rules) {
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 3));
        program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(fd), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return program;
}

// Installs the filter on the calling thread (and the threads it starts later); answers the
// listener's descriptor when asked for one.
int install(std::vector<sock_filter> program, unsigned flags) {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        refuse("no new privileges");
    }
    sock_fprog filter{};
    filter.len = static_cast<unsigned short>(program.size());
    filter.filter = program.data();
    const long answer = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &filter);
    if (answer < 0) {
        refuse("the filter");
    }
    return static_cast<int>(answer);
}

} // namespace

int nextDescriptor() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
}

void refuseCalls(int fd, std::initializer_list<std::pair<Call, int>> refusals) {
    std::vector<std::pair<long, unsigned>> rules;
    for (const auto& [call, error] : refusals) {
        rules.emplace_back(systemCall(call),
                           SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA));
    }
    install(filterFor(fd, rules), 0);
}

namespace {

// Installs the filter with a listener that a thread of its own serves: each call the filter
// holds waits while the action runs there, then goes on. The thread starts before the filter, so
// its own calls pass. The pipe that hands it the listener keeps to high numbers: the low ones stay
// as they were, so the descriptor a caller foresaw is still the next.
void holdCalls(const std::vector<sock_filter>& program, std::function<void()> action) {
    int ends[2];
    if (::pipe(ends) != 0) {
        refuse("a pipe for the listener");
    }
    for (int& end : ends) {
        const int high = ::fcntl(end, F_DUPFD_CLOEXEC, 512);
        ::close(end);
        end = high;
    }
    std::thread([from = ends[0], action = std::move(action)] {
        int listener = -1;
        if (::read(from, &listener, sizeof listener) != sizeof listener) {
            return;
        }
        ::close(from);
        for (;;) {
            seccomp_notif request{};
            if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            action();
            seccomp_notif_resp response{};
            response.id = request.id;
            response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
        }
    }).detach();
    const int given = install(program, SECCOMP_FILTER_FLAG_NEW_LISTENER);
    const int listener = ::fcntl(given, F_DUPFD_CLOEXEC, 512);
    ::close(given);
    if (::write(ends[1], &listener, sizeof listener) != sizeof listener) {
        refuse("handing the listener over");
    }
    ::close(ends[1]);
}

} // namespace

void beforeEachWrite(int fd, std::function<void()> action) {
    holdCalls(filterFor(fd, {{SYS_write, SECCOMP_RET_USER_NOTIF}}), std::move(action));
}

void beforeNextOpen(std::function<void()> action) {
    const std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(SYS_openat), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    holdCalls(program, [action = std::move(action), once = true]() mutable {
        if (std::exchange(once, false)) {
            action();
        }
    });
}

} // namespace zeltest
