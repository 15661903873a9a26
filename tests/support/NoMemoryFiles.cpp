#include "support/NoMemoryFiles.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zeltest {

void refuseMemoryFiles(MemoryFiles refused) {
    constexpr unsigned kExecFlag = 0x10; // MFD_EXEC
    // The filter reads the call's number and, for memfd_create, the low word of its flags
    // (little-endian): every other call runs.
    const bool all = refused == MemoryFiles::None;
    const sock_filter anyFlags = BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0, 0, 1);
    const sock_filter execFlag = BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kExecFlag, 0, 1);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_memfd_create, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        all ? anyFlags : execFlag,
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ((all ? ENOSYS : EINVAL) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without new privileges an ordinary user may install a filter.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::fprintf(stderr, "refuseMemoryFiles: %s\n", std::strerror(errno));
        ::_exit(96);
    }
}

} // namespace zeltest
