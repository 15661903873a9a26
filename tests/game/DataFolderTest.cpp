// The program and data folders as the build, the installation and the layout routine leave them.
#include "game/DataFolder.h"

#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zeltest::readFile;

namespace {

constexpr const char* kSettings = "ResolutionWidth:968\nBkgdMusic:Y\n";

void expectDataFolder(const fs::path& folder) {
    EXPECT_EQ(readFile((folder / "dirLabel.txt").string()), "directory:zelNoDelete\n");
    for (const char* sub : {"persistence", "parseFiles", "passcodes", "data"}) {
        EXPECT_TRUE(fs::is_directory(folder / sub)) << folder / sub;
    }
}

// The program folder holds only what the game uses: none of the fixture worlds the tests share
// (a folder "fixtures", a file named as a fixture craft or boundary), and its manifest names no
// group "fixtures".
void expectNoFixtures(const fs::path& program) {
    std::vector<std::string> fixtureNames;
    for (const fs::directory_entry& entry : fs::directory_iterator(ZEL_FIXTURE_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".ttm" || extension == ".bnd") {
            fixtureNames.push_back(entry.path().filename().string());
        }
    }
    EXPECT_GE(fixtureNames.size(), 5u);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(program)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name, "fixtures") << entry.path();
        EXPECT_EQ(std::count(fixtureNames.begin(), fixtureNames.end(), name), 0) << entry.path();
    }
    const std::string manifest = readFile((program / "res" / "resources.xml").string());
    EXPECT_NE(manifest.find("<resources id=\"common\">"), std::string::npos);
    EXPECT_EQ(manifest.find("\"fixtures\""), std::string::npos);
}

TEST(DataFolderLayout, MakesWhatIsMissingAndKeepsWhatExists) {
    zeltest::TempDir dir;
    const fs::path folder = dir.path() / "stick" / "zelNoDelete";
    std::string error;
    ASSERT_TRUE(layOutDataFolder(folder.string(), error)) << error;
    expectDataFolder(folder);
    EXPECT_EQ(readFile((folder / "persistence/settings.txt").string()), kSettings);
    for (const char* sub : {"parseFiles", "passcodes", "data"}) {
        EXPECT_TRUE(fs::is_empty(folder / sub)) << sub;
    }

    dir.write("stick/zelNoDelete/persistence/settings.txt", "ResolutionWidth:1280\nBkgdMusic:N\n");
    dir.write("stick/zelNoDelete/dirLabel.txt", "directory:zelNoDeleteMine\n");
    fs::remove(folder / "passcodes");
    ASSERT_TRUE(layOutDataFolder(folder.string(), error)) << error;
    EXPECT_EQ(readFile((folder / "persistence/settings.txt").string()),
              "ResolutionWidth:1280\nBkgdMusic:N\n");
    EXPECT_EQ(readFile((folder / "dirLabel.txt").string()), "directory:zelNoDeleteMine\n");
    EXPECT_TRUE(fs::is_directory(folder / "passcodes"));
}

TEST(DataFolderLayout, FailsWhereTheFolderCannotBeMade) {
    zeltest::TempDir dir;
    dir.write("taken", "a file");
    std::string error;
    EXPECT_FALSE(layOutDataFolder(dir.file("taken"), error));
    EXPECT_NE(error.find("taken"), std::string::npos) << error;
}

TEST(DataFolderRecords, WritableFolderTakesTheRecordsAndKeepsNoProbe) {
    zeltest::TempDir dir;
    std::string error;
    ASSERT_TRUE(layOutDataFolder(dir.file("zelNoDelete"), error)) << error;
    const std::string folder = dir.file("zelNoDelete") + "/";
    EXPECT_EQ(recordsUnwritableReason(folder), "");
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 2); // the label and the settings

    // Each place the records go is checked; the first that refuses is named. (A file in a
    // folder's place refuses root too.)
    for (const char* sub : {"persistence", "passcodes", "data"}) {
        SCOPED_TRACE(sub);
        fs::rename(folder + sub, folder + "away");
        dir.write(std::string("zelNoDelete/") + sub, "a file in the folder's place");
        EXPECT_EQ(recordsUnwritableReason(folder),
                  "Cannot write the game's records in " + folder + sub + "/: Not a directory.");
        fs::remove(folder + sub);
        fs::rename(folder + "away", folder + sub);
    }
    EXPECT_EQ(recordsUnwritableReason(folder), "");
}

TEST(StagedFolders, HoldTheirLabelsAndTheDefaultSettings) {
    const fs::path program(ZEL_PROGRAM_DIR);
    EXPECT_EQ(readFile((program / "dirLabel.txt").string()), "directory:zelvaneXXX\n");
    EXPECT_TRUE(fs::is_directory(program / "parseDefaults"));
    EXPECT_TRUE(fs::is_directory(program / "lib"));
    expectNoFixtures(program);
    const fs::path data = program.parent_path() / "zelNoDelete";
    expectDataFolder(data);
    EXPECT_FALSE(readFile((data / "persistence/settings.txt").string()).empty());
}

TEST(Installation, LaysOutBothFoldersAndKeepsTheSettings) {
    zeltest::TempDir prefix;
    const std::string install = std::string("\"") + ZEL_CMAKE_COMMAND + "\" --install \"" +
                                ZEL_BINARY_DIR + "\" --prefix \"" + prefix.path().string() +
                                "\" > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;

    const fs::path program = prefix.path() / "zelvane101";
    EXPECT_EQ(readFile((program / "dirLabel.txt").string()), "directory:zelvaneXXX\n");
    for (const char* tool : {"zelvane", "datafile", "craftsim"}) {
        const fs::path file = program / tool;
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none) << file;
    }
    EXPECT_TRUE(fs::is_regular_file(program / "res" / "resources.xml"));
    EXPECT_TRUE(fs::is_directory(program / "parseDefaults"));
    EXPECT_TRUE(fs::is_directory(program / "lib"));
    EXPECT_FALSE(fs::exists(program / "datalayout"));
    expectNoFixtures(program);
    const fs::path data = prefix.path() / "zelNoDelete";
    expectDataFolder(data);
    EXPECT_EQ(readFile((data / "persistence/settings.txt").string()), kSettings);

    prefix.write("zelNoDelete/persistence/settings.txt", "ResolutionWidth:1600\n");
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    EXPECT_EQ(readFile((data / "persistence/settings.txt").string()), "ResolutionWidth:1600\n");
}

} // namespace
