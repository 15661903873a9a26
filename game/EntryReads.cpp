#include "game/EntryReads.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <utility>

EntryReads::~EntryReads() = default;

EntryReads::Work EntryReads::reads(std::function<DataFolderPresence::Seen()> look,
                                   std::string programFolder, std::string worldFile,
                                   const RecordFiles& records) {
    return [look = std::move(look), programFolder = std::move(programFolder),
            worldFile = std::move(worldFile), &records] {
        Answer answer;
        answer.seen = look();
        if (answer.seen.state != DataFolderPresence::State::There &&
            answer.seen.state != DataFolderPresence::State::OtherCopy) {
            return answer;
        }
        answer.programFolderNotice = programFolderNotice(programFolder);
        if (!answer.programFolderNotice.empty() || worldFile.empty()) {
            return answer;
        }
        answer.worldFile = MileStone::readAhead(worldFile, records);
        // A file that cannot be read on a folder that was there a moment ago: the folder is
        // looked at again, so that a drive pulled meanwhile makes the entry wait.
        if (answer.worldFile.outcome == MileStone::ReadAhead::Outcome::Unreadable) {
            answer.seen = look();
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
    auto task = std::make_shared<std::packaged_task<Answer()>>(std::move(work));
    answer_ = task->get_future();
    begun_ = std::chrono::steady_clock::now();
    // Detached: a drive that never answers keeps the thread, and nothing of the game.
    std::thread([task] { (*task)(); }).detach();
}

std::optional<EntryReads::Answer> EntryReads::answer(std::chrono::milliseconds wait) {
    if (!running() || answer_.wait_for(wait) != std::future_status::ready) {
        return std::nullopt;
    }
    return answer_.get();
}

std::chrono::steady_clock::duration EntryReads::age() const {
    return running() ? std::chrono::steady_clock::now() - begun_
                     : std::chrono::steady_clock::duration::zero();
}

std::string EntryReads::fileOf(int world) const {
    const auto it = files_.find(world);
    return it != files_.end() ? it->second : std::string();
}

void EntryReads::learn(int world, std::string file) {
    files_[world] = std::move(file);
}
