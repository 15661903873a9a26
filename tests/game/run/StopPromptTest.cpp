// The stop signals at the moments a player waits at the console: the built program started from
// a prepared tree, its standard input a pipe that never ends (a console nobody types into), and
// one signal sent once the prompt is shown. Each run must end within a few seconds of the signal,
// on the prompt's own path: before the frame loop with status 0, once it runs with the prompt's
// status 1 and the records already written kept.
#include "support/GameRun.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "toolkit/MxCrypt2.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Prompt {
    const char* what;
    std::function<void(zeltest::GameRun& tree)> arrange; // the tree as the moment needs it
    bool inProgramFolder; // started from the program folder (else from a folder of its own)
    const char* shown;    // the prompt's last line
    int signal;
    int exitCode;
    bool logKept; // the research log was written before the prompt
};

TEST(EntrySignals, OneStopSignalAtAConsolePromptEndsTheGameAtOnce) {
    const Prompt prompts[] = {
        // Before the frame loop: the entry's own prompt when no data folder is found.
        {"no data folder, SIGTERM", [](zeltest::GameRun&) {}, false, "Hit enter to quit.\n",
         SIGTERM, 0, false},
        {"no data folder, the terminal closed", [](zeltest::GameRun&) {}, false,
         "Hit enter to quit.\n", SIGHUP, 0, false},
        // At load complete, in the frame loop.
        {"a research log that does not read",
         [](zeltest::GameRun& tree) { tree.tree.write("zelNoDelete/log.txt", "not a log\n"); },
         true, "Press Enter to quit.\n", SIGTERM, 1, true},
        {"a damaged milestone file",
         [](zeltest::GameRun& tree) {
             // The profile's user's file, whose third record is not the one that belongs there.
             tree.tree.write("zelNoDelete/persistence/profile.txt",
                             "UserKey:AAAABBBBCCCCDDDD\nUserName:Ann\n");
             MxCrypt2 cipher(11);
             std::string content;
             for (const char* line : {"Ann", "LastSurvey:0", "nComplete:1", "evPlay:3:1"}) {
                 cipher.encode(std::string_view(line));
                 content += cipher.getResult() + "\n";
             }
             tree.tree.write("zelNoDelete/persistence/main.zvp", content);
         },
         true, "Press q to quit.\n", SIGINT, 1, true},
        {"no pilot module",
         [](zeltest::GameRun& tree) {
             fs::remove(tree.programFolder() / "lib" / "cpuPilotF17.so");
         },
         true, "Press enter to quit.\n", SIGHUP, 1, true},
    };
    for (const Prompt& p : prompts) {
        SCOPED_TRACE(p.what);
        zeltest::GameRun tree;
        p.arrange(tree);
        // Elsewhere: a folder with no data folder beside it.
        const zeltest::TempDir elsewhere;
        zeltest::ProgramRun program(p.inProgramFolder ? tree.programFolder() : elsewhere.path(),
                                    tree.tree.path());
        ASSERT_TRUE(program.waitFor(p.shown)) << program.output;
        const std::string log = zeltest::readFile((tree.dataFolder() / "log.txt").string());
        const auto took = program.stop(p.signal);
        EXPECT_LT(took, zeltest::ProgramRun::kGiveUp)
            << "the prompt went on waiting after the signal\n"
            << program.output;
        EXPECT_TRUE(program.exited) << "ended by signal " << program.endSignal;
        EXPECT_EQ(program.exitCode, p.exitCode) << program.output;
        if (p.logKept) {
            EXPECT_FALSE(log.empty());
            EXPECT_EQ(zeltest::readFile((tree.dataFolder() / "log.txt").string()), log);
        }
    }
}

} // namespace
