// The milestone files' readers on any file. Each line of the input is enciphered by the target
// as the game writes it, except lines that begin with a byte 1, which are stored as they stand
// (without that byte), so the readers also meet damaged lines. The result is read as the main
// file by MileStone::startUp and as a world's file by MileStone::readLocData; a malformed file's
// fatal error is reported to the target instead of ending the process. A file whose first line
// names another user is set aside whole, never lost; the copies set aside are removed after each
// input.
#include "fuzz/FuzzSupport.h"
#include "game/KeyManager.h"
#include "game/MileStone.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

bool fatal = false;

const MileStone::WorldProgress kWorld = {
    {"FirstLanding", "Crash", "Complete"}, {1.5, 2.5}, {3, 4, 5}, "world.zvp"};

std::string storedFile(KeyManager& keys, const std::string& input) {
    std::ostringstream out;
    std::istringstream in(input);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '\x01') {
            out << line.substr(1) << '\n';
        } else {
            keys.writeCodedLine(line, out);
        }
    }
    return out.str();
}

// Checks that every file set aside in the folder holds the stored bytes, and removes them.
void checkKeptFiles(const std::string& folder, const std::string& stored) {
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".kept") {
            kept.push_back(entry.path());
        }
    }
    for (const std::filesystem::path& path : kept) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        zelfuzz::check(bytes == stored, "a file set aside keeps its bytes");
        std::filesystem::remove(path);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::create_directories(zelfuzz::scratchFolder() + "/persistence");
    MileStone::setFatalHandler([](const std::string&) { fatal = true; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = zelfuzz::scratchFolder() + "/";
    KeyManager keys;
    // The records are written on a thread of their own: each input's are all written before the
    // next input's files are made, so that none lands on them.
    struct WrittenAtTheEnd {
        KeyManager& keys;
        ~WrittenAtTheEnd() { static_cast<void>(keys.writeAllRecords()); }
    } const written{keys};
    keys.setProfile("key42", "Ada", "ada@example.org", 7, 6);
    keys.cipher() = MxCrypt2(static_cast<std::uint32_t>(size));
    const std::string stored =
        storedFile(keys, std::string(reinterpret_cast<const char*>(data), size));
    zelfuzz::writeFile(folder + "persistence/main.zvp", stored);
    zelfuzz::writeFile(folder + "persistence/world.zvp", stored);

    fatal = false;
    MileStone main;
    main.initTools(nullptr, nullptr, &keys, 1024.0f, "./", folder);
    main.startUp();
    std::set<std::pair<int, int>> records;
    for (int i = 0; i < main.getCompletionCount(); ++i) {
        records.emplace(main.getCompletionIdx(i), main.getCompletionLevel(i));
    }
    zelfuzz::check(records.size() == static_cast<std::size_t>(main.getCompletionCount()),
                   "each completed record is kept once");
    zelfuzz::check(static_cast<std::size_t>(main.getCompletionCount()) <= size,
                   "every record comes from a line of the file");
    checkKeptFiles(folder + "persistence", stored);

    fatal = false;
    MileStone world;
    world.initTools(nullptr, nullptr, &keys, 1024.0f, "./", folder);
    world.clearLoc();
    world.setLocMilestones(kWorld.milestones);
    world.setLocScores(kWorld.realScores, kWorld.intScores);
    world.readLocData(folder + "persistence/world.zvp");
    zelfuzz::check(world.getMilestones().size() <= kWorld.milestones.size(),
                   "no more milestones than the world's");
    zelfuzz::check(world.getLocNDScore() <= 2 && world.getLocNIScore() <= 3,
                   "no more scores than the world's");
    checkKeptFiles(folder + "persistence", stored);
    if (fatal) {
        return 0;
    }
    // What was read is written and read back alike.
    world.addLocPlay();
    zelfuzz::check(!world.hasUnsavedChanges(), "the world's file is written");
    MileStone again;
    again.initTools(nullptr, nullptr, &keys, 1024.0f, "./", folder);
    again.clearLoc();
    again.setLocMilestones(kWorld.milestones);
    again.setLocScores(kWorld.realScores, kWorld.intScores);
    again.readLocData(folder + "persistence/world.zvp");
    zelfuzz::check(!fatal, "a file the game wrote reads without error");
    zelfuzz::check(again.getLocNPlay() == world.getLocNPlay() &&
                       again.getLocPlayTimeTag() == world.getLocPlayTimeTag() &&
                       again.getLocParseTimeTag() == world.getLocParseTimeTag() &&
                       again.getMilestones().size() == world.getMilestones().size() &&
                       again.getLocNIScore() == world.getLocNIScore(),
                   "the world's state reads back as it was written");
    for (std::size_t i = 0; i < world.getMilestones().size(); ++i) {
        zelfuzz::check(again.getMilestones()[i].achieved == world.getMilestones()[i].achieved &&
                           again.getMilestones()[i].surveyTime ==
                               world.getMilestones()[i].surveyTime,
                       "milestone counts read back");
    }
    for (int i = 0; i < world.getLocNIScore(); ++i) {
        zelfuzz::check(again.getLocIScore(i) == world.getLocIScore(i), "integer scores read back");
    }
    return 0;
}
