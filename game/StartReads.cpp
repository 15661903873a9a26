#include "game/StartReads.h"

#include "framework/PersistenceLayer.h"
#include "game/Console.h"
#include "game/DataFolder.h"
#include "game/EntryReads.h"
#include "game/GameConstants.h"
#include "game/Settings.h"
#include "platform/RegularFile.h"
#include "platform/Thread.h"
#include "platform/Video.h"

#include <SDL.h>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <utility>

namespace startReads {

void Progress::reading(std::string subject) {
    const std::lock_guard guard(mutex_);
    subject_ = std::move(subject);
    heard_ = std::chrono::steady_clock::now();
}

void Progress::answered() {
    const std::lock_guard guard(mutex_);
    heard_ = std::chrono::steady_clock::now();
}

void Progress::asking(bool waits) {
    const std::lock_guard guard(mutex_);
    asking_ = waits;
    heard_ = std::chrono::steady_clock::now();
}

Progress::Seen Progress::seen() const {
    const std::lock_guard guard(mutex_);
    return {subject_, asking_, std::chrono::steady_clock::now() - heard_};
}

AskingConsole::int_type AskingConsole::underflow() {
    progress_.asking(true);
    const int_type read = console_->sbumpc();
    progress_.asking(false);
    if (traits_type::eq_int_type(read, traits_type::eof())) {
        return traits_type::eof();
    }
    last_ = traits_type::to_char_type(read);
    setg(&last_, &last_, &last_ + 1);
    return read;
}

namespace {

// A file below the data folder read ahead, as MileStone::readAhead reads it (nothing waits for it
// at the start).
MileStone::ReadAhead readAheadAt(int held, const std::string& dataFolder, const std::string& name,
                                 Progress* progress) {
    MileStone::ReadAhead file;
    file.path = dataFolder + name;
    const auto answered = [progress] {
        if (progress != nullptr) {
            progress->answered();
        }
    };
    switch (platform::readWholeFileAt(held, held == AT_FDCWD ? file.path : name, file.content,
                                      file.reason, Tarn::kRecordFileLimit, answered)) {
    case platform::WholeFile::Missing:
        file.outcome = MileStone::ReadAhead::Outcome::Missing;
        break;
    case platform::WholeFile::Unreadable:
        file.outcome = MileStone::ReadAhead::Outcome::Unreadable;
        break;
    case platform::WholeFile::Read:
        file.outcome = MileStone::ReadAhead::Outcome::Read;
        break;
    }
    return file;
}

// The window that says what the start waits for, before the game's own can open (its size is in
// the settings the start reads): a small one, its caption the notice. It answers the window's
// close; nothing else is drawn in it.
class WaitingWindow {
public:
    explicit WaitingWindow(const std::string& caption)
        : device_(platform::createVideoDevice()), caption_(caption) {
        platform::VideoMode mode;
        mode.width = kWidth;
        mode.height = kHeight;
        open_ = device_->open(mode, caption) == platform::VideoResult::Ok;
    }
    ~WaitingWindow() {
        if (open_) {
            device_->close();
        }
    }
    WaitingWindow(const WaitingWindow&) = delete;
    WaitingWindow& operator=(const WaitingWindow&) = delete;

    // Draws a frame with the caption given; true once the student has closed the window.
    bool show(const std::string& caption) {
        if (!open_) {
            return false;
        }
        if (caption != caption_) {
            caption_ = caption;
            device_->setCaption(caption);
        }
        bool closed = false;
        SDL_Event event{};
        while (device_->pollEvent(event)) {
            closed = closed || event.type == SDL_QUIT;
        }
        device_->clear(kColour, 1.0f);
        device_->present();
        return closed;
    }

private:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 120;
    static constexpr std::uint32_t kColour = 0xFF202830; // the waiting strip's
    std::shared_ptr<platform::VideoDevice> device_;
    std::string caption_;
    bool open_ = false;
};

} // namespace

Answer await(const std::function<Answer(Progress& progress)>& work, const std::string& caption) {
    // How often the wait looks at the step and draws the window: a step that answers is taken
    // at once all the same.
    constexpr std::chrono::milliseconds kLookEvery{50};
    const auto progress = std::make_shared<Progress>();
    std::future<Answer> answer =
        platform::callOnItsOwnThread<Answer>([work, progress] { return work(*progress); });
    std::unique_ptr<WaitingWindow> window;
    std::string said; // the folder said to be slow
    const auto answers = [&window, &said] {
        window.reset();
        if (!said.empty()) {
            consoleLine(said + " answers: the game goes on.");
            said.clear();
        }
    };
    while (answer.wait_for(kLookEvery) != std::future_status::ready) {
        const Progress::Seen seen = progress->seen();
        if (seen.asking) {
            // The drive has answered, and the student reads the console now.
            answers();
            continue;
        }
        if (seen.silence >= EntryReads::kSlowAfter && seen.subject != said) {
            said = seen.subject;
            consoleLine(said + EntryReads::kSlowToAnswer + " " + EntryReads::kGoesOnWhenItAnswers);
        }
        if (said.empty()) {
            continue;
        }
        const std::string notice =
            caption + said + EntryReads::kSlowToAnswer + " " + EntryReads::kGoesOnWhenItAnswers;
        if (window == nullptr) {
            window = std::make_unique<WaitingWindow>(notice);
        }
        if (window->show(notice)) {
            // As a stop signal ends the start (game/StopSignals.h).
            std::raise(SIGTERM);
        }
    }
    answers();
    return answer.get();
}

ForGame readForGame(std::shared_ptr<const platform::Folder> folder, const std::string& dataFolder,
                    const std::string& programFolder, const std::string& userKey,
                    const std::string& email, Progress* progress) {
    const int held = folder != nullptr ? folder->fd() : AT_FDCWD;
    const auto answered = [progress] {
        if (progress != nullptr) {
            progress->answered();
        }
    };
    ForGame game;
    if (progress != nullptr) {
        progress->reading("The program folder " + programFolder);
    }
    game.cipher = KeyManager::cipherFile(programFolder);
    if (progress != nullptr) {
        progress->reading("The data folder " + dataFolder);
    }
    // The log is made in the run's cipher, or not at all: a refused table ends the start before
    // the log is opened.
    MxCrypt2 cipher;
    if (KeyManager::cipherOf(game.cipher, cipher)) {
        game.log = KeyManager::openLog(held, dataFolder, cipher, userKey, email, answered);
        answered();
    }
    game.mainFile = readAheadAt(held, dataFolder, "persistence/main.zvp", progress);
    game.hubFile = readAheadAt(held, dataFolder, std::string("persistence/") + kHubFile, progress);
    game.held = folder != nullptr ? DataFolderPresence::hold(std::move(folder), answered)
                                  : DataFolderPresence::hold(dataFolder);
    answered();
    return game;
}

Answer read(const std::vector<std::string>& volumeRoots, const std::string& programPlace,
            std::istream* console, Progress& progress) {
    const FolderReading reading = [&progress](const std::string& folder, bool dataFolder) {
        progress.reading((dataFolder ? "The data folder " : "The folder ") + folder);
    };
    Answer answer;
    // One search, whose folders the game object takes too: the lock below is on the folder the
    // game writes in.
    answer.folders = findFolders(volumeRoots, kCourseNumber, programPlace, reading);
    if (!answer.folders.choices.empty()) {
        answer.folders = chooseFolders(answer.folders, console, reading);
    }
    progress.answered();
    if (!answer.folders.failure.empty()) {
        answer.end = End::Failure;
        answer.failure = answer.folders.failure;
        return answer;
    }
    const std::string& dataFolder = answer.folders.dataFolder;
    if (dataFolder.empty()) {
        answer.end = End::NoDataFolder;
        return answer;
    }
    progress.reading("The data folder " + dataFolder);

    // The folder found, held: every read and write below goes through its descriptor. Where it
    // cannot be opened (a folder the user may enter but not list), by its path.
    const std::shared_ptr<const platform::Folder> folder = platform::Folder::open(dataFolder);
    const int held = folder != nullptr ? folder->fd() : AT_FDCWD;
    progress.answered();

    // One copy of the game per data folder: a second copy ends here at once, before it writes
    // or asks anything. The lock is held until the game ends.
    std::string& failure = answer.failure;
    const auto answered = [&progress] { progress.answered(); };
    answer.lock = lockDataFolderAt(held, dataFolder, failure, answered);
    progress.answered();
    if (answer.lock.state() == platform::FileLock::State::Taken) {
        answer.end = End::Taken;
        return answer;
    }

    // A run whose records cannot be kept, or whose profile does not read cleanly, ends here,
    // before the student plays it.
    if (failure.empty()) {
        failure = recordsUnwritableReasonAt(held, dataFolder, answered);
    }
    if (failure.empty()) {
        answer.profile = loadUserProfileAt(held, dataFolder, console, failure, answered);
        progress.answered();
    }
    if (!failure.empty()) {
        answer.end = End::Failure;
        return answer;
    }

    const UserSettings settings = readUserSettings(held, dataFolder, answered);
    answer.width = settings.width;
    progress.answered();

    // The parse log and two pass codes are written in the program folder: a folder that takes
    // no file ends the start, before a student plays a run whose parse log and pass code would
    // be lost.
    progress.reading("The program folder " + answer.folders.programFolder);
    answer.programFailure = programFilesUnwritableReason(answer.folders.programFolder);
    if (!answer.programFailure.empty()) {
        return answer;
    }
    answer.game = readForGame(folder, dataFolder, answer.folders.programFolder,
                              answer.profile.userKey, answer.profile.email, &progress);
    answer.game.musicOn = settings.musicOn;
    return answer;
}

} // namespace startReads
