#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace platform {

// An exclusive lock on a file (flock) that one process holds while it uses what the file stands
// for, and on the folder that holds the file, where its file system locks folders: the file's
// name may be removed by hand while the lock is held, and another process that makes the file
// anew then finds the folder taken. The system releases both when the holder's descriptors close,
// and so when the process ends however it ends: a killed process leaves no lock behind, only the
// file. The holder writes its process number into the file, so that a process that finds the
// lock taken can say whose it is.
//
// A lock belongs to the open file, not to the process: a second take in a process that holds
// the lock finds it Taken, with its own process number.
class FileLock {
public:
    enum class State {
        Held,        // this process holds the lock
        Taken,       // another holds it (holder() says which, when it is known to run)
        Unopened,    // the file could not be made, opened or locked: reason() says why
        Unsupported, // the file opened, but its file system takes no locks: reason() says why
    };

    // What a take found taken does about the holder's process number.
    enum class Holder {
        Awaited, // read from the file; a holder that has only just taken the lock is given a
                 // moment to write it, and a lock freed meanwhile is taken
        AsFound, // read once, as the file holds it then: the take never waits
    };

    // Opens the file (made when missing, never through a symbolic link, only a regular file) for
    // reading and writing, as a lock on some file systems needs (one that locks only a file open
    // for writing); for reading alone only where writing is refused (a file of another user, a
    // read-only disk: writeRefusal() says why). Takes the lock without waiting, then the
    // folder's. Found taken, the holder's process number is read from the file as holder says.
    static FileLock take(const std::string& path, Holder holder = Holder::Awaited);
    // The same, the file named below a folder held open (platform::Folder): the lock is on that
    // folder's file whatever is mounted at the folder's path meanwhile. take is the case of the
    // working folder (AT_FDCWD).
    // answered, when given, is called after each step the file's drive has answered.
    static FileLock takeAt(int folder, const std::string& name, Holder holder = Holder::Awaited,
                           const std::function<void()>& answered = {});

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return state_; }
    // The process that holds the lock when it is Taken: the number its file holds, while a
    // process of that number runs; 0 when it has not said (it could not write the file, or the
    // file's name was removed and made anew).
    pid_t holder() const { return holder_; }
    // Why the lock is Unopened or Unsupported: the system's reason, and its error number.
    const std::string& reason() const { return reason_; }
    int error() const { return error_; }
    // Why the file opened for reading alone, where it did; empty where it opened for writing.
    const std::string& writeRefusal() const { return writeRefusal_; }
    // Whether this lock, Held, is on the file that path names now (the same device and inode),
    // or on the folder that holds it, where the folder is locked too: the lock is still this
    // process's there, whatever the file holds. False for a file on another mount, or one made
    // anew under the name while its folder is not locked.
    bool holds(const std::string& path) const;

private:
    void release();

    State state_ = State::Unopened;
    int fd_ = -1;       // the file, open while Held
    int folderFd_ = -1; // its folder, open while Held where the folder's lock is taken
    pid_t holder_ = 0;
    std::string reason_;
    int error_ = 0;
    std::string writeRefusal_;
};

} // namespace platform
