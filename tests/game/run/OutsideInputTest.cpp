// Every reader of a file a student or a course may put in place: a named pipe there (or any
// file that is not a regular file) held the game in open() or read(), beyond any stop signal.
// Each reader refuses it unopened, as it does an unreadable file, and goes on; and each refuses a
// file larger than its kind may hold. (The parse files, the configuration, the XML and font
// files, the framework's store and the pilot modules have their own tests beside their
// readers.)
#include "equations/SimpleItf.h"
#include "framework/PersistenceLayer.h"
#include "framework/ResourceManager.h"
#include "game/FolderSearch.h"
#include "game/KeyManager.h"
#include "game/Settings.h"
#include "game/UserProfile.h"
#include "physics/BoundaryDef.h"
#include "pilots/PilotLevels.h"
#include "support/Capture.h"
#include "support/Fifo.h"
#include "support/TempDir.h"
#include "toolkit/PowderPath.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"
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
    std::string piped;     // what it made of a named pipe
    std::size_t limit;     // the most such a file may hold
    std::string oversized; // what it made of a file of one byte more ({size}, {limit})
};

// A world's older equation file read by the world's reader: whether it was read, and what the
// reader said.
template <typename WorldFile> std::string readWorldFile(const std::string& path) {
    WorldFile file;
    std::ostringstream console;
    const bool read = file.read(platform::readWholeFile(path, SimpleItf::kParseFileLimit), console);
    return std::string(read ? "read" : "not read") + ": " + console.str();
}

// What a reader printed, after what it answered.
std::string printed(const std::string& answer, const std::function<void()>& read) {
    zeltest::StdoutCapture out;
    read();
    return answer + ": " + out.text();
}

const std::string kTooLarge = "it holds {size} bytes, more than the {limit} such a file may hold";

const Reader kReaders[] = {
    {"persistence/settings.txt",
     [](const std::string& folder) {
         return std::to_string(readResolutionWidth(folder)) + " " +
                (readMusicOn(folder) ? "music" : "silence");
     },
     "968 music", Tarn::kRecordFileLimit, "968 music"},
    {"dirLabel.txt",
     [](const std::string& folder) {
         LabelCheck check = LabelCheck::Right;
         const std::string said =
             printed("", [&] { check = checkLabel(folder + "dirLabel.txt", kDataFolderLabel); });
         return (check == LabelCheck::Missing ? "no label" : "a label") + said;
     },
     "no label: Folder label {folder}dirLabel.txt not read: it is not a regular file.\n",
     Tarn::kRecordFileLimit,
     "no label: Folder label {folder}dirLabel.txt not read: " + kTooLarge + ".\n"},
    {"persistence/profile.txt",
     [](const std::string& folder) {
         std::string failure;
         loadUserProfile(folder, nullptr, failure);
         return failure;
     },
     "The user profile {folder}persistence/profile.txt cannot be read: it is not a regular "
     "file.",
     Tarn::kRecordFileLimit,
     "The user profile {folder}persistence/profile.txt cannot be read: " + kTooLarge + "."},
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
     "file\n",
     PILOT_LEVELS_LIMIT,
     "0 -99: Pilot level file {folder}lib/pilotLevels.txt not read: " + kTooLarge + "\n"},
    {"parseSling.txt",
     [](const std::string& folder) {
         return readWorldFile<brachiate::ParseFile>(folder + "parseSling.txt");
     },
     "not read: Parse file {folder}parseSling.txt not read: it is not a regular file.\n",
     SimpleItf::kParseFileLimit,
     "not read: Parse file {folder}parseSling.txt not read: " + kTooLarge + ".\n"},
    {"parseFreeFall.txt",
     [](const std::string& folder) {
         return readWorldFile<freefall::DisplayTable>(folder + "parseFreeFall.txt");
     },
     "not read: Parse file {folder}parseFreeFall.txt not read: it is not a regular file.\n",
     SimpleItf::kParseFileLimit,
     "not read: Parse file {folder}parseFreeFall.txt not read: " + kTooLarge + ".\n"},
    {"res/cipher.txt",
     [](const std::string& folder) {
         KeyManager keys;
         bool read = false;
         const std::string said = printed("", [&] { read = keys.readCipherTable(folder); });
         return (read ? "read" : "refused") + said;
     },
     "refused: KeyManager::readCipherTable: cipher table {folder}res/cipher.txt not read: it is "
     "not a regular file.\n",
     Tarn::kRecordFileLimit,
     "refused: KeyManager::readCipherTable: cipher table {folder}res/cipher.txt not read: " +
         kTooLarge + ".\n"},
    {"res/boundary.bnd",
     [](const std::string& folder) {
         BoundaryDef boundary;
         bool read = false;
         const std::string said =
             printed("", [&] { read = boundary.init(folder + "res/boundary.bnd"); });
         return (read ? "read" : "refused, " + boundary.failure) + said;
     },
     "refused, the file cannot be opened: Boundary file {folder}res/boundary.bnd not read: it is "
     "not a regular file.\n",
     Tarn::kResourceFileLimit,
     "refused, the file cannot be opened: Boundary file {folder}res/boundary.bnd not read: " +
         kTooLarge + ".\n"},
    {"res/bezier.txt",
     [](const std::string& folder) {
         Random random;
         ViewManager view;
         PowderPath path;
         path.initTools(&random, &view);
         return printed("path",
                        [&] { path.init(folder + "res/bezier.txt", 1, 1, 1.0, 1.0, 1.0, 0.0); });
     },
     "path: Bezier curve data file {folder}res/bezier.txt not read: it is not a regular file.\n"
     "PowderPath::init: Unable to open Bezier curve data file: {folder}res/bezier.txt\n",
     Tarn::kResourceFileLimit,
     "path: Bezier curve data file {folder}res/bezier.txt not read: " + kTooLarge +
         ".\nPowderPath::init: Unable to open Bezier curve data file: {folder}res/bezier.txt\n"},
};

// The text with every placeholder put as the value.
std::string filled(std::string text, const std::string& placeholder, const std::string& value) {
    for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos;
         at += value.size()) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

TEST(OutsideInput, ANamedPipeInAFilesPlaceIsRefusedUnopened) {
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.file);
        zeltest::TempDir dir;
        const std::string folder = dir.path().string() + "/";
        const zeltest::Fifo pipe(dir.path() / reader.file);
        ASSERT_TRUE(pipe.made());
        EXPECT_EQ(reader.read(folder), filled(reader.piped, "{folder}", folder));
    }
}

// A file a student let grow, or copied to the wrong name (a disk image as the settings), would
// fill the memory or stall the game while it was read: each reader refuses a file larger than
// its kind may hold, unread, as it does an unreadable file, and names its size. A file at the
// limit is still read.
TEST(OutsideInput, AFileLargerThanItsKindMayHoldIsRefusedWithItsSize) {
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.file);
        zeltest::TempDir dir;
        const std::string folder = dir.path().string() + "/";
        const std::string path = dir.write(reader.file, "");
        std::filesystem::resize_file(path, reader.limit + 1); // sparse: no disk used
        std::string expected = filled(reader.oversized, "{folder}", folder);
        expected = filled(expected, "{size}", std::to_string(reader.limit + 1));
        EXPECT_EQ(reader.read(folder), filled(expected, "{limit}", std::to_string(reader.limit)));
        // At the limit the file is read, whatever its reader then makes of its zero bytes.
        std::filesystem::resize_file(path, reader.limit);
        EXPECT_EQ(reader.read(folder).find("more than the"), std::string::npos);
    }
}

} // namespace
