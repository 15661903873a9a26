#include "game/DataFolderPresence.h"

#include "game/Console.h"
#include "game/DataFolder.h"
#include "game/FolderSearch.h"
#include "platform/RegularFile.h"
#include "toolkit/RecordFiles.h"

#include <unistd.h>
#include <utility>

void DataFolderPresence::watch(const std::string& folder, RecordFiles* records) {
    folder_ = folder;
    records_ = records;
}

void DataFolderPresence::hold(platform::FileLock lock) {
    lock_ = std::move(lock);
}

DataFolderPresence::Seen DataFolderPresence::look() {
    if (folder_.empty()) {
        return {};
    }
    // The label tells a folder that is gone (nothing at its path, or the empty folder a drive
    // was mounted on) from one that is there but does not answer.
    const std::string label = folder_ + "dirLabel.txt";
    const platform::RegularFile file = platform::openRegularFile(label);
    if (file.fd < 0) {
        return {file.missing ? State::Gone : State::Unreadable, file.reason};
    }
    ::close(file.fd);
    if (checkLabel(label, kDataFolderLabel) != LabelCheck::Right) {
        return {State::Gone, {}};
    }
    platform::FileLock again = platform::FileLock::take(folder_ + kDataFolderLockFile);
    switch (again.state()) {
    case platform::FileLock::State::Held:
        // No lock of this run is on the file: the folder is back on a new mount, and from now
        // on this lock keeps other copies off it.
        lock_ = std::move(again);
        break;
    case platform::FileLock::State::Taken:
        // A holder that has not said who it is (its number could not be written) may be this
        // run itself: the records are not stopped on a guess.
        if (again.holder() != ::getpid() && again.holder() != 0) {
            const std::string reason = "another copy of the game is using " + folder_ +
                                       " (process " + std::to_string(again.holder()) + ")";
            if (!otherCopySaid_) {
                otherCopySaid_ = true;
                consoleLine("The data folder " + folder_ + ": " + reason +
                            ". This run's records are not written there from now on.");
                if (records_ != nullptr) {
                    records_->refuseWrites(reason);
                }
            }
            return {State::OtherCopy, reason};
        }
        break;
    case platform::FileLock::State::Unopened:
    case platform::FileLock::State::Unsupported:
        // The label reads; a lock that cannot be taken here says nothing about whose folder it
        // is, and the writes say for themselves what they cannot do.
        break;
    }
    return {};
}

std::string DataFolderPresence::notThere(const Seen& seen) const {
    switch (seen.state) {
    case State::Gone:
        return "The data folder " + folder_ + " is gone.";
    case State::Unreadable:
        return "The data folder " + folder_ + " cannot be read (" + seen.reason + ").";
    case State::OtherCopy:
        return "The data folder " + folder_ + ": " + seen.reason + ".";
    case State::There:
        break;
    }
    return {};
}
