/*
 * Builds a removable volume on disk and starts a game object from it. The program folder is mostly
 * symbolic links to the build's resources, with real files where a test supplies its own; the data
 * folder is written out in full. All of this must be in place before the game is constructed, and
 * the profile is set before loading finishes. Output is captured from just before construction
 * until load complete has returned.
 */
#include "support/VolumeGame.h"

#include "game/UserProfile.h"
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/GameRun.h"

#include <filesystem>
#include <vector>

namespace zeltest {

namespace fs = std::filesystem;

std::unique_ptr<Zelvane> VolumeGame::start(const TempDir& folder) {
    int n = 0;
    // Takes the first free number by looking at the disk, since a counter in memory would not know
    // of volumes made by a child process. With volume0 and volume1 present, n ends at 2.
    while (fs::exists(folder.path() / ("volume" + std::to_string(n)))) {
        ++n;
    }
    const std::string root = "volume" + std::to_string(n) + "/";
    const fs::path program = folder.path() / root / "stick" / "zelvane101";
    const fs::path resources = fs::path(ZEL_PROGRAM_DIR) / "res";
    folder.write(root + "stick/zelvane101/dirLabel.txt", "directory:zelvaneXXX\n");
    folder.write(root + "stick/zelNoDelete/dirLabel.txt", "directory:zelNoDelete\n");
    folder.write(root + "stick/zelNoDelete/persistence/settings.txt",
                 "ResolutionWidth:968\nBkgdMusic:Y\n");
    // The profile as a start leaves it: the game knows its data folder by the key in it.
    folder.write(root + "stick/zelNoDelete/persistence/profile.txt",
                 "UserKey:TESTKEY0TESTKEY0\nUserName:Tester\n");
    // A real directory, not a link, so that a test's own room or craft is written into the volume
    // and not through a link into the build's resources. It also creates res/, which the links
    // below need.
    fs::create_directories(program / "res" / "menu");
    for (const fs::directory_entry& entry : fs::directory_iterator(resources)) {
        if (entry.path().filename() != "menu") {
            fs::create_directory_symlink(entry.path(), program / "res" / entry.path().filename());
        }
    }
    // Holds references to the members, not copies; an empty string selects the link to the shipped
    // file.
    const struct {
        const std::string& stored;
        const char* name;
    } menuFiles[] = {{room, "boundary.bnd"}, {craft, "craft.ttm"}};
    for (const auto& file : menuFiles) {
        if (file.stored.empty()) {
            fs::create_symlink(resources / "menu" / file.name,
                               program / "res" / "menu" / file.name);
        } else {
            folder.write(root + "stick/zelvane101/res/menu/" + file.name, file.stored);
        }
    }
    // The other shipped files of res/menu/ (the practice circle's craft) as they are.
    for (const fs::directory_entry& entry : fs::directory_iterator(resources / "menu")) {
        const fs::path name = entry.path().filename();
        // These two names were placed by the loop above; linking them again would throw because
        // the path already exists.
        if (name != "boundary.bnd" && name != "craft.ttm") {
            fs::create_symlink(entry.path(), program / "res" / "menu" / name);
        }
    }
    if (fixtures) {
        fs::create_directory_symlink(fs::path(ZEL_FIXTURE_DIR), program / "res" / "fixtures");
    }
    copyShippedPilotModule(program);

    std::unique_ptr<StdoutCapture> out;
    if (capture) {
        out = std::make_unique<StdoutCapture>();
    }
    // The volume's root, ending in a slash, is the only argument the game gets.
    auto game = std::make_unique<Zelvane>(std::vector<std::string>{folder.file(root)});
    UserProfile profile;
    // Must equal the UserKey written to profile.txt above, or the game would not recognise its
    // data folder.
    profile.userKey = "TESTKEY0TESTKEY0";
    profile.userName = "Tester";
    game->setUserProfile(profile);
    if (loadResources) {
        game->load();
    }
    game->loadComplete();
    // Without capture this clears text left by an earlier start.
    console = out ? out->text() : "";
    return game;
}

} // namespace zeltest
