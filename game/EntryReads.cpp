/*
 * Runs the drive reads of a world entry on a separate thread and lets the frame loop poll for the
 * result. The function built by reads goes to begin, which starts the thread; answer then hands
 * the result over once, and silence tells how long the drive has been quiet meanwhile. The thread
 * and this object share just the future and a heap-held atomic time stamp.
 */
#include "game/EntryReads.h"

#include "platform/Thread.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <utility>

EntryReads::~EntryReads() = default;

EntryReads::Work EntryReads::reads(DataFolderPresence::Examiner look, std::string programFolder,
                                   Files files, const RecordFiles& records) {
    // Everything but records is moved into the work; records is held by reference, so it must
    // outlive a work that may still run after this object is gone.
    return [look = std::move(look), programFolder = std::move(programFolder),
            files = std::move(files), &records](const Answered& answered) {
        Answer answer;
        answer.seen = look(answered);
        // OtherCopy goes on as well: the folder is the run's and can be read, only its whole
        // records are refused.
        if (answer.seen.state != DataFolderPresence::State::There &&
            answer.seen.state != DataFolderPresence::State::OtherCopy) {
            return answer;
        }
        answer.programFolderNotice = programFolderNotice(programFolder);
        answered();
        if (!answer.programFolderNotice.empty()) {
            return answer;
        }
        if (!files.world.empty()) {
            answer.worldFile = MileStone::readAhead(files.world, records, answered);
            // A file that cannot be read on a folder that was there a moment ago: the folder is
            // looked at again, so that a drive pulled meanwhile makes the entry wait.
            if (answer.worldFile.outcome == MileStone::ReadAhead::Outcome::Unreadable) {
                // The new look replaces the first; the remaining files are skipped even if it
                // finds the folder there.
                answer.seen = look(answered);
                return answer;
            }
        }
        if (!files.parse.empty()) {
            answer.parseFile = SimpleItf::readAhead(files.parseDefaultFolder, files.parseDataFolder,
                                                    files.parse, answered);
        }
        if (!files.data.empty()) {
            answer.dataFile = platform::readWholeFile(files.data, kDataFileLimit, answered);
        }
        return answer;
    };
}

std::string EntryReads::programFolderNotice(const std::string& programFolder) {
    if (programFolder.empty()) {
        return {};
    }
    struct stat info {};
    if (::stat((programFolder + "res/resources.xml").c_str(), &info) == 0) {
        return {};
    }
    // Copied at once, since building the strings below may change errno.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
        return "The program folder " + programFolder + " is gone.";
    }
    return "The program folder " + programFolder + " cannot be read (" + std::strerror(error) +
           ").";
}

void EntryReads::begin(Work work) {
    if (running()) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    // Starts at the present time, so silence counts from the beginning of this work.
    heard_ = std::make_shared<std::atomic<Clock::rep>>(Clock::now().time_since_epoch().count());
    // A drive that never answers keeps the thread, and nothing of the game.
    answer_ = platform::callOnItsOwnThread<Answer>([work = std::move(work), heard = heard_] {
        return work([&heard] { heard->store(Clock::now().time_since_epoch().count()); });
    });
}

std::optional<EntryReads::Answer> EntryReads::answer(std::chrono::milliseconds wait) {
    if (!running() || answer_.wait_for(wait) != std::future_status::ready) {
        return std::nullopt;
    }
    // get leaves the future invalid, so running turns false and begin accepts the next work.
    return answer_.get();
}

std::chrono::steady_clock::duration EntryReads::silence() const {
    using Clock = std::chrono::steady_clock;
    if (!running()) {
        return Clock::duration::zero();
    }
    // Ten calls answered after 1 s each never reach kSlowAfter (1.5 s), as each answer resets the
    // stamp; one call pending for 1.6 s passes it.
    return Clock::now() - Clock::time_point(Clock::duration(heard_->load()));
}

std::string EntryReads::fileOf(int world) const {
    const auto it = files_.find(world);
    return it != files_.end() ? it->second : std::string();
}

void EntryReads::learn(int world, std::string file) {
    files_[world] = std::move(file);
}
