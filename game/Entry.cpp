#include "game/Entry.h"

#include "framework/WideString.h"
#include "framework/windows/WinD3DInterface.h"
#include "framework/windows/WinEnvironment.h"
#include "game/Console.h"
#include "game/GameConstants.h"
#include "game/PilotModule.h"
#include "game/RunEnd.h"
#include "game/Settings.h"
#include "game/StartReads.h"
#include "game/StopSignals.h"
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

    // Everything the start asks of the drives, on a thread of its own: a drive that answers late
    // gets a window that says so, and the console's questions still go to the console.
    const bool terminal = isatty(STDIN_FILENO) != 0;
    startReads::Answer start = startReads::await(
        [&volumeRoots, &programPlace, terminal](startReads::Progress& progress) {
            startReads::AskingConsole asking(std::cin.rdbuf(), progress);
            std::istream console(&asking);
            return startReads::read(volumeRoots, programPlace, terminal ? &console : nullptr,
                                    progress);
        },
        kCaptionPrefix);
    switch (start.end) {
    case startReads::End::Goes:
        break;
    case startReads::End::Failure:
        Zelvane::fatalError(start.failure);
        break;
    case startReads::End::NoDataFolder:
        quitPrompt();
    case startReads::End::Taken:
        consoleLine(start.failure);
        restoreStopSignals();
        return 1;
    }
    const GameFolders& folders = start.folders;
    const std::string caption = kCaptionPrefix + start.profile.userName;

    const int width = start.width;
    const int height = heightForWidth(width);
    consoleLine("Using resolution " + std::to_string(width) + " x " + std::to_string(height));
    if (!start.programFailure.empty()) {
        Zelvane::fatalError(start.programFailure);
    }

    Zelvane* game = Zelvane::instance(folders);
    // Before the framework starts its threads: the pilot module's folder, for the module.
    setModuleFolderVariable(game->programFolder);
    game->setUserProfile(start.profile);
    game->takeStartReads(std::move(start.game));
    // The game holds the lock from here on, and takes it again on a data folder put back.
    game->dataFolderPresence.hold(std::move(start.lock));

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
