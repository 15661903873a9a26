#pragma once

// The system made to fail as a network file system fails, for a test's child process: a
// descriptor whose flush (fsync) or close reports an error late, as NFS reports a full disk or a
// quota; a file that refuses to be cut (ftruncate), as one that only takes appends does; a file
// whose mode cannot be set (fchmod), as on FAT through its FUSE driver; and another writer that
// appends to a file just before each write of the process. Each stands in
// through a seccomp filter of the child's own, matched on the descriptor's number, so the code
// under test makes its ordinary calls and carries nothing for the test. A filter lasts for the
// child's life.
//
//   const int fd = zeltest::nextDescriptor();         // what the code's next open gets
//   zeltest::refuseCalls(fd, {{zeltest::Call::Fsync, EDQUOT}});
//   records.append(...);                               // fails at its flush
#include <functional>
#include <initializer_list>
#include <utility>

namespace zeltest {

// The number the next descriptor this process opens gets: the lowest free one.
int nextDescriptor();

enum class Call { Fsync, Close, Ftruncate, Fchmod };

// In a child process only: from now on each call named on the descriptor, by this thread and the
// threads it starts later (the records' writer, started at their first write), fails with its
// error number and does nothing (a close refused leaves the descriptor open, so the number is not
// given out again). A child whose system refuses the filter ends with status 96, saying why on
// standard error.
void refuseCalls(int fd, std::initializer_list<std::pair<Call, int>> refusals);

// In a child process only, while it has one thread: from now on each write to the descriptor
// waits while the action runs on a thread of its own, then goes on. The action may write to other
// descriptors (the file itself, opened anew), not to this one.
void beforeEachWrite(int fd, std::function<void()> action);

// In a child process only, while it has one thread: the next open (openat) that any of its
// threads makes from now on waits while the action runs on a thread of its own, then goes on;
// later opens go on at once. The action may open files: its thread is not held.
void beforeNextOpen(std::function<void()> action);

} // namespace zeltest
