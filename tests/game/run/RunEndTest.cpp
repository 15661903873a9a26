// The run's end while records wait: it never hangs on a drive that has stopped answering, and a
// second stop signal never cuts the copy of the records kept for recovery. Each run sees a folder
// of the test's own at /var/tmp (tests/support/TestMounts.h), where the copy goes when the user's
// data folder cannot take it.
#include "game/Entry.h"
#include "game/KeyManager.h"
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "support/SlowDisk.h"
#include "support/TestMounts.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The one folder of a run kept below the folder, or an empty path.
fs::path onlyRunIn(const fs::path& folder) {
    std::vector<fs::path> runs;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        runs.push_back(entry.path());
    }
    return runs.size() == 1 ? runs.front() : fs::path();
}

// The copy is whole: restore.txt names every record kept, each file is there, and the research
// log's lines, put after the log the run began with as restore.txt says, read whole, with the
// run's exit entry last. Answers the lines of restore.txt.
std::vector<std::string> expectWhole(const fs::path& kept, const zeltest::ScriptedRun& run,
                                     const fs::path& log) {
    const std::vector<std::string> restore = zeltest::textLines((kept / "restore.txt").string());
    EXPECT_FALSE(restore.empty()) << kept;
    std::string logFile;
    for (const std::string& line : restore) {
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            ADD_FAILURE() << line;
            continue;
        }
        const std::string file = line.substr(0, colon);
        EXPECT_TRUE(fs::is_regular_file(kept / file)) << line;
        EXPECT_GT(fs::file_size(kept / file), 0u) << line;
        if (line.find(": append to ") != std::string::npos) {
            logFile = file;
        }
    }
    EXPECT_FALSE(logFile.empty());
    if (!logFile.empty()) {
        const std::string restored =
            run.tree.write("restored.txt", zeltest::readFile(log.string()) +
                                               zeltest::readFile((kept / logFile).string()));
        const zeltest::ResearchLog read = zeltest::readResearchLog(restored);
        EXPECT_EQ(read.damaged, 0);
        EXPECT_FALSE(read.entries.empty());
        if (!read.entries.empty()) {
            EXPECT_EQ(read.entries.back().kind(), 'X');
        }
    }
    return restore;
}

// A network home that stops answering, holding the data folder and the user's data folder
// ($XDG_DATA_HOME) alike: the window's close ends the run within seconds (a hang check, with a
// generous bound, not a timing), and what waits is kept in the user's folder below /var/tmp.
TEST(RunEnd, AHomeThatStopsAnsweringEndsTheRunWithinSecondsKeepingItsRecordsInVarTmp) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::ScriptedRun run;
    const fs::path data = run.dataFolder();
    const fs::path varTmp = run.tree.path() / "var-tmp";
    fs::create_directories(varTmp);
    std::unique_ptr<zeltest::SlowDisk> disk;
    static std::atomic<Clock::rep> closedAt{0};
    run.beforeRun = [&disk, data, varTmp] {
        disk = std::make_unique<zeltest::SlowDisk>(data);
        zeltest::showFolderAt(varTmp, "/var/tmp");
        ::setenv("XDG_DATA_HOME", (data / "home-share").c_str(), 1);
    };
    run.at(10, [&disk](Zelvane&) { disk->stopAnswering(); });
    run.at(12, [](Zelvane&) { closedAt = Clock::now().time_since_epoch().count(); });
    run.closeWindow(12);
    run.afterRun = [&run] {
        const auto took = Clock::now() - Clock::time_point(Clock::duration(closedAt));
        run.keep("took",
                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(took).count()));
    };
    const zeltest::RunOutcome outcome = run.play(200);
    ASSERT_TRUE(outcome.endedWith(kRecordsNotSavedStatus));
    EXPECT_LT(std::stoi(run.kept("took")), 20) << outcome.tail(30);
    const fs::path kept = onlyRunIn(varTmp / "Tarn-recovery-0");
    ASSERT_FALSE(kept.empty()) << outcome.tail(30);
    EXPECT_NE(outcome.console.find("The records not saved cannot be kept in " + data.string() +
                                   "/home-share/Tarn/recovery/: it does not answer.\n"),
              std::string::npos)
        << outcome.tail(30);
    EXPECT_NE(outcome.console.find("The records not saved are kept on this computer in /var/tmp/" +
                                   kept.lexically_relative(varTmp).string() +
                                   "/ (restore.txt says where each goes).\n"),
              std::string::npos)
        << outcome.tail(30);
    expectWhole(kept, run, data / "log.txt");
}

// Two stop signals a millisecond apart (a terminal closing sends SIGHUP twice, `timeout` signals
// twice) while records wait, the data folder gone: the second ends the process by the signal, but
// only once the copy for recovery is whole.
TEST(RunEnd, TwoStopSignalsAMillisecondApartLeaveTheCopyForRecoveryWhole) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    zeltest::ScriptedRun run;
    const fs::path data = run.dataFolder();
    const fs::path away = run.tree.path() / "collected";
    const fs::path varTmp = run.tree.path() / "var-tmp";
    fs::create_directories(varTmp);
    run.beforeRun = [varTmp] { zeltest::showFolderAt(varTmp, "/var/tmp"); };
    run.at(10, [data, away](Zelvane&) { fs::rename(data, away); });
    run.at(12, [data](Zelvane& game) {
        game.keyManager.genPassCode(data.string() + "/passcodes/passTest.txt", "PassCode,Test",
                                    "x = 1\n");
    });
    run.at(20, [](Zelvane&) {
        ::kill(::getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(::getpid(), SIGTERM);
    });
    const zeltest::RunOutcome outcome = run.play(200);
    EXPECT_FALSE(outcome.exited) << outcome.tail(30);
    EXPECT_EQ(outcome.signal, SIGTERM);
    const fs::path kept = onlyRunIn(varTmp / "Tarn-recovery-0");
    ASSERT_FALSE(kept.empty()) << outcome.tail(30);
    const std::vector<std::string> restore = expectWhole(kept, run, away / "log.txt");
    EXPECT_EQ(restore.size(), 2u) << "the log's lines and the pass code";
}

// A second stop signal while the run is held somewhere else than its end (here its frame, for a
// minute) still ends the process by the signal, once the end has had its grace to keep the
// records: well before the minute is out.
TEST(RunEnd, ASecondStopSignalEndsARunHeldElsewhereAfterItsGrace) {
    zeltest::ScriptedRun run;
    run.at(20, [](Zelvane&) {
        ::kill(::getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(::getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::seconds(60));
    });
    const auto start = Clock::now();
    const zeltest::RunOutcome outcome = run.play(200);
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
    EXPECT_FALSE(outcome.exited) << outcome.tail(30);
    EXPECT_EQ(outcome.signal, SIGTERM);
    EXPECT_LT(took.count(), 45) << "ended by the signal only once the frame let go";
}

} // namespace
