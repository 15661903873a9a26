// The program and data folders as the build, the installation and the layout routine leave them.
#include "game/DataFolder.h"

#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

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

TEST(StagedFolders, HoldTheirLabelsAndTheDefaultSettings) {
    const fs::path program(ZEL_PROGRAM_DIR);
    EXPECT_EQ(readFile((program / "dirLabel.txt").string()), "directory:zelvaneXXX\n");
    EXPECT_TRUE(fs::is_directory(program / "parseDefaults"));
    EXPECT_TRUE(fs::is_directory(program / "lib"));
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
    const fs::path data = prefix.path() / "zelNoDelete";
    expectDataFolder(data);
    EXPECT_EQ(readFile((data / "persistence/settings.txt").string()), kSettings);

    prefix.write("zelNoDelete/persistence/settings.txt", "ResolutionWidth:1600\n");
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    EXPECT_EQ(readFile((data / "persistence/settings.txt").string()), "ResolutionWidth:1600\n");
}

} // namespace
