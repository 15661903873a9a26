// Every world flown by a parse file flies the default in place of the student's own file when
// that is there but cannot be read, and keeps the line that says so and why for as long as it
// runs; the line goes with the world, so the hub entered next has none. (The game draws the line
// over whichever world runs: the display suite shows it.)
#include "game/Zelvane.h"
#include "worlds/MissionGame.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

class ParseFileNotice : public zeltest::MissionGame {};

TEST_F(ParseFileNotice, EveryParseFileWorldFliesTheDefaultInPlaceOfAnUnreadableOwnFile) {
    namespace fs = std::filesystem;
    const struct {
        int world;
        const char* file;
    } worlds[] = {{3, "menu.txt"},      {4, "menu.txt"},   {11, "rolloP.txt"}, {12, "swing2.txt"},
                  {13, "freeFall.txt"}, {14, "swing.txt"}, {15, "spiro.txt"},  {17, "pump.txt"},
                  {21, "pump.txt"},     {23, "drop.txt"},  {24, "lift.txt"},   {26, "espoo.txt"}};
    loadGame();
    const fs::path defaults = game_->programFolder + "parseDefaults";
    fs::create_directories(defaults);
    for (const auto& entry :
         fs::directory_iterator(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults")) {
        fs::copy_file(entry.path(), defaults / entry.path().filename());
    }
    for (const auto& w : worlds) {
        SCOPED_TRACE(w.world);
        const fs::path own = fs::path(game_->dataFolder) / "parseFiles" / w.file;
        fs::create_directories(own);
        game_->selectOnEntry = false;
        enterWorld(w.world);
        runUntil([&] { return game_->worldState == 2; }, 3000);
        EXPECT_TRUE(game_->parseOk);
        EXPECT_EQ(game_->simpleItf.fallbackNotice(),
                  std::string("Your ") + w.file +
                      " cannot be read (it is a folder): flying the default");
        fs::remove(own);
        enterWorld(0);
        EXPECT_EQ(game_->simpleItf.fallbackNotice(), "");
    }
}

} // namespace
