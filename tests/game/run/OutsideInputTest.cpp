// Every reader of a file a student or a course may put in place: a named pipe there (or any
// file that is not a regular file) held the game in open() or read(), beyond any stop signal.
// Each reader refuses it unopened, as it does an unreadable file, and goes on. (The parse files,
// the configuration and the pilot modules have their own tests beside their readers.)
#include "game/FolderSearch.h"
#include "game/Settings.h"
#include "game/UserProfile.h"
#include "pilots/PilotLevels.h"
#include "support/Capture.h"
#include "support/Fifo.h"
#include "support/TempDir.h"
#include "worlds/wBrachiate.h"
#include "worlds/wFFall.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

struct Reader {
    const char* file; // below the folder
    // Reads the file as the game does; answers what it made of it and what it said.
    std::function<std::string(const std::string& folder)> read;
    std::string expected;
};

// A world's older equation file read by the world's reader: whether it was read, and what the
// reader said.
template <typename WorldFile> std::string readWorldFile(const std::string& path) {
    WorldFile file;
    std::ostringstream console;
    const bool read = file.read(path, console);
    return std::string(read ? "read" : "not read") + ": " + console.str();
}

TEST(OutsideInput, ANamedPipeInAFilesPlaceIsRefusedUnopened) {
    const Reader readers[] = {
        {"persistence/settings.txt",
         [](const std::string& folder) {
             return std::to_string(readResolutionWidth(folder)) + " " +
                    (readMusicOn(folder) ? "music" : "silence");
         },
         "968 music"},
        {"dirLabel.txt",
         [](const std::string& folder) {
             return checkLabel(folder + "dirLabel.txt", kDataFolderLabel) == LabelCheck::Missing
                        ? "no label"
                        : "a label";
         },
         "no label"},
        {"persistence/profile.txt",
         [](const std::string& folder) {
             std::string failure;
             loadUserProfile(folder, nullptr, failure);
             return failure;
         },
         "The user profile {folder}persistence/profile.txt cannot be read: it is not a regular "
         "file."},
        {"lib/pilotLevels.txt",
         [](const std::string& folder) {
             zeltest::StdoutCapture out;
             const char* names[] = {"Zag"};
             int value = -99;
             const int found =
                 pilotLevelsFind((folder + "lib/pilotLevels.txt").c_str(), names, 1, &value);
             return std::to_string(found) + " " + std::to_string(value) + ": " + out.text();
         },
         "0 -99: Pilot level file {folder}lib/pilotLevels.txt not read: it is not a regular "
         "file\n"},
        {"parseSling.txt",
         [](const std::string& folder) {
             return readWorldFile<brachiate::ParseFile>(folder + "parseSling.txt");
         },
         "not read: Parse file {folder}parseSling.txt not read: it is not a regular file.\n"},
        {"parseFreeFall.txt",
         [](const std::string& folder) {
             return readWorldFile<freefall::DisplayTable>(folder + "parseFreeFall.txt");
         },
         "not read: Parse file {folder}parseFreeFall.txt not read: it is not a regular file.\n"},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.file);
        zeltest::TempDir dir;
        const std::string folder = dir.path().string() + "/";
        const zeltest::Fifo pipe(dir.path() / reader.file);
        ASSERT_TRUE(pipe.made());
        std::string expected = reader.expected;
        const std::size_t at = expected.find("{folder}");
        if (at != std::string::npos) {
            expected.replace(at, 8, folder);
        }
        EXPECT_EQ(reader.read(folder), expected);
    }
}

} // namespace
