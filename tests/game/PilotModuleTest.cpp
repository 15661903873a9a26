/*
 * Runs the module loader on real shared libraries copied into a temporary program folder, then
 * asks the loaded library what was called in it. The fixture fills the interface table and
 * installs the callbacks before a load, because the loader calls initItf at once and that call
 * already reads names and sensors. Tests put files in place with place, load them with load, which
 * returns the printed text and collects fatal reasons, and compare record with the expected calls.
 * The table, the sensor block and the folder are shared by these steps within a test and built
 * anew for the next one.
 */
#include "game/PilotModule.h"

#include "game/PilotCallbacks.h"
#include "game/Zelvane.h"
#include "platform/SharedLibrary.h"
#include "support/Capture.h"
#include "support/TempDir.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// The loader over temporary program folders holding the recording module (tests/modules) under
// the names the game looks for.

namespace {

namespace fs = std::filesystem;

const std::string kRecording = ZEL_TEST_MODULE_DIR "/recordingPilot.so";
// Lacks the updateItf export, which makes the loader refuse it and go on to the next file name.
const std::string kNoUpdate = ZEL_TEST_MODULE_DIR "/recordingPilotNoUpdate.so";

class PilotModuleTest : public testing::Test {
protected:
    PilotModuleTest() {
        // This value comes back as sensor255=4.5 in the record, which proves that the module
        // reached the block through the callbacks.
        block.sensors[255] = 4.5;
        pilot.craftCount = 1;
        pilot.blocks = &block;
        pilot.names.nameCount = 2;
        pilot.names.names[0] = "menu";
        pilot.names.names[1] = "Menu";
        installPilotCallbacks(pilot);
        fs::create_directories(root / "lib");
    }
    // The body runs before the members are destroyed, so the callbacks are dropped while the table
    // and its block still exist.
    ~PilotModuleTest() override { dropPilotCallbacks(); }

    // Puts a file into the program folder's "lib/" under the name.
    void place(const std::string& source, const std::string& name) {
        // copy_file throws when the target exists, so a name can be placed once per program
        // folder.
        fs::copy_file(source, root / "lib" / name);
    }

    // Loads from the program folder; answers what the loader printed.
    std::string load(const std::string& programFolder) {
        zeltest::StdoutCapture capture;
        // The handler stores the reason and returns, where the game's own handler ends the
        // process; that lets a test look at the state after a failed load.
        loaded = loadPilotModule(pilot, programFolder,
                                 [this](const std::string& reason) { fatal.push_back(reason); });
        return capture.text();
    }
    std::string load() { return load(root.string() + "/"); }

    // What the loaded recording module has recorded.
    std::string record() const {
        using Record = const char* (*)();
        const auto get = reinterpret_cast<Record>(
            platform::libraryFunction(pilot.module, "recordingPilotRecord"));
        // Without the export the fallback text makes the comparison fail readably instead of
        // calling through a null pointer.
        return get != nullptr ? get() : "(not the recording module)";
    }

    PilotItfBlock block{};
    PilotItf pilot;
    zeltest::TempDir folder;
    // Must stay declared after folder, since members are initialized in declaration order and this
    // one reads folder's path.
    fs::path root = folder.path(); // the program folder
    bool loaded = false;
    std::vector<std::string> fatal;
};

TEST_F(PilotModuleTest, TheFirstFileThatLoadsIsUsed) {
    struct Case {
        std::vector<std::string> present;
        std::string line;
        bool simulation;
    };
    // The order of preference is DYN, CPU, CDS. The same library is copied under each name, so the
    // simulation functions being set for CPU alone follows from the file name and not from the
    // exports.
    const Case cases[] = {
        {{"dynPilot.so"}, "Pilot module (DYN) loaded!!!!\n", false},
        {{"cpuPilotF17.so"}, "Pilot module (CPU) loaded!!!!\n", true},
        {{"cdsPilotF17.so"}, "Pilot module (CDS) loaded!!!!\n", false},
        {{"cdsPilotF17.so", "cpuPilotF17.so", "dynPilot.so"},
         "Pilot module (DYN) loaded!!!!\n",
         false},
        {{"cdsPilotF17.so", "cpuPilotF17.so"}, "Pilot module (CPU) loaded!!!!\n", true},
    };
    // The loop variable has to be a reference: its distance from the start of the array gives the
    // index that names the folder, case0 to case4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A folder of its own: a path once loaded stays loaded.
        root = folder.path() / ("case" + std::to_string(&c - cases));
        fs::create_directories(root / "lib");
        for (const std::string& name : c.present) {
            place(kRecording, name);
        }
        // The table outlives a pass. The CPU case sets the two simulation pointers, and the CDS
        // case after it expects them null, so they are cleared here.
        pilot.module = nullptr;
        pilot.initItf = nullptr;
        pilot.updateItf = nullptr;
        pilot.destroyItf = nullptr;
        pilot.initSimItf = nullptr;
        pilot.updateSimItf = nullptr;
        EXPECT_EQ(load(), c.line);
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(fatal.empty());
        ASSERT_NE(pilot.module, nullptr);
        EXPECT_NE(pilot.initItf, nullptr);
        EXPECT_NE(pilot.updateItf, nullptr);
        EXPECT_NE(pilot.destroyItf, nullptr);
        EXPECT_EQ(pilot.initSimItf != nullptr, c.simulation);
        EXPECT_EQ(pilot.updateSimItf != nullptr, c.simulation);
        // initItf ran at once, with the table, which already reaches the world.
        EXPECT_EQ(record(), "initItf names=2 menu Menu sensor255=4.5 mode=-99\n");
    }
}

TEST_F(PilotModuleTest, WithoutAModuleTheFatalPathIsTaken) {
    // Files that are simply absent draw no message; the failure shows in the single fatal reason.
    EXPECT_EQ(load(), "");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(fatal, std::vector<std::string>{"Pilot module failed to load."});
    EXPECT_EQ(pilot.module, nullptr);
    EXPECT_EQ(pilot.initItf, nullptr);
}

TEST_F(PilotModuleTest, WithoutAModuleTheGameEnds) {
    // This style runs the test binary again for the child, which therefore builds its own fixture
    // and folder.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // EXPECT_EXIT matches the pattern against the child's standard error, so the child sends its
    // standard output there too. The parent's descriptors are untouched.
    EXPECT_EXIT(
        {
            // Standard input at its end (the prompt does not wait), standard output where the
            // pattern looks.
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, STDIN_FILENO);
            std::fflush(stdout);
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            loadPilotModule(pilot, root.string() + "/", Zelvane::fatalError);
        },
        testing::ExitedWithCode(1),
        "^Zelvane FAILURE!!!\n  Pilot module failed to load.\n  Press enter to quit.\n$");
}

TEST_F(PilotModuleTest, AModuleLackingAnExportIsRefused) {
    place(kNoUpdate, "dynPilot.so");
    place(kRecording, "cpuPilotF17.so");
    const std::string dyn = (root / "lib" / "dynPilot.so").string();
    EXPECT_EQ(load(), "Pilot module " + dyn +
                          " does not export \"updateItf\"; it is not used.\n"
                          "Pilot module (CPU) loaded!!!!\n");
    EXPECT_NE(pilot.initSimItf, nullptr);
    EXPECT_EQ(record(), "initItf names=2 menu Menu sensor255=4.5 mode=-99\n");
}

TEST_F(PilotModuleTest, AFileThatFailsToLoadSaysWhy) {
    zeltest::TempDir scratch;
    place(scratch.write("text", "not a shared library\n"), "dynPilot.so");
    place(kRecording, "cdsPilotF17.so");
    const std::string dyn = (root / "lib" / "dynPilot.so").string();
    const std::string out = load();
    const std::string first = "Pilot module " + dyn + " did not load: ";
    // rfind from position 0 tests for a prefix. It has to be an assertion, because substr below
    // throws if the output is shorter than the prefix.
    ASSERT_EQ(out.rfind(first, 0), 0u) << out;
    const std::string rest = out.substr(first.size());
    // The loader's own reason names the file, and the next file is used.
    EXPECT_NE(rest.find(dyn), std::string::npos) << rest;
    EXPECT_NE(rest.find("\nPilot module (CDS) loaded!!!!\n"), std::string::npos) << rest;
    EXPECT_TRUE(loaded);
}

TEST_F(PilotModuleTest, AnEmptyProgramFolderIsTheWorkingFolder) {
    place(kRecording, "cdsPilotF17.so");
    zeltest::TempDir elsewhere(true); // a working folder without modules
    EXPECT_EQ(load(""), "");
    EXPECT_FALSE(loaded);
    // The working folder belongs to the whole process, so the test leaves root again at its end,
    // before the fixture removes that folder.
    fs::current_path(root);
    EXPECT_EQ(load(""), "Pilot module (CDS) loaded!!!!\n");
    fs::current_path(elsewhere.path());
}

TEST_F(PilotModuleTest, WorldSwitchAndControlTick) {
    place(kRecording, "dynPilot.so");
    load();
    updatePilotModule(pilot);
    // Leaving: the context goes before destroyItf, whose reads then find no world.
    leavePilotWorld(pilot);
    EXPECT_EQ(pilotCallbackContext(), nullptr);
    // Set to 1 so that the zero sum below shows enterPilotWorld clearing the requests left from
    // the previous world.
    pilot.names.paused = pilot.names.quitRequest = pilot.names.selectRequest = 1;
    pilot.names.names[0] = "scratch";
    pilot.names.names[1] = "Scratch";
    block.sensors[255] = 0.25;
    enterPilotWorld(pilot);
    EXPECT_NE(pilotCallbackContext(), nullptr);
    EXPECT_EQ(pilot.names.paused + pilot.names.quitRequest + pilot.names.selectRequest, 0);
    // The module stays loaded across the switch and its record grows in call order. The read in
    // destroyItf gives 0 rather than 4.5 because the context is already gone, and the second
    // initItf sees the new names and 0.25.
    EXPECT_EQ(record(), "initItf names=2 menu Menu sensor255=4.5 mode=-99\n"
                        "updateItf\n"
                        "destroyItf sensor255=0\n"
                        "initItf names=2 scratch Scratch sensor255=0.25 mode=-99\n");
}

} // namespace
