#include "support/LockProbe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool probing = false;
int refusal = 0;
zeltest::LockProbe::Refused refused = zeltest::LockProbe::Refused::Every;

} // namespace

// The program's own flock, which every call of this program reaches in place of the C
// library's; the system's lock is asked for by its system call.
extern "C" int flock(int fd, int operation) noexcept {
    if (probing && (operation & (LOCK_SH | LOCK_EX)) != 0) {
        const int mode = ::fcntl(fd, F_GETFL);
        const bool writing = mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
        if (refused == zeltest::LockProbe::Refused::Every || !writing) {
            errno = refusal;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

namespace zeltest {

LockProbe::LockProbe(int error, Refused which) {
    probing = true;
    refusal = error;
    refused = which;
}

LockProbe::~LockProbe() {
    probing = false;
}

} // namespace zeltest
