/*
 * Starts Xvfb as a child, learns its display number through a pipe, and kills and reaps it at the
 * end.
 */
#include "support/OwnXServer.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace zeltest {

OwnXServer::OwnXServer() {
    int ends[2];
    if (::pipe(ends) != 0) {
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ends[0]);
        const std::string fd = std::to_string(ends[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                 "1280x1024x24", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    char c = 0;
    // Waits for the number's closing newline; if Xvfb cannot start, the pipe ends instead and
    // display_ stays empty.
    while (::read(ends[0], &c, 1) == 1 && c != '\n') {
        display_ += c;
    }
    ::close(ends[0]);
}

OwnXServer::~OwnXServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

} // namespace zeltest
