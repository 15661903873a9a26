#pragma once

// An X server of the test's own (Xvfb), on the first free display, which the test can end under
// a running game: the display dropped as a remote session drops it. Killed, if still running,
// when the object goes.
#include <string>
#include <sys/types.h>

namespace zeltest {

class OwnXServer {
public:
    OwnXServer();
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    pid_t pid() const { return pid_; }
    // ":N", or empty when the server did not start.
    std::string display() const { return display_.empty() ? "" : ":" + display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace zeltest
