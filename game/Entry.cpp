#include "game/Entry.h"

#include "framework/WideString.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "game/Console.h"
#include "game/DataFolder.h"
#include "game/FolderSearch.h"
#include "game/GameConstants.h"
#include "game/PilotModule.h"
#include "game/RunEnd.h"
#include "game/Settings.h"
#include "game/StopSignals.h"
#include "game/UserProfile.h"
#include "game/Zelvane.h"

#include <iostream>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kCaptionPrefix = "Zelvane 101, Fall 2017, Ver. 1.41 - ";

} // namespace

int zelvaneMain(int argc, char** argv, const std::vector<std::string>& volumeRoots,
                const std::string& programPlace) {
    installStopSignals();
    Tarn::WinD3DInterface::setCommandLine(argc, argv);

    std::string caption = kCaptionPrefix;
    // One search, whose folders the game object takes too: the lock below is on the folder the
    // game writes in.
    GameFolders folders = findFolders(volumeRoots, kCourseNumber, programPlace);
    if (!folders.choices.empty()) {
        folders = chooseFolders(folders, isatty(STDIN_FILENO) ? &std::cin : nullptr);
    }
    if (!folders.failure.empty()) {
        Zelvane::fatalError(folders.failure);
    }
    if (folders.dataFolder.empty()) {
        quitPrompt();
    }
    const std::string& dataFolder = folders.dataFolder;

    // One copy of the game per data folder: a second copy ends here at once, before it writes
    // or asks anything. The lock is held until the game ends.
    std::string failure;
    platform::FileLock lock = lockDataFolder(dataFolder, failure);
    if (lock.state() == platform::FileLock::State::Taken) {
        consoleLine(failure);
        restoreStopSignals();
        return 1;
    }

    // A run whose records cannot be kept, or whose profile does not read cleanly, ends here,
    // before the student plays it.
    if (failure.empty()) {
        failure = recordsUnwritableReason(dataFolder);
    }
    const UserProfile profile =
        failure.empty()
            ? loadUserProfile(dataFolder, isatty(STDIN_FILENO) ? &std::cin : nullptr, failure)
            : UserProfile{};
    if (!failure.empty()) {
        Zelvane::fatalError(failure);
    }
    caption += profile.userName;

    const int width = readResolutionWidth(dataFolder);
    const int height = heightForWidth(width);
    consoleLine("Using resolution " + std::to_string(width) + " x " + std::to_string(height));

    Zelvane* game = Zelvane::instance(folders);
    // Before the framework starts its threads: the pilot module's folder, for the module.
    setModuleFolderVariable(game->programFolder);
    game->setUserProfile(profile);
    // The game holds the lock from here on, and takes it again on a data folder put back.
    game->dataFolderPresence.hold(std::move(lock));

    Tarn::env().init(game, width, height, false, caption, Tarn::WideString("zelvane.dat"), nullptr);
    Tarn::env().setTargetFps(kTargetFps);
    Tarn::env().setMaxStep(kMaxWorldStep);
    stopSignalsStopTheLoop();
    Tarn::env().start();

    // The run's last write point: what still cannot be written is named, and the status says so.
    const int status = endRunStatus(game->keyManager, &game->mileStone, 0);
    delete game;
    Zelvane::clearInstance();
    Tarn::env().destroy();
    restoreStopSignals();
    return status;
}
