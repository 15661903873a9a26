#pragma once

// What the tests' own disks (SmallDisk, SlowDisk, FatStick) share: the user and mount namespace a
// process makes for itself to mount them in, FUSE mounts there, and their refusals.
#include <filesystem>
#include <functional>
#include <string>

namespace zeltest {

// The calling process's own user and mount namespaces (as `unshare -rm` makes them), its user
// mapped to the namespace's root, nothing it mounts seen outside them: made at the first call,
// which must come while the process has one thread; later calls find them made. Empty, or the
// step the system refused and why.
std::string enterTestNamespaces();

// A FUSE file system mounted over the folder, its server's end of the connection in server
// (close-on-exec). Empty, or why it could not be mounted.
std::string mountFuse(const std::filesystem::path& at, int& server);

// In a child process only: the calling process's own namespaces (enterTestNamespaces), and the
// folder shown at the place in them, over what the place holds (a bind mount), for a test that
// must see what the program writes to a fixed place of the system ("/var/tmp/"). A refusal ends
// the process as refuseTestDisk does.
void showFolderAt(const std::filesystem::path& folder, const std::filesystem::path& at);

// Ends a process whose disk the system refused with status 97, saying why on standard error.
[[noreturn]] void refuseTestDisk(const std::string& why);

// Tries a mount in a child process that enters its own namespaces, on a new empty folder the
// attempt gets: true when the attempt answers empty; else false, with why saying what the system
// refuses (refusal) and the attempt's reason.
bool mountAllowedInChild(const std::function<std::string(const std::filesystem::path&)>& attempt,
                         const std::string& refusal, std::string& why);

} // namespace zeltest
