#pragma once

#include <string>
#include <string_view>

namespace platform {

// Code run from a copy in memory: a shared library loaded from one (SharedLibrary.h) and the
// program itself re-executed from one (ResidentProgram.h). The copy lies on no file system, so
// no drive pulled, no mount option (noexec, read-only, full) and no file replaced on disk
// changes or stops what runs from it, and it goes with the process however the process ends.

// Why the bytes are not an ELF file of this machine whose every part lies within them, or an
// empty text. The loader (the kernel's for a program, the system's for a library) maps the
// file's segments and reads them through the mapping, so a segment that reaches past the end of a
// file cut short ends the process with SIGBUS, beyond any message or fallback. kind names what
// the file should be in the answer ("a shared library": "not a shared library (no ELF header)").
std::string elfFault(std::string_view bytes, const std::string& kind);

// An anonymous memory file (memfd_create) named after name (as /proc/PID/maps shows it) that may
// be mapped for execution, holding the bytes, its descriptor close-on-exec; -1 with the reason
// ("no memory file (...)") where the kernel makes none, or none that may be executed.
int executableMemoryFile(const std::string& name, std::string_view bytes, std::string& reason);

} // namespace platform
