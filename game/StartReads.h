#pragma once

#include "game/DataFolderPresence.h"
#include "game/FolderSearch.h"
#include "game/KeyManager.h"
#include "game/MileStone.h"
#include "game/UserProfile.h"
#include "platform/FileLock.h"
#include "platform/RegularFile.h"

#include <chrono>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The hub's milestone file, below the data folder's "persistence/": the start reads it ahead for
// the hub's first entry.
inline constexpr const char* kHubFile = "menu.zvp";

// What the start asks of the drives before the game's first frame, read on a thread of its own
// as one step, so that a drive that answers late (a stick, a network home far away, a few
// seconds a call) never leaves the student without a window: the search for the folders, the
// data folder's lock, the checks that its records can be written, the profile (whose questions
// still go to the console), the settings (read once), the program folder's write check, the
// cipher table, the research log made or its header read, and the main and the hub's milestone
// files read ahead. The program entry's main thread waits for the answer (await, below) and
// then takes it: what ends the start is reported there, as before, and load complete takes what
// the game object needs (ForGame).
//
// Once the data folder is found it is opened and held, and every later read and write of the
// step goes through that descriptor: fewer calls to the drive (no path walked again) and all of
// them to the folder found.
namespace startReads {

// How the step reports what it waits for. The thread tells it; the main thread asks.
class Progress {
public:
    // The folder the step reads now, named for the student ("The data folder /media/.../");
    // also a call answered.
    void reading(std::string subject);
    // The drive has answered a call.
    void answered();
    // A question waits for the student's answer on the console (true), or has been answered:
    // the drive is not waited for meanwhile.
    void asking(bool waits);

    struct Seen {
        std::string subject;
        bool asking = false;
        std::chrono::steady_clock::duration silence{}; // since the drive last answered
    };
    Seen seen() const;

private:
    mutable std::mutex mutex_;
    std::string subject_;
    bool asking_ = false;
    std::chrono::steady_clock::time_point heard_ = std::chrono::steady_clock::now();
};

// What load complete takes of the step (Zelvane::takeStartReads).
struct ForGame {
    bool musicOn = true;
    KeyManager::CipherFile cipher;
    std::optional<KeyManager::LogOpening> log; // none where the cipher table is refused
    MileStone::ReadAhead mainFile;
    MileStone::ReadAhead hubFile;
    DataFolderPresence::Held held; // the data folder, once the log is opened
};

// How the start ends before its window opens, when it does.
enum class End {
    Goes,         // the game goes on
    Failure,      // Zelvane::fatalError with failure
    NoDataFolder, // none found: quitPrompt
    Taken,        // another copy holds the data folder: failure on the console, status 1
};

struct Answer {
    GameFolders folders;
    End end = End::Goes;
    std::string failure;
    platform::FileLock lock;
    UserProfile profile;
    int width = 0;
    // Why the program folder takes no file (said after the window's size); empty when it does.
    std::string programFailure;
    ForGame game;
};

// The step, on the caller's thread. console: the terminal's input, or null without one.
Answer read(const std::vector<std::string>& volumeRoots, const std::string& programPlace,
            std::istream* console, Progress& progress);

// What load complete needs of the data folder (held open, or by its path where folder is null)
// and of the program folder but the settings (musicOn is left on): the step's last part, and
// what a game object whose start made no step (a test's) reads at load complete. The log, where
// made, gets the profile's key and address.
ForGame readForGame(std::shared_ptr<const platform::Folder> folder, const std::string& dataFolder,
                    const std::string& programFolder, const std::string& userKey,
                    const std::string& email, Progress* progress = nullptr);

// Runs the work on a thread of its own and waits for its answer. Once the drive has left a call of
// it unanswered for EntryReads::kSlowAfter, and while no question waits on the console, a window
// says so (its caption the given one and the notice: "The data folder ... is slow to answer. The
// game goes on as soon as it answers."), and the console says it once a folder; once the work has
// answered, the window goes and the console says "The data folder ... answers: the game goes
// on.". Closing the window ends the start as a stop signal does. A drive that answers in good
// time gets no window and no line.
Answer await(const std::function<Answer(Progress& progress)>& work, const std::string& caption);

// A console whose reads tell the progress that a question waits for the student.
class AskingConsole : public std::streambuf {
public:
    AskingConsole(std::streambuf* console, Progress& progress)
        : console_(console), progress_(progress) {}

protected:
    int_type underflow() override;

private:
    std::streambuf* console_;
    Progress& progress_;
    char last_ = 0;
};

} // namespace startReads
