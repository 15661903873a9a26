#include "game/Zelvane.h"

#include "game/Console.h"
#include "game/FolderSearch.h"

#include <cstdlib>

namespace {

Zelvane* theGame = nullptr;

} // namespace

Zelvane* Zelvane::instance() {
    if (theGame == nullptr) {
        theGame = new Zelvane();
    }
    return theGame;
}

Zelvane* Zelvane::instance(const std::vector<std::string>& volumeRoots) {
    if (theGame == nullptr) {
        theGame = new Zelvane(volumeRoots);
    }
    return theGame;
}

void Zelvane::clearInstance() {
    theGame = nullptr;
}

void Zelvane::fatalError(const std::string& reason) {
    consoleLine("Zelvane FAILURE!!!");
    consoleLine("  " + reason);
    consoleLine("  Press enter to quit.");
    waitForKey();
    std::exit(1);
}

Zelvane::Zelvane() : Zelvane(defaultVolumeRoots()) {}

Zelvane::Zelvane(const std::vector<std::string>& volumeRoots) {
    courseNumber = 101;
    const GameFolders folders = findGameFolders(volumeRoots, courseNumber);
    if (!folders.failure.empty()) {
        fatalError(folders.failure);
    }
    programFolder = folders.programFolder;
    dataFolder = folders.dataFolder;
}

Zelvane::~Zelvane() = default;

void Zelvane::update(float seconds) {
    (void)seconds;
}

void Zelvane::draw(Tarn::Graphics& graphics) {
    (void)graphics;
}

void Zelvane::keyUp(int character, int keyCode, int modifiers) {
    (void)character, (void)keyCode, (void)modifiers;
}

void Zelvane::keyDown(int character, int keyCode, int modifiers) {
    (void)character, (void)keyCode, (void)modifiers;
}
