#pragma once

// A system whose kernel makes no anonymous memory files (memfd_create): an older kernel, or a
// container whose system-call filter refuses the call. Code that loads from such a file must
// fall back on another way, and the tests see that it does.
//
//   zeltest::runInChild([&] { zeltest::refuseMemoryFiles(); ... });

namespace zeltest {

// In a child process only: from now on the kernel answers memfd_create with ENOSYS in this
// process and the processes it starts (a system-call filter, which cannot be lifted). A child
// that cannot install it ends with status 96, saying why on standard error.
void refuseMemoryFiles();

} // namespace zeltest
