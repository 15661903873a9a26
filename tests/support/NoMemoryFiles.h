#pragma once

// A system whose kernel makes no anonymous memory files (memfd_create): an older kernel, or a
// container whose system-call filter refuses the call. Code that loads from such a file must
// fall back on another way, and the tests see that it does.
//
//   zeltest::runInChild([&] { zeltest::refuseMemoryFiles(); ... });

namespace zeltest {

// What the kernel refuses: every memory file, as a kernel without them (ENOSYS); or only the
// flag that asks for an executable one (MFD_EXEC, EINVAL), as a kernel before Linux 6.3, whose
// memory files are all executable.
enum class MemoryFiles { None, NoExecFlag };

// In a child process only: from now on the kernel refuses memfd_create so in this process and
// the processes it starts (a system-call filter, which cannot be lifted). A child that cannot
// install it ends with status 96, saying why on standard error.
void refuseMemoryFiles(MemoryFiles refused = MemoryFiles::None);

} // namespace zeltest
