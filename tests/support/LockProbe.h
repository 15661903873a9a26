#pragma once

// Locks answered as a file system this machine does not have at hand would answer them, for the
// tests of the data folder's lock. The test program defines flock itself (LockProbe.cpp, linked
// into a program whose tests use a LockProbe): the game's code calls it in place of the C
// library's, and it hands every call to the system while no LockProbe lives.
//
//   zeltest::LockProbe nfs(EBADF, zeltest::LockProbe::Refused::WithoutWriting);
//   ... lockDataFolder(folder, refusal) ...
namespace zeltest {

class LockProbe {
public:
    enum class Refused {
        Every,          // every lock asked for (a file system that takes none: ENOLCK)
        WithoutWriting, // a lock asked on a descriptor not open for writing: NFS version 4
                        // takes flock as a lock of the whole file on the server, which needs the
                        // file open for writing, and answers EBADF otherwise (a folder's lock,
                        // which NFS takes on the client alone, is refused too, so that the lock
                        // is seen to hold on its file alone)
    };

    // For its life, the locks given are refused with errno error; the others go to the system.
    LockProbe(int error, Refused which);
    ~LockProbe();
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;
};

} // namespace zeltest
