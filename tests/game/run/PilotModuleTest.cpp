#include "game/PilotModule.h"

#include "game/PilotCallbacks.h"
#include "game/Zelvane.h"
#include "platform/SharedLibrary.h"
#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/FakeJoysticks.h"
#include "support/Fifo.h"
#include "support/GameRun.h"
#include "support/LeakCheck.h"
#include "support/NoMemoryFiles.h"
#include "support/OrdinaryUser.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iostream>
#include <link.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

// The loader over temporary program folders holding the recording module (tests/modules) under
// the names the game looks for.

namespace {

namespace fs = std::filesystem;

const std::string kRecording = ZEL_TEST_MODULE_DIR "/recordingPilot.so";
const std::string kNoUpdate = ZEL_TEST_MODULE_DIR "/recordingPilotNoUpdate.so";
const std::string kUnloadable = ZEL_TEST_MODULE_DIR "/unloadablePilot.so";
const std::string kLeaking = ZEL_TEST_MODULE_DIR "/recordingPilotLeaking.so";

class PilotModuleTest : public testing::Test {
protected:
    PilotModuleTest() {
        block.sensors[255] = 4.5;
        pilot.craftCount = 1;
        pilot.blocks = &block;
        pilot.names.nameCount = 2;
        pilot.names.names[0] = "menu";
        pilot.names.names[1] = "Menu";
        installPilotCallbacks(pilot);
        fs::create_directories(root / "lib");
    }
    ~PilotModuleTest() override { dropPilotCallbacks(); }

    // Puts a file into the program folder's "lib/" under the name.
    void place(const std::string& source, const std::string& name) {
        fs::copy_file(source, root / "lib" / name);
    }

    // Loads from the program folder; answers what the loader printed.
    std::string load(const std::string& programFolder) {
        zeltest::StdoutCapture capture;
        loaded = loadPilotModule(pilot, programFolder,
                                 [this](const std::string& reason) { fatal.push_back(reason); });
        return capture.text();
    }
    std::string load() { return load(root.string() + "/"); }
    // Loads from the program folder without capturing what the loader prints, in a child process
    // whose standard output the test reads already (and whose kernel may make no memory file, which
    // the capture needs).
    void loadInChild() {
        loaded = loadPilotModule(pilot, root.string() + "/",
                                 [this](const std::string& reason) { fatal.push_back(reason); });
        std::fflush(stdout);
    }

    // What the loaded recording module has recorded.
    std::string record() const {
        using Record = const char* (*)();
        const auto get = reinterpret_cast<Record>(
            platform::libraryFunction(pilot.module, "recordingPilotRecord"));
        return get != nullptr ? get() : "(not the recording module)";
    }

    PilotItfBlock block{};
    PilotItf pilot;
    zeltest::TempDir folder;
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
    const Case cases[] = {
        {{"dynPilot.so"}, "Pilot module (DYN) loaded!!!!\n", false},
        {{"cpuPilotF17.so"}, "Pilot module (CPU) loaded!!!!\n", true},
        {{"cdsPilotF17.so"}, "Pilot module (CDS) loaded!!!!\n", false},
        {{"cdsPilotF17.so", "cpuPilotF17.so", "dynPilot.so"},
         "Pilot module (DYN) loaded!!!!\n",
         false},
        {{"cdsPilotF17.so", "cpuPilotF17.so"}, "Pilot module (CPU) loaded!!!!\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A folder of its own: a path once loaded stays loaded.
        root = folder.path() / ("case" + std::to_string(&c - cases));
        fs::create_directories(root / "lib");
        for (const std::string& name : c.present) {
            place(kRecording, name);
        }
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
    EXPECT_EQ(load(), "");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(fatal, std::vector<std::string>{"Pilot module failed to load."});
    EXPECT_EQ(pilot.module, nullptr);
    EXPECT_EQ(pilot.initItf, nullptr);
}

TEST_F(PilotModuleTest, WithoutAModuleTheGameEnds) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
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
    ASSERT_EQ(out.rfind(first, 0), 0u) << out;
    const std::string rest = out.substr(first.size());
    // The loader's own reason names the file, and the next file is used.
    EXPECT_NE(rest.find(dyn), std::string::npos) << rest;
    EXPECT_NE(rest.find("\nPilot module (CDS) loaded!!!!\n"), std::string::npos) << rest;
    EXPECT_TRUE(loaded);
}

// A module cut short (a copy that stopped part way) ended every start with SIGBUS inside the
// system's loader, and a named pipe in a module's place held it forever: both are refused
// before the loader sees them, each with its reason, and the next file is used.
TEST_F(PilotModuleTest, AFileCutShortOrNoRegularFileIsRefusedBeforeLoading) {
    const std::string module = zeltest::readFile(kRecording);
    ASSERT_GT(module.size(), 3000u);
    folder.write("lib/dynPilot.so", module.substr(0, 3000));
    const zeltest::Fifo pipe(root / "lib" / "cpuPilotF17.so");
    ASSERT_TRUE(pipe.made());
    place(kRecording, "cdsPilotF17.so");
    const std::string dyn = (root / "lib" / "dynPilot.so").string();
    const std::string cpu = (root / "lib" / "cpuPilotF17.so").string();
    EXPECT_EQ(load(), "Pilot module " + dyn + " did not load: " + dyn +
                          ": the file is cut short (3000 bytes; its segments reach past its "
                          "end)\nPilot module " +
                          cpu + " did not load: " + cpu +
                          ": it is not a regular file\nPilot module (CDS) loaded!!!!\n");
    EXPECT_TRUE(loaded);
    EXPECT_EQ(record(), "initItf names=2 menu Menu sensor255=4.5 mode=-99\n");

    // A header that places its program headers past the end is cut short as well.
    std::string moved = module;
    moved[39] = '\x7f'; // the top byte of the program headers' offset (a 64-bit file)
    folder.write("other/lib/dynPilot.so", moved);
    fs::create_directories(folder.path() / "other" / "lib");
    EXPECT_EQ(load((folder.path() / "other").string() + "/"),
              "Pilot module " + (folder.path() / "other" / "lib" / "dynPilot.so").string() +
                  " did not load: " + (folder.path() / "other" / "lib" / "dynPilot.so").string() +
                  ": the file is cut short (its program headers lie past its end)\n");
    EXPECT_FALSE(loaded);
}

// Writes the bytes over the file in place, as cp does over an existing file: the same file,
// emptied and written anew.
void overwrite(const fs::path& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0) << file;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// The names in a folder.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A student copied a new build over the loaded module while the game ran: the loader had mapped
// the very file, so its code changed under the game (SIGSEGV) or was cut away (SIGBUS). The game
// runs a copy of its own: the file is opened once, by the one read that is checked and copied,
// and what happens to it afterwards changes nothing. The copy leaves no name in the module's
// folder; the loader's name for the module opens the bytes loaded, not the file rebuilt since,
// and the module finds its folder through the variable the game sets.
TEST_F(PilotModuleTest, TheModuleRunsFromACopySoTheFileMayBeReplacedWhileItRuns) {
    place(kRecording, "dynPilot.so");
    const fs::path module = root / "lib" / "dynPilot.so";
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, module.c_str(), IN_OPEN), 0);
    EXPECT_EQ(load(), "Pilot module (DYN) loaded!!!!\n");
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(namesIn(root / "lib"), std::vector<std::string>{"dynPilot.so"});
    const std::string loadedBytes = zeltest::readFile(kRecording);
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(pilot.updateItf), &info), 0);
    const char* folderNamed = std::getenv(PILOT_ITF_FOLDER_VARIABLE);
    ASSERT_NE(folderNamed, nullptr);
    EXPECT_EQ(folderNamed, (root / "lib").string());

    // Another build copied over it, then the file cut short: the loaded module runs on.
    const std::string other = zeltest::readFile(kNoUpdate);
    for (const std::string& bytes : {other, other.substr(0, 100)}) {
        overwrite(module, bytes);
        pilot.updateItf();
        pilot.destroyItf();
        pilot.initItf(&pilot.callbacks);
    }
    EXPECT_EQ(record(), "initItf names=2 menu Menu sensor255=4.5 mode=-99\n"
                        "updateItf\ndestroyItf sensor255=4.5\n"
                        "initItf names=2 menu Menu sensor255=4.5 mode=-99\n"
                        "updateItf\ndestroyItf sensor255=4.5\n"
                        "initItf names=2 menu Menu sensor255=4.5 mode=-99\n");
    EXPECT_TRUE(zeltest::readFile(info.dli_fname) == loadedBytes) << info.dli_fname;
}

// A student's C++ module without extern "C" was refused for lacking initItf and closed, but the
// system's loader never unloads it (its inline function's static is a unique symbol). Its copy's
// memory file was closed and the next copy's took its number, so the loader answered the next
// module's name with the refused library: the course's module, whole, was refused as lacking
// initItf too, and the game did not start.
TEST_F(PilotModuleTest, AModuleTheLoaderKeepsAndThatLacksItsEntryPointsLeavesTheNextOneWhole) {
    place(kUnloadable, "dynPilot.so");
    place(kRecording, "cpuPilotF17.so");
    const std::string dyn = (root / "lib" / "dynPilot.so").string();
    EXPECT_EQ(load(), "Pilot module " + dyn +
                          " does not export \"initItf\"; it is not used.\n"
                          "Pilot module (CPU) loaded!!!!\n");
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(fatal.empty());
    EXPECT_EQ(record(), "initItf names=2 menu Menu sensor255=4.5 mode=-99\n");
}

// No two libraries the process has loaded ever answer to the same name, and each name opens the
// very bytes loaded under it: modules refused and closed that the loader keeps, modules closed
// that it unloads, modules kept. A part of the process that loaded a library of its own under a
// memory file's name and closed that file cannot lend its library to a module either: a library
// the loader already held is never taken for the module's.
TEST(PilotModuleLibraries, NoTwoLoadedLibrariesEverAnswerToTheSameName) {
    zeltest::TempDir folder;
    struct Loaded {
        std::string source;
        std::string name;
        void* library;
        const void* dynamic; // where its dynamic section lies
    };
    std::vector<Loaded> all;
    const auto openCopy = [&](const std::string& source, int copy) {
        const std::string path =
            folder.write("copy" + std::to_string(copy) + ".so", zeltest::readFile(source));
        std::string error;
        void* library = platform::openLibrary(path, error);
        EXPECT_NE(library, nullptr) << error;
        link_map* record = nullptr;
        if (library != nullptr && ::dlinfo(library, RTLD_DI_LINKMAP, &record) == 0) {
            all.push_back({source, record->l_name, library, record->l_ld});
        }
        return library;
    };
    for (int round = 0; round < 3; ++round) {
        platform::closeLibrary(openCopy(kUnloadable, 4 * round));
        platform::closeLibrary(openCopy(kNoUpdate, 4 * round + 1));
        openCopy(kRecording, 4 * round + 2);
        openCopy(kUnloadable, 4 * round + 3);
    }
    // The unloadable ones closed are still loaded: the fault's condition holds.
    ASSERT_EQ(all.size(), 12u);
    Dl_info info{};
    EXPECT_NE(::dladdr(all[0].dynamic, &info), 0);
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].name);
        // The name opens the bytes loaded (not for a module the loader has unloaded).
        if (all[i].source != kNoUpdate) {
            EXPECT_TRUE(zeltest::readFile(all[i].name) == zeltest::readFile(all[i].source));
        }
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(all[i].name, all[j].name);
            if (all[j].source != kNoUpdate) {
                EXPECT_NE(all[i].library, all[j].library);
            }
        }
    }

    // Another part of the process loads the unloadable module from a memory file of its own, as
    // the game once did, and closes the file: the next memory file takes its number.
    const std::string bytes = zeltest::readFile(kUnloadable);
    const int fd = ::memfd_create("other", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    const std::string otherName =
        "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    void* other = ::dlopen(otherName.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(other, nullptr) << ::dlerror();
    ::close(fd);
    void* module = openCopy(kRecording, 100);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module, other);
    EXPECT_NE(platform::libraryFunction(module, "initItf"), nullptr);
    EXPECT_NE(platform::libraryFunction(module, "recordingPilotRecord"), nullptr);
}

// Where the kernel makes no memory file, the copy is a file. Where the module's folder cannot be
// written, it is made in a folder of its own in the temporary folder, which is gone again once
// the module is loaded; where neither can be written, the module is not loaded, and the line
// says why.
TEST_F(PilotModuleTest, WhereItsFolderCannotBeWrittenTheCopyGoesToAPrivateTemporaryFolder) {
    struct Case {
        const char* name;
        bool temporaryWritable;
        std::string out;
    };
    const std::string dyn = (root / "lib" / "dynPilot.so").string();
    const Case cases[] = {
        {"a writable temporary folder", true, "Pilot module (DYN) loaded!!!!\n"},
        {"nowhere to write", false,
         "Pilot module " + dyn + " did not load: " + dyn +
             ": cannot make a copy to load: no memory file (Function not implemented), cannot "
             "write in " +
             (root / "lib").string() + " (Permission denied), cannot write in " +
             (folder.path() / "tmp").string() + " (Permission denied)\n"},
    };
    place(kRecording, "dynPilot.so");
    const fs::path temporary = folder.path() / "tmp";
    fs::create_directories(temporary);
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::handToOrdinaryUser(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(root / "lib", fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(temporary, c.temporaryWritable
                                       ? fs::perms::owner_all
                                       : fs::perms::owner_read | fs::perms::owner_exec);
        const zeltest::ChildRun run = zeltest::runInChild([&] {
            zeltest::refuseMemoryFiles();
            zeltest::becomeOrdinaryUser();
            const zeltest::ScopedEnv tmpdir("TMPDIR", temporary.c_str());
            loadInChild();
            std::exit(loaded && pilot.initItf != nullptr ? 0 : 3);
        });
        fs::permissions(root / "lib", fs::perms::owner_all);
        fs::permissions(temporary, fs::perms::owner_all);
        EXPECT_EQ(run.output, c.out);
        EXPECT_EQ(run.status, c.temporaryWritable ? 0 : 3);
        EXPECT_EQ(namesIn(root / "lib"), std::vector<std::string>{"dynPilot.so"});
        EXPECT_TRUE(fs::is_empty(temporary));
    }
}

// Hardened systems mount the temporary folder noexec, and sticks and shares may mount the program
// folder so: no file there may be mapped for execution, so a copy made there cannot be loaded,
// and the loader's line named the module file, which is whole. The copy is a memory file, which
// lies on no file system and loads under any mount option, /dev/shm's too, also from a kernel
// that knows no flag for an executable one (before Linux 6.3). Where the kernel makes no memory
// file, the line names the folders mounted noexec.
TEST_F(PilotModuleTest, TheCopyLoadsWhereNothingMayExecute) {
    std::string why;
    if (!zeltest::smallDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    const std::string dyn = (root / "lib" / "dynPilot.so").string();
    const fs::path temporary = folder.path() / "tmp";
    place(kRecording, "dynPilot.so");
    fs::create_directories(temporary);
    using zeltest::MemoryFiles;
    struct Case {
        const char* name;
        std::optional<MemoryFiles> refused; // what the kernel refuses, if anything
    };
    const Case cases[] = {
        {"memory files", std::nullopt},
        {"no flag for an executable memory file", MemoryFiles::NoExecFlag},
        {"no memory files", MemoryFiles::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool memoryFiles = c.refused != MemoryFiles::None;
        const zeltest::ChildRun run = zeltest::runInChild(
            [&] {
                zeltest::SmallDisk lib(root / "lib", 4 << 20);
                zeltest::SmallDisk tmp(temporary, 4 << 20);
                lib.setReadOnly(true);
                lib.setNoExec(true);
                tmp.setNoExec(true);
                if (::mount("tmpfs", "/dev/shm", "tmpfs", MS_NOEXEC, "size=4m") != 0) {
                    std::perror("/dev/shm");
                    ::_exit(4);
                }
                if (c.refused) {
                    zeltest::refuseMemoryFiles(*c.refused);
                }
                const zeltest::ScopedEnv tmpdir("TMPDIR", temporary.c_str());
                loadInChild();
                lib.keepWhatItHolds();
                tmp.keepWhatItHolds();
                // Without the leak check at the end: the test process checks this code's leaks.
                ::_exit(loaded && pilot.initItf != nullptr ? 0 : 3);
            },
            true);
        EXPECT_EQ(run.output,
                  memoryFiles ? "Pilot module (DYN) loaded!!!!\n"
                              : "Pilot module " + dyn + " did not load: " + dyn +
                                    ": cannot make a copy to load: no memory file (Function not "
                                    "implemented), " +
                                    (root / "lib").string() + " is mounted noexec, " +
                                    temporary.string() + " is mounted noexec\n")
            << run.errors;
        EXPECT_EQ(run.status, memoryFiles ? 0 : 3);
        EXPECT_EQ(namesIn(root / "lib"), std::vector<std::string>{"dynPilot.so"});
        EXPECT_TRUE(fs::is_empty(temporary));
    }
}

// A start killed while the loader loads its copy of the module (the module's own start-up code
// runs then) left the copy in the module's folder for good, one a start: a large module with its
// debugging information soon filled the disk. A memory copy goes with its process. A file copy,
// where no memory file can be made, is locked while it has a name, and the next start removes
// every copy that nothing holds, beside the module and in the temporary folder; one that another
// start is loading stays, and so do the student's own files.
TEST_F(PilotModuleTest, AStartKilledWhileItsCopyLoadsLeavesNothingBehind) {
    place(kRecording, "dynPilot.so");
    const fs::path temporary = folder.path() / "tmp";
    fs::create_directories(temporary);
    const zeltest::ScopedEnv tmpdir("TMPDIR", temporary.c_str());
    for (const bool memoryFiles : {true, false}) {
        SCOPED_TRACE(memoryFiles ? "a memory copy" : "a file copy");
        const zeltest::ChildRun run = zeltest::runInChild([&] {
            if (!memoryFiles) {
                zeltest::refuseMemoryFiles();
            }
            const zeltest::ScopedEnv killed("RECORDING_PILOT_KILLED_AT_LOAD", "1");
            loadInChild();
        });
        EXPECT_EQ(run.signal, SIGKILL);
        EXPECT_EQ(namesIn(temporary), std::vector<std::string>{});
        EXPECT_EQ(namesIn(root / "lib").size(), memoryFiles ? 1u : 2u);
    }

    // Left by earlier starts: a copy in a private folder; a copy in use; files of the student's.
    const std::string left = folder.write("tmp/zelvane-module-Ab12Cd/cpuPilotF17.so", "copy");
    fs::permissions(left, fs::perms::owner_read | fs::perms::owner_write);
    const std::string inUse = folder.write("lib/.dynPilot.so.Xy34Zw", "copy");
    fs::permissions(inUse, fs::perms::owner_read | fs::perms::owner_write);
    const int held = ::open(inUse.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    folder.write("lib/.dynPilot.so.backup", "the student's, readable by all");
    folder.write("lib/.dynPilot.so.old", "the student's");
    EXPECT_EQ(load(), "Pilot module (DYN) loaded!!!!\n");
    ::close(held);
    EXPECT_EQ(namesIn(root / "lib"),
              (std::vector<std::string>{".dynPilot.so.Xy34Zw", ".dynPilot.so.backup",
                                        ".dynPilot.so.old", "dynPilot.so"}));
    EXPECT_TRUE(fs::is_empty(temporary));
}

// A module is read whole before it is loaded, so a file far larger than any module (a disk
// image copied to the wrong name) is refused unread, with its size.
TEST_F(PilotModuleTest, AFileLargerThanAModuleMayBeIsRefusedUnread) {
    const fs::path huge = root / "lib" / "dynPilot.so";
    fs::resize_file(folder.write("lib/dynPilot.so", ""), platform::kLibraryLimit + 1);
    place(kRecording, "cdsPilotF17.so");
    EXPECT_EQ(load(), "Pilot module " + huge.string() + " did not load: " + huge.string() +
                          ": it holds " + std::to_string(platform::kLibraryLimit + 1) +
                          " bytes, more than the " + std::to_string(platform::kLibraryLimit) +
                          " such a file may hold\nPilot module (CDS) loaded!!!!\n");
    EXPECT_TRUE(loaded);
}

TEST_F(PilotModuleTest, AnEmptyProgramFolderIsTheWorkingFolder) {
    place(kRecording, "cdsPilotF17.so");
    zeltest::TempDir elsewhere(true); // a working folder without modules
    EXPECT_EQ(load(""), "");
    EXPECT_FALSE(loaded);
    fs::current_path(root);
    EXPECT_EQ(load(""), "Pilot module (CDS) loaded!!!!\n");
    fs::current_path(elsewhere.path());
}

// The leak checker's suppressions name what the system's loader keeps, never everything made
// while a library loads: a module whose constructor leaks is reported, with the constructor
// named (the loader's name for the module opens its bytes, where the symbolizer reads them).
TEST(PilotModuleLibraries, AModuleConstructorsLeakIsReported) {
#ifndef ZEL_LEAK_CHECK
    GTEST_SKIP() << "the leak checker is built in only with the sanitizers";
#endif
    zeltest::TempDir folder;
    const std::string path = folder.write("leaking.so", zeltest::readFile(kLeaking));
    // Every frame of the leak's stack, through dlopen to the test: the default unwinder stops at
    // the first frame of the system's loader, beyond the reach of a suppression naming a frame of
    // dlopen. The child starts anew, and reads the options.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string fullStacks =
        (options != nullptr ? std::string(options) + ":" : std::string()) +
        "fast_unwind_on_malloc=0";
    const zeltest::ScopedEnv asan("ASAN_OPTIONS", fullStacks.c_str());
    EXPECT_EXIT(
        {
            std::string error;
            if (platform::openLibrary(path, error) == nullptr) {
                std::fputs(error.c_str(), stderr);
                ::_exit(3);
            }
            std::exit(0);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
        testing::AllOf(testing::HasSubstr("LeakSanitizer"), testing::HasSubstr("4321 byte"),
                       testing::HasSubstr("leakAtLoad")));
}

// A run whose frames count from the first frame after load complete.
struct LoadedRun : zeltest::GameRun {
    LoadedRun() {
        ready = [] {
            return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
        };
    }
};

// The game's calls through the headless runner, with the recording module as "lib/dynPilot.so"
// beside the shipped one.
struct ModuleRun : LoadedRun {
    ModuleRun() { fs::copy_file(kRecording, programFolder() / "lib" / "dynPilot.so"); }
    // The record of the loaded recording module; the module outlives the game.
    std::string record() const {
        using Record = const char* (*)();
        const auto get =
            reinterpret_cast<Record>(platform::libraryFunction(module, "recordingPilotRecord"));
        return get != nullptr ? get() : "(not the recording module)";
    }
    // The lines of the record that begin with the word.
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::istringstream in(record());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line.substr(0, line.find(' ')));
        }
        return lines;
    }
    void* module = nullptr;
};

TEST(PilotModuleGame, LoadCompleteAsksForTheGamepadThenLoadsTheModule) {
    ModuleRun run;
    std::string names;
    run.onFrame = [&](int) {
        Zelvane* game = Zelvane::current();
        run.module = game->pilotItf.module;
        names = game->pilotItf.names.names[0];
    };
    ASSERT_EQ(run.run(1), 0);
    EXPECT_NE(run.output.find("===> Gamepad type = -99\nPilot module (DYN) loaded!!!!\n"),
              std::string::npos)
        << run.output;
    // Its initItf already saw world 0 (the hub): its names and its block.
    EXPECT_EQ(run.record().rfind("initItf names=2 menu Menu sensor255=", 0), 0u) << run.record();
    EXPECT_EQ(names, "menu");
}

TEST(PilotModuleGame, AKnownPadReadsMode1) {
    zeltest::UseFakeJoysticks joysticks;
    joysticks.system().pads = {zeltest::FakePad::make("Microsoft X-Box 360 pad", 6, 11, 1)};
    ModuleRun run;
    ASSERT_EQ(run.run(1), 0);
    EXPECT_NE(run.output.find("===> Gamepad type = 1\nPilot module (DYN) loaded!!!!\n"),
              std::string::npos)
        << run.output;
}

TEST(PilotModuleGame, UpdateOnTrueTicksAndDestroyThenInitAtEverySwitch) {
    ModuleRun run;
    int trueTicks = 0;
    bool answer = false;
    std::vector<int> requestsAfterSwitch;
    run.onFrame = [&](int frame) {
        Zelvane* game = Zelvane::current();
        run.module = game->pilotItf.module;
        if (frame == 1) {
            // A world of the test's own whose control tick answers true every other time.
            WorldRegistry::World world;
            world.init = std::function<void()>([game] {
                game->setUpPilotBlock(false);
                game->setWorldNames({"w40"});
                game->firstFamilyFade().setState(2);
                game->worldLive = true;
            });
            world.preItf = std::function<bool(double)>([&](double) {
                answer = !answer;
                trueTicks += answer ? 1 : 0;
                return answer;
            });
            world.destroy = std::function<void()>([game] { game->destroyWorldCommon("", ""); });
            game->registry.file(40, world);
        }
        // Switches at frames 1 (to the test's world), 100 (to an index without a world, which
        // enters the hub) and 101 (to the hub again), each with every request raised before.
        // The test's world runs 99 frames of 5 ms: at least 24 control ticks of 20 ms, however
        // far behind the clock the tick time was when it was entered (which the start's loading
        // time decides).
        const int to = frame == 1 ? 40 : frame == 100 ? 28 : frame == 101 ? 0 : -1;
        if (to >= 0) {
            PilotItfNames& n = game->pilotItf.names;
            n.paused = n.quitRequest = n.selectRequest = 1;
            game->nextWorld = to;
            game->switchWorld();
            requestsAfterSwitch.push_back(n.paused + n.quitRequest + n.selectRequest);
        }
    };
    ASSERT_EQ(run.run(110), 0);

    EXPECT_EQ(requestsAfterSwitch, (std::vector<int>{0, 0, 0}));
    const std::vector<std::string> calls = run.calls();
    // Init, then destroy and init at every switch.
    std::vector<std::string> lifecycle;
    std::vector<std::size_t> at; // where each lifecycle call is
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] != "updateItf") {
            lifecycle.push_back(calls[i]);
            at.push_back(i);
        }
    }
    ASSERT_EQ(lifecycle, (std::vector<std::string>{"initItf", "destroyItf", "initItf", "destroyItf",
                                                   "initItf", "destroyItf", "initItf"}))
        << run.record();
    // In the test's world one update for each tick that answered true; the hub's control tick
    // answers true, so the module also runs in the hub after the last switch.
    EXPECT_GE(trueTicks, 12);
    EXPECT_EQ(static_cast<int>(at[3] - at[2] - 1), trueTicks) << run.record();
    EXPECT_GT(calls.size() - at[6] - 1, 0u) << run.record();
    EXPECT_NE(run.record().find("initItf names=1 w40 "), std::string::npos);
}

// The game plays on while the student copies builds over the loaded module: one over it at the
// first frame after the start, and after a world switch one cut short; the module the game
// started with is called all along.
TEST(PilotModuleGame, TheModuleFileReplacedDuringPlayChangesNothing) {
    ModuleRun run;
    const fs::path module = run.programFolder() / "lib" / "dynPilot.so";
    const std::string other = zeltest::readFile(kNoUpdate);
    std::size_t callsBefore = 0;
    run.onFrame = [&](int frame) {
        Zelvane* game = Zelvane::current();
        run.module = game->pilotItf.module;
        if (frame == 1) {
            callsBefore = run.calls().size();
            overwrite(module, other);
        } else if (frame == 60) {
            game->nextWorld = 0;
            game->switchWorld();
            overwrite(module, other.substr(0, 3000));
        }
    };
    ASSERT_EQ(run.run(120), 0);
    const std::vector<std::string> calls = run.calls();
    ASSERT_GE(callsBefore, 1u);
    ASSERT_EQ(calls[0], "initItf") << run.record();
    const auto replaced = calls.begin() + static_cast<std::ptrdiff_t>(callsBefore);
    const auto switched = std::find(replaced, calls.end(), "destroyItf");
    ASSERT_NE(switched, calls.end()) << run.record();
    EXPECT_GT(std::count(replaced, switched, "updateItf"), 10) << run.record();
    ASSERT_EQ(*(switched + 1), "initItf") << run.record();
    EXPECT_GT(std::count(switched + 2, calls.end(), "updateItf"), 10) << run.record();
}

TEST(PilotModuleGame, WithoutAModuleTheGameEndsWithCode1) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            LoadedRun run;
            fs::remove(run.programFolder() / "lib" / "cpuPilotF17.so");
            run.run(1);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "");
}

TEST(PilotModuleGame, TheShippedModuleRunsTheHub) {
    LoadedRun run;
    ASSERT_TRUE(fs::exists(run.programFolder() / "lib" / "cpuPilotF17.so"));
    ASSERT_EQ(run.run(1000), 0);
    EXPECT_NE(run.output.find("Pilot module (CPU) loaded!!!!\n"), std::string::npos) << run.output;
}

} // namespace
