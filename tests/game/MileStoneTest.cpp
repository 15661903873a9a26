#include "game/MileStone.h"

#include "game/DataFolderPresence.h"
#include "game/Entry.h"
#include "game/KeyManager.h"
#include "game/RunEnd.h"
#include "game/StopSignals.h"
#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/OrdinaryUser.h"
#include "support/RefusedReplace.h"
#include "support/RunRecords.h"
#include "support/ScopedCalendar.h"
#include "support/SlowDisk.h"
#include "support/StoredFile.h"
#include "support/TempDir.h"
#include "toolkit/MxCrypt2.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// 00:00:00 on 1 March 2013: (2 x 366 + 59) days after 1 January 2011.
constexpr int kTagNow = (2 * 366 + 59) * 86400;

class MileStoneTest : public ::testing::Test {
protected:
    MileStoneTest() {
        std::filesystem::create_directories(dir.path() / "persistence");
        keys.setProfile("key42", "Ada", "ada@example.org", 7, 6);
        milestones.initTools(nullptr, nullptr, &keys, 1024.0f, "./", folder());
    }

    std::string folder() const { return dir.path().string() + "/"; }
    std::string mainFile() const { return dir.file("persistence/main.zvp"); }
    std::string worldFile() const { return dir.file("persistence/drop.zvp"); }

    // The folder as the start found it: its label and Ada's profile.
    void labelAndProfile() {
        dir.write("dirLabel.txt", "directory:zelNoDelete\n");
        dir.write("persistence/profile.txt", "UserKey:key42\nUserName:Ada\n");
    }
    // The folder's drive pulled: its path leads to the empty folder it was mounted on. Answers
    // where the folder is meanwhile, for putBack.
    std::filesystem::path pull() const {
        const std::filesystem::path pulled = dir.path().string() + ".pulled";
        std::filesystem::rename(dir.path(), pulled);
        std::filesystem::create_directory(dir.path());
        return pulled;
    }
    void putBack(const std::filesystem::path& pulled) const {
        std::filesystem::remove(dir.path());
        std::filesystem::rename(pulled, dir.path());
    }

    // Waits until the records handed over have had their tries (they are written on a thread
    // of their own).
    void settle() {
        keys.records().settle(std::chrono::steady_clock::now() + std::chrono::seconds(30));
    }
    // The file's lines deciphered with the project's cipher, once the records are written.
    Lines plain(const std::string& path) {
        settle();
        std::ifstream in(path, std::ios::binary);
        Lines lines;
        std::string text;
        while (keys.readCodedLine(in, text)) {
            lines.push_back(text);
        }
        return lines;
    }
    // Stores the lines as the game writes them.
    void store(const std::string& path, const Lines& lines) {
        std::ostringstream out;
        for (const std::string& line : lines) {
            keys.writeCodedLine(line, out);
        }
        std::ofstream(path, std::ios::binary) << out.str();
    }
    // The lines as the game stores them, from a seeded cipher, so a flip found in one is found
    // on every run.
    static std::string coded(const Lines& lines) {
        MxCrypt2 cipher(11);
        std::string text;
        for (const std::string& line : lines) {
            cipher.encode(line);
            text += cipher.getResult() + "\n";
        }
        return text;
    }
    // A stored line of the text, one bit of it flipped so that it still deciphers: to another
    // text, one that wanted accepts (text).
    struct Flip {
        std::string stored;
        std::string text;
    };
    static Flip flipped(const std::string& text,
                        const std::function<bool(const std::string&)>& wanted) {
        Flip flip;
        flip.stored = zeltest::flippedLine(text, wanted);
        MxCrypt2 cipher(1);
        cipher.decode(flip.stored);
        flip.text = cipher.getResult();
        flip.stored += "\n";
        return flip;
    }
    // Runs the call with the console captured and answers what it printed, the records' lines
    // included.
    template <typename Call> std::string printed(Call call) {
        zeltest::StdoutCapture capture;
        call();
        settle();
        return capture.text();
    }
    // The world's set-up of a world with three milestones and scores.
    void enter(MileStone& m) {
        m.clearLoc();
        m.setLocMilestones({"FirstLanding", "Crash", "Complete"});
        m.setLocScores({1.5, 2.5}, {3, 4, 5});
        m.readLocData(worldFile());
    }

    zeltest::TempDir dir;
    zeltest::ScopedCalendar calendar{2013, 3, 1};
    KeyManager keys;
    MileStone milestones;
};

TEST_F(MileStoneTest, ConstructedEmpty) {
    const MileStone m;
    EXPECT_EQ(m.getLocPlayTimeTag(), -1);
    EXPECT_EQ(m.getSecondsSincePrevious(), -1);
    EXPECT_EQ(m.getLastSurvey(), 0);
    EXPECT_EQ(m.getCompletionCount(), 0);
    EXPECT_EQ(m.getLocNPlay(), 0);
    EXPECT_TRUE(m.getMilestones().empty());
    EXPECT_FALSE(m.hasUnsavedChanges());
    EXPECT_FLOAT_EQ(milestones.getScreenHeight(), 768.0f);
}

TEST_F(MileStoneTest, FirstRunMakesTheMainFileAndCompletionsAppend) {
    EXPECT_EQ(printed([&] { milestones.startUp(); }), "Making main persistence file.\n");
    EXPECT_EQ(plain(mainFile()), (Lines{"Ada", "LastSurvey:0", "nComplete:0"}));

    milestones.addEvComplete(24, 2);
    milestones.addEvComplete(3, 1);
    EXPECT_EQ(plain(mainFile()),
              (Lines{"Ada", "LastSurvey:0", "nComplete:2", "evComplete:24:2", "evComplete:3:1"}));
    // A known pair writes nothing: the bytes (enciphered afresh at every write) stay.
    const std::string before = zeltest::readFile(mainFile());
    milestones.addEvComplete(24, 2);
    EXPECT_EQ(zeltest::readFile(mainFile()), before);

    EXPECT_EQ(milestones.getCompletionIdx(1), 3);
    EXPECT_EQ(milestones.getCompletionLevel(0), 2);
    for (const int index : {2, -1}) {
        int world = -1;
        int level = -1;
        EXPECT_EQ(printed([&] {
                      world = milestones.getCompletionIdx(index);
                      level = milestones.getCompletionLevel(index);
                  }),
                  "MileStone::getCompletionIdx: index out of range.\n"
                  "MileStone::getCompletionLevel: index out of range.\n");
        EXPECT_EQ(world, 0);
        EXPECT_EQ(level, 0);
    }

    // The next run reads the records back, in order.
    MileStone next;
    next.initTools(nullptr, nullptr, &keys, 1024.0f, "./", folder());
    EXPECT_EQ(printed([&] { next.startUp(); }), "MileStone::startUp::User Name: Ada\n");
    ASSERT_EQ(next.getCompletionCount(), 2);
    EXPECT_EQ(next.getCompletionIdx(0), 24);
    EXPECT_EQ(next.getCompletionLevel(1), 1);
}

TEST_F(MileStoneTest, EnteringAWorldCreatesItsFileAndCountsThePlay) {
    const std::string text = printed([&] { enter(milestones); });
    EXPECT_EQ(text, "fName = " + worldFile() +
                        "\nCreating new local persistence data file: " + worldFile() + "\n");
    const Lines created = plain(worldFile());
    ASSERT_GE(created.size(), 3u);
    EXPECT_EQ(created[1], "locNPlay:0");
    EXPECT_EQ(created[2], "locPlayTimeTag: " + std::to_string(kTagNow));
    EXPECT_EQ(milestones.getSecondsSincePrevious(), 0);

    calendar.advance(90);
    milestones.addLocPlay();
    EXPECT_EQ(milestones.getSecondsSincePrevious(), 90);
    const Lines expected = {"Ada",
                            "locNPlay:1",
                            "locPlayTimeTag: " + std::to_string(kTagNow + 90),
                            "locParseTimeTag:0",
                            "locPrevParseTimeTag:0",
                            "locLastSurvey:0",
                            "nLocMS:3",
                            "locDescr:0:FirstLanding",
                            "locNAchieved:0",
                            "locNSvy:0",
                            "locSvyTime:0",
                            "locDescr:1:Crash",
                            "locNAchieved:0",
                            "locNSvy:0",
                            "locSvyTime:0",
                            "locDescr:2:Complete",
                            "locNAchieved:0",
                            "locNSvy:0",
                            "locSvyTime:0",
                            "nLocDScore:2",
                            "val:1.5",
                            "val:2.5",
                            "nLocIScore:3",
                            "val:3",
                            "val:4",
                            "val:5"};
    EXPECT_EQ(plain(worldFile()), expected);

    // The shared set-up makes the same calls from the world's lists.
    MileStone again;
    again.initTools(nullptr, nullptr, &keys, 1024.0f, "./", folder());
    calendar.advance(10);
    printed([&] {
        again.enterWorld(
            {{"FirstLanding", "Crash", "Complete"}, {1.5, 2.5}, {3, 4, 5}, "drop.zvp"});
    });
    EXPECT_EQ(again.getLocNPlay(), 2);
    EXPECT_EQ(again.getSecondsSincePrevious(), 10);
    EXPECT_EQ(again.getLocPath(), worldFile());
}

// A world entered while the data folder is not there (its drive pulled just before the world's
// file is read: the path leads to the empty folder it was mounted on) is said, and nothing of the
// visit is written, so the file that comes back with the folder is the student's own. With the
// folder there, the missing file is made, the visit held before counted in it with this one.
TEST_F(MileStoneTest, AWorldFileIsMadeOnlyWhereTheDataFolderIsThere) {
    DataFolderPresence presence;
    labelAndProfile();
    presence.watch(folder(), keys.getUserKey(), &keys.records());
    milestones.watchDataFolder(&presence);
    const std::filesystem::path pulled = pull();
    const MileStone::WorldProgress drop{{"FirstLanding", "Crash"}, {}, {}, "drop.zvp"};
    const std::string text = printed([&] {
        milestones.enterWorld(drop);
        milestones.setParseTimeTag(0, 77);
        milestones.writeLocData();
    });
    EXPECT_NE(text.find("MileStone::readLocData: The data folder " + folder() +
                        " is gone. This visit is counted in " + worldFile() +
                        " once it can be read.\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(milestones.getLocNPlay(), 0);
    EXPECT_FALSE(keys.records().anyWaiting());
    putBack(pulled);
    EXPECT_FALSE(std::filesystem::exists(worldFile()));

    printed([&] { milestones.enterWorld(drop); });
    EXPECT_EQ(milestones.getLocNPlay(), 2);
    const Lines made = plain(worldFile());
    ASSERT_GE(made.size(), 2u);
    EXPECT_EQ(made[1], "locNPlay:2");
}

// A visit held while the folder was away is counted in the student's own file once the folder is
// back: the next entry reads the file, counts the held play and this one, and the time since the
// previous play runs from the held visit.
TEST_F(MileStoneTest, AVisitHeldWhileTheFolderWasAwayIsCountedOnceItIsBack) {
    DataFolderPresence presence;
    labelAndProfile();
    store(worldFile(), {"Ada", "locNPlay:4", "locPlayTimeTag: 1000", "locParseTimeTag:0",
                        "locPrevParseTimeTag:0", "locLastSurvey:0", "nLocMS:0"});
    presence.watch(folder(), keys.getUserKey(), &keys.records());
    milestones.watchDataFolder(&presence);
    const std::filesystem::path pulled = pull();
    const MileStone::WorldProgress drop{{}, {}, {}, "drop.zvp"};
    printed([&] { milestones.enterWorld(drop); });
    putBack(pulled);

    calendar.advance(25);
    printed([&] { milestones.enterWorld(drop); });
    EXPECT_EQ(milestones.getLocNPlay(), 6);
    EXPECT_EQ(milestones.getSecondsSincePrevious(), 25);
    settle();
    EXPECT_EQ(plain(worldFile())[1], "locNPlay:6");
}

// A visit held while the folder was away, and the run ended (the student quits) once the folder
// is back, without entering that world again: the end counts the held play in the student's own
// file, kept whole, with the held visit's time; a missing file is made, and one of another user set
// aside first, as an entry would.
TEST_F(MileStoneTest, AVisitHeldWhileTheFolderWasAwayIsCountedAtTheRunsEndOnceItIsBack) {
    // The time tag, at [2], is the held visit's.
    const Lines fresh = {"Ada",
                         "locNPlay:1",
                         "",
                         "locParseTimeTag:0",
                         "locPrevParseTimeTag:0",
                         "locLastSurvey:0",
                         "nLocMS:2",
                         "locDescr:0:FirstLanding",
                         "locNAchieved:0",
                         "locNSvy:0",
                         "locSvyTime:0",
                         "locDescr:1:Crash",
                         "locNAchieved:0",
                         "locNSvy:0",
                         "locSvyTime:0",
                         "nLocDScore:1",
                         "val:1.5",
                         "nLocIScore:1",
                         "val:3"};
    Lines stored = fresh;
    stored[1] = "locNPlay:4";
    stored[2] = "locPlayTimeTag: 1000";
    stored[8] = "locNAchieved:3";
    stored[16] = "val:9.5";
    Lines counted = stored;
    counted[1] = "locNPlay:5";
    Lines another = stored;
    another[0] = "Bob";
    struct Case {
        const char* name;
        Lines stored; // none: no file
        Lines expected;
    };
    const Case cases[] = {{"its file there", stored, counted},
                          {"its file missing", {}, fresh},
                          {"a file of another user", another, fresh}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::TempDir home;
        zeltest::ScopedEnv dataHome{"XDG_DATA_HOME", home.path().c_str()};
        zeltest::TempDir data;
        const std::string folder = data.path().string() + "/";
        const std::string world = folder + "persistence/drop.zvp";
        data.write("dirLabel.txt", "directory:zelNoDelete\n");
        data.write("persistence/profile.txt", "UserKey:key42\nUserName:Ada\n");
        if (!c.stored.empty()) {
            store(world, c.stored);
        }
        KeyManager runKeys;
        runKeys.setProfile("key42", "Ada", "ada@example.org", 7, 6);
        DataFolderPresence presence;
        presence.watch(folder, runKeys.getUserKey(), &runKeys.records());
        MileStone run;
        run.initTools(nullptr, nullptr, &runKeys, 1024.0f, "./", folder);
        run.watchDataFolder(&presence);
        const std::filesystem::path pulled = data.path().string() + ".pulled";
        std::filesystem::rename(data.path(), pulled);
        std::filesystem::create_directory(data.path());
        Lines expected = c.expected;
        expected[2] = "locPlayTimeTag: " + std::to_string(MileStone::timeTag());
        printed([&] { run.enterWorld({{"FirstLanding", "Crash"}, {1.5}, {3}, "drop.zvp"}); });
        std::filesystem::remove(data.path());
        std::filesystem::rename(pulled, data.path());

        calendar.advance(25);
        int status = -1;
        const std::string text = printed([&] {
            run.enterWorld({{}, {}, {}, "zag.zvp"});
            status = endRunStatus(runKeys, &run, 0);
        });
        EXPECT_EQ(status, 0) << text;
        EXPECT_EQ(text.find("Not saved"), std::string::npos) << text;
        std::ifstream in(world, std::ios::binary);
        Lines lines;
        std::string line;
        while (runKeys.readCodedLine(in, line)) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, expected);
    }
}

// A visit held while the folder was away, and the run ended with the folder still away: the end
// writes nothing of it (the drive's file holds none of it, and no record of the file waits), names
// it on the console and keeps it for recovery as one line of restore.txt, which says what to count
// in the file: so it is counted once, when staff put it back.
TEST_F(MileStoneTest, AVisitHeldWhileTheFolderIsStillAwayAtTheRunsEndIsKeptForRecovery) {
    zeltest::TempDir home;
    zeltest::ScopedEnv dataHome{"XDG_DATA_HOME", home.path().c_str()};
    DataFolderPresence presence;
    labelAndProfile();
    store(worldFile(), {"Ada", "locNPlay:4", "locPlayTimeTag: 1000", "locParseTimeTag:0",
                        "locPrevParseTimeTag:0", "locLastSurvey:0", "nLocMS:0"});
    presence.watch(folder(), keys.getUserKey(), &keys.records());
    milestones.watchDataFolder(&presence);
    const std::filesystem::path pulled = pull();
    printed([&] { milestones.enterWorld({{}, {}, {}, "drop.zvp"}); });

    calendar.advance(25);
    int status = -1;
    const std::string text = printed([&] { status = endRunStatus(keys, &milestones, 0); });
    EXPECT_EQ(status, kRecordsNotSavedStatus);
    EXPECT_NE(text.find("  Not saved: 1 play held for " + worldFile() + " (the data folder " +
                        folder() + " is gone)\n"),
              std::string::npos)
        << text;
    std::vector<std::filesystem::path> runs;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(home.path() / "Tarn" / "recovery", error)) {
        runs.push_back(entry.path());
    }
    ASSERT_EQ(runs.size(), 1u) << text;
    EXPECT_EQ(zeltest::readFile((runs.front() / "restore.txt").string()),
              "plays held: count 1 in " + worldFile() + ", the latest at locPlayTimeTag " +
                  std::to_string(kTagNow) + "\n");

    putBack(pulled);
    keys.records().writeWaiting();
    EXPECT_FALSE(keys.records().anyWaiting());
    EXPECT_EQ(plain(worldFile())[1], "locNPlay:4");
}

// A held visit whose file is found damaged at the run's end ends the run as that file would end
// an entry, once: the file is left as it was, and the visit is named and kept for recovery.
TEST_F(MileStoneTest, AHeldVisitWhoseFileIsDamagedAtTheRunsEndIsKeptAndTheFileLeftAsItWas) {
    zeltest::TempDir home;
    labelAndProfile();
    store(worldFile(), {"Ada", "locNPlay:x", "locPlayTimeTag: 1000", "locParseTimeTag:0",
                        "locPrevParseTimeTag:0", "locLastSurvey:0", "nLocMS:0"});
    const std::string damaged = zeltest::readFile(worldFile());
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        ::alarm(60);
        ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        KeyManager runKeys;
        runKeys.setProfile("key42", "Ada", "ada@example.org", 7, 6);
        DataFolderPresence presence;
        presence.watch(folder(), runKeys.getUserKey(), &runKeys.records());
        MileStone run;
        run.initTools(nullptr, nullptr, &runKeys, 1024.0f, "./", folder());
        run.watchDataFolder(&presence);
        const std::filesystem::path pulled = pull();
        run.enterWorld({{}, {}, {}, "drop.zvp"});
        putBack(pulled);
        std::exit(endRunStatus(runKeys, &run, 0));
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.status, kRecordsNotSavedStatus) << child.output;
    for (const std::string& line :
         {"  Not saved: 1 play held for " + worldFile() +
              " (the run ended before they could be counted)\n",
          "MileStone Error: locNPlay:x is not a whole number (" + worldFile() + ", line 2)\n"}) {
        EXPECT_NE(child.output.find(line), std::string::npos) << line << child.output;
    }
    EXPECT_EQ(child.output.find("MileStone Error", child.output.find("MileStone Error") + 1),
              std::string::npos)
        << "once: " << child.output;
    EXPECT_EQ(zeltest::readFile(worldFile()), damaged);
    std::vector<std::filesystem::path> runs;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(home.path() / "Tarn" / "recovery", error)) {
        runs.push_back(entry.path());
    }
    ASSERT_EQ(runs.size(), 1u) << child.output;
    EXPECT_NE(zeltest::readFile((runs.front() / "restore.txt").string())
                  .find("plays held: count 1 in " + worldFile() + ", "),
              std::string::npos);
}

// A data folder that stops answering at the run's end (a network home whose server has gone)
// never holds the end past its time: the look and the read of a held visit's file are left to
// their thread, and the visit stays held, with why. The folder is a slow disk of the test's own,
// in a child.
TEST_F(MileStoneTest, TheEndsCountOfAHeldVisitWaitsForAFolderThatDoesNotAnswerOnlyUntilItsTime) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    labelAndProfile();
    store(worldFile(), {"Ada", "locNPlay:4", "locPlayTimeTag: 1000", "locParseTimeTag:0",
                        "locPrevParseTimeTag:0", "locLastSurvey:0", "nLocMS:0"});
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        // An end that hangs ends the child, and fails here.
        ::alarm(20);
        // Made while the child has one thread: the records' writer starts one.
        zeltest::SlowDisk disk(dir.path());
        KeyManager runKeys;
        runKeys.setProfile("key42", "Ada", "ada@example.org", 7, 6);
        DataFolderPresence presence;
        presence.watch(folder(), runKeys.getUserKey(), &runKeys.records());
        MileStone run;
        run.initTools(nullptr, nullptr, &runKeys, 1024.0f, "./", folder());
        run.watchDataFolder(&presence);
        disk.failEveryCall(ENOTCONN);
        run.enterWorld({{}, {}, {}, "drop.zvp"});
        disk.failEveryCall(0);
        disk.stopAnswering();
        const auto start = std::chrono::steady_clock::now();
        run.countHeldVisitsAtTheEnd(start + std::chrono::milliseconds(200));
        const auto took = std::chrono::steady_clock::now() - start;
        const std::vector<HeldPlays> held = run.heldPlays();
        std::printf(
            "took %d s\nheld %d: %s\n",
            static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(took).count()),
            held.empty() ? 0 : held.front().plays, held.empty() ? "" : held.front().why.c_str());
        std::fflush(stdout);
        std::_Exit(0);
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_NE(child.output.find("held 1: the data folder " + folder() +
                                " did not answer before the run's end\n"),
              std::string::npos)
        << child.output;
    // A hang check, not a timing.
    ASSERT_NE(child.output.find("took "), std::string::npos) << child.output;
    EXPECT_LT(std::atoi(child.output.c_str() + child.output.find("took ") + 5), 10);
}

// A fatal error that lets the run go on writes the records that wait as the run's end does: a
// second stop signal, or the end's time, stops the wait for a drive that does not answer. (The
// signals' backstop would end the child by the signal, after its grace, were it held.)
TEST_F(MileStoneTest, AFatalErrorThatGoesOnWaitsForTheRecordsAsTheEndDoes) {
    std::string why;
    if (!zeltest::slowDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        ::alarm(60);
        zeltest::SlowDisk disk(dir.path());
        installStopSignals();
        stopSignalsStopTheLoop();
        KeyManager runKeys;
        MileStone run;
        run.initTools(nullptr, nullptr, &runKeys, 1024.0f, "./", folder());
        disk.stopAnswering();
        runKeys.records().replace(worldFile(), "waits\n", "Test");
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        run.fatalError("the text", false);
        std::printf("went on\n");
        std::fflush(stdout);
        std::_Exit(0);
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_NE(child.output.find("MileStone Error: the text\nwent on\n"), std::string::npos)
        << child.output;
}

TEST_F(MileStoneTest, WorldFileRoundTrips) {
    store(worldFile(), {"Ada",
                        "locNPlay:4",
                        "locPlayTimeTag: 1000",
                        "locParseTimeTag:77",
                        "locPrevParseTimeTag:66",
                        "locLastSurvey:55",
                        "nLocMS:3",
                        "locDescr:0:whatever",
                        "locNAchieved:1",
                        "locNSvy:2",
                        "locSvyTime:3",
                        "locDescr:1:",
                        "locNAchieved:4",
                        "locNSvy:5",
                        "locSvyTime:6",
                        "",
                        "locNAchieved:7",
                        "locNSvy:8",
                        "locSvyTime:9",
                        "nLocDScore:2",
                        "val:12.3456789",
                        "val:-0.5",
                        "nLocIScore:3",
                        "val:9",
                        "val:-8",
                        "val:7"});
    printed([&] { enter(milestones); });
    EXPECT_EQ(milestones.getLocNPlay(), 4);
    EXPECT_EQ(milestones.getLocPlayTimeTag(), 1000);
    EXPECT_EQ(milestones.getLocParseTimeTag(), 77);
    EXPECT_EQ(milestones.getLocPrevParseTimeTag(), 66);
    EXPECT_EQ(milestones.getLocLastSurvey(), 55);
    const auto& m = milestones.getMilestones();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].name, "FirstLanding"); // names come from the world
    EXPECT_EQ(m[1].achieved, 4);
    EXPECT_EQ(m[2].surveys, 8);
    EXPECT_EQ(m[2].surveyTime, 9);
    EXPECT_DOUBLE_EQ(milestones.getLocDScore(0), 12.3456789);
    EXPECT_EQ(milestones.getLocIScore(1), -8);

    // Written and read again: six significant digits.
    milestones.setLocDScore(1, 0.25);
    milestones.writeLocData();
    MileStone next;
    next.initTools(nullptr, nullptr, &keys, 1024.0f, "./", folder());
    printed([&] { enter(next); });
    EXPECT_DOUBLE_EQ(next.getLocDScore(0), 12.3457);
    EXPECT_DOUBLE_EQ(next.getLocDScore(1), 0.25);
    EXPECT_EQ(next.getLocIScore(2), 7);
    EXPECT_EQ(plain(worldFile())[2], "locPlayTimeTag: 1000");
}

TEST_F(MileStoneTest, StoredCountsDifferentFromTheWorlds) {
    // Without the score section the world's initial scores stay; a smaller milestone count
    // leaves the later milestones out of range for this user.
    store(worldFile(),
          {"Ada", "locNPlay:1", "locPlayTimeTag: 5", "locParseTimeTag:0", "locPrevParseTimeTag:0",
           "locLastSurvey:0", "nLocMS:2", "locDescr:0:a", "locNAchieved:1", "locNSvy:0",
           "locSvyTime:0", "locDescr:1:b", "locNAchieved:2", "locNSvy:0", "locSvyTime:0"});
    printed([&] { enter(milestones); });
    ASSERT_EQ(milestones.getMilestones().size(), 2u);
    EXPECT_EQ(milestones.getLocDScore(1), 2.5);
    EXPECT_EQ(milestones.getLocNIScore(), 3);
    EXPECT_EQ(printed([&] { milestones.addLocAchievement(2); }),
              "MileStone::addLocAchievement: index (2) out of range.\n           Maximum = 2\n");
    EXPECT_EQ(printed([&] { milestones.addLocAchievement(1); }), "*** addLocAchievement: 1\n");
    EXPECT_EQ(milestones.getMilestones()[1].achieved, 3);

    // Larger counts are read through, every key checked, and the surplus dropped.
    Lines larger = {"Ada",
                    "locNPlay:1",
                    "locPlayTimeTag: 5",
                    "locParseTimeTag:0",
                    "locPrevParseTimeTag:0",
                    "locLastSurvey:0",
                    "nLocMS:5"};
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        larger.insert(larger.end(), {"locDescr:" + n + ":x", "locNAchieved:" + n, "locNSvy:" + n,
                                     "locSvyTime:" + n});
    }
    larger.insert(larger.end(),
                  {"nLocDScore:4", "val:1", "val:2", "val:3", "val:4", "nLocIScore:0"});
    store(worldFile(), larger);
    MileStone next;
    next.initTools(nullptr, nullptr, &keys, 1024.0f, "./", folder());
    printed([&] { enter(next); });
    ASSERT_EQ(next.getMilestones().size(), 3u);
    EXPECT_EQ(next.getMilestones()[2].achieved, 2);
    EXPECT_EQ(next.getLocNDScore(), 2);
    EXPECT_EQ(next.getLocDScore(1), 2.0);
    EXPECT_EQ(next.getLocNIScore(), 0);
}

TEST_F(MileStoneTest, ParseTimeTagAndSurveyCredit) {
    printed([&] {
        milestones.startUp();
        enter(milestones);
    });
    EXPECT_TRUE(milestones.setParseTimeTag(0, 500));
    EXPECT_EQ(milestones.getMilestones()[0].achieved, 1);
    EXPECT_FALSE(milestones.setParseTimeTag(0, 500));
    EXPECT_EQ(milestones.getMilestones()[0].achieved, 1);
    EXPECT_EQ(milestones.getLocParseTimeTag(), 500);
    EXPECT_EQ(milestones.getLocPrevParseTimeTag(), 500);
    EXPECT_EQ(plain(worldFile())[3], "locParseTimeTag:500");

    calendar.advance(3600);
    milestones.addLocSvyComplete(2);
    const std::string now = std::to_string(kTagNow + 3600);
    const Lines world = plain(worldFile());
    EXPECT_EQ(world[5], "locLastSurvey:" + now);
    EXPECT_EQ(world[16], "locNAchieved:0");
    EXPECT_EQ(world[17], "locNSvy:1");
    EXPECT_EQ(world[18], "locSvyTime:" + now);
    EXPECT_EQ(plain(mainFile())[1], "LastSurvey:" + now);
    EXPECT_EQ(printed([&] { milestones.addLocSvyComplete(3); }),
              "MileStone::addLocSvyComplete: index (3) out of range.\n");
}

TEST_F(MileStoneTest, ScoreIndicesOutOfRangeAreRefused) {
    printed([&] { enter(milestones); });
    for (const int index : {-1, 2}) {
        double real = 1;
        EXPECT_EQ(printed([&] {
                      real = milestones.getLocDScore(index);
                      milestones.setLocDScore(index, 9);
                  }),
                  "MileStone::getLocDScore: index out of range\n"
                  "MileStone::setLocDScore: index out of range\n");
        EXPECT_EQ(real, 0.0);
    }
    for (const int index : {-1, 3}) {
        int value = 1;
        EXPECT_EQ(printed([&] {
                      value = milestones.getLocIScore(index);
                      milestones.setLocIScore(index, 9);
                  }),
                  "MileStone::getLocIScore: index out of range\n"
                  "MileStone::setLocIScore: index out of range\n");
        EXPECT_EQ(value, 0);
    }
    EXPECT_FALSE(milestones.hasUnsavedChanges());
    EXPECT_EQ(printed([&] { milestones.addLocAchievement(-1); }),
              "MileStone::addLocAchievement: index (-1) out of range.\n           Maximum = 3\n");
}

TEST(MileStoneTimeTag, CountsEveryYearAs366Days) {
    struct Case {
        int year, month, day, hour, minute, second;
        std::int64_t tag;
    };
    for (const Case c : {Case{2011, 1, 1, 0, 0, 0, 0}, Case{2011, 1, 2, 0, 0, 30, 86430},
                         Case{2012, 1, 1, 0, 0, 0, 31622400}, Case{2013, 3, 1, 0, 0, 0, kTagNow},
                         Case{2017, 9, 30, 9, 5, 7, (6 * 366 + 272) * 86400 + 32707}}) {
        zeltest::ScopedCalendar calendar(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(MileStone::timeTag(), c.tag) << c.year;
    }
    // Past the end of 2078 the tag wraps round 32 bits.
    zeltest::ScopedCalendar calendar(2080, 1, 1);
    EXPECT_EQ(MileStone::timeTag(),
              static_cast<std::int32_t>(std::int64_t{69} * 366 * 86400 - (std::int64_t{1} << 32)));
}

// Another user's files are set aside whole, under a name that says whose they were and when,
// and a fresh file of this user takes their place.
TEST_F(MileStoneTest, AnotherUsersFilesAreSetAsideAndReplaced) {
    KeyManager other;
    other.setProfile("key7", "Bob", "", 1, 0);
    MileStone bob;
    bob.initTools(nullptr, nullptr, &other, 1024.0f, "./", folder());
    printed([&] {
        bob.startUp();
        bob.addEvComplete(5, 1);
        enter(bob);
        bob.addLocPlay();
        other.writeAllRecords();
    });

    const std::string bobsMain = zeltest::readFile(mainFile());
    const std::string keptMain = mainFile() + ".Bob.20130301-000000.kept";
    EXPECT_EQ(printed([&] { milestones.startUp(); }),
              "MileStone::startUp::User Name: Ada\n"
              "MileStone::startUp: " +
                  mainFile() + " names another user, \"Bob\"; it is kept as " + keptMain +
                  "\n"
                  "MileStone::startUp: user name mismatch, creating new persistence file.\n");
    EXPECT_EQ(zeltest::readFile(keptMain), bobsMain);
    EXPECT_EQ(plain(mainFile()), (Lines{"Ada", "LastSurvey:0", "nComplete:0"}));
    EXPECT_EQ(milestones.getCompletionCount(), 0);

    calendar.advance(500);
    const std::string bobsWorld = zeltest::readFile(worldFile());
    const std::string keptWorld = worldFile() + ".Bob.20130301-000820.kept";
    EXPECT_EQ(printed([&] { enter(milestones); }),
              "fName = " + worldFile() + "\nMileStone::readLocData: " + worldFile() +
                  " names another user, \"Bob\"; it is kept as " + keptWorld +
                  "\nMileStone::readLocData: user name mismatch, creating new persistence file.\n");
    EXPECT_EQ(zeltest::readFile(keptWorld), bobsWorld);
    EXPECT_FALSE(std::filesystem::exists(worldFile())); // until a write with changes
    EXPECT_EQ(milestones.getLocPlayTimeTag(), kTagNow + 500);
    EXPECT_EQ(milestones.getSecondsSincePrevious(), 0);
    milestones.addLocPlay();
    EXPECT_EQ(milestones.getSecondsSincePrevious(), 0);
    const Lines replaced = plain(worldFile());
    EXPECT_EQ(replaced[0], "Ada");
    EXPECT_EQ(replaced[1], "locNPlay:1");
    EXPECT_EQ(replaced[2], "locPlayTimeTag: " + std::to_string(kTagNow + 500));
    EXPECT_EQ(zeltest::readFile(keptWorld), bobsWorld);
}

// Whatever the first line reads as (a name no file name can hold, or the user's own name with
// one bit flipped, which the cipher cannot tell from another name), the file is kept whole,
// and an earlier copy kept under the same name is never replaced.
TEST_F(MileStoneTest, AFileNamingAnotherUserIsKeptUnderANameOfItsOwn) {
    const Flip ownName = flipped("Ada", [](const std::string& text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0;
        });
    });
    const std::string records = coded({"LastSurvey:0", "nComplete:1", "evComplete:3:1"});
    const std::string world =
        coded({"locNPlay:3", "locPlayTimeTag: 5", "locParseTimeTag:0", "locPrevParseTimeTag:0",
               "locLastSurvey:0", "nLocMS:1", "locDescr:0:a", "locNAchieved:2", "locNSvy:0",
               "locSvyTime:0"});
    enum class File { Main, World };
    struct Case {
        const char* name;
        File file;
        std::string firstLine; // stored
        std::string keptAs;    // the name's part of the kept file's name
    };
    const Case cases[] = {
        {"a name no file name can hold", File::Main, coded({"../x y/z"}), ".._x_y_z"},
        {"an empty name", File::Main, coded({""}), "_"},
        {"a long name", File::Main, coded({std::string(60, 'n')}), std::string(40, 'n')},
        {"the main file, one bit of the name flipped", File::Main, ownName.stored, ownName.text},
        {"a world's file, one bit of the name flipped", File::World, ownName.stored, ownName.text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path() / "persistence");
        std::filesystem::create_directories(dir.path() / "persistence");
        const std::string path = c.file == File::Main ? mainFile() : worldFile();
        const std::string content = c.firstLine + (c.file == File::Main ? records : world);
        std::ofstream(path, std::ios::binary) << content;
        MileStone m;
        m.initTools(nullptr, nullptr, &keys, 1024.0f, "./", folder());
        const std::string text = printed([&] {
            if (c.file == File::Main) {
                m.startUp();
            } else {
                enter(m);
                m.addLocPlay();
            }
        });
        const std::string kept = path + "." + c.keptAs + ".20130301-000000.kept";
        EXPECT_NE(text.find("; it is kept as " + kept + "\n"), std::string::npos) << text;
        EXPECT_EQ(zeltest::readFile(kept), content);
        EXPECT_EQ(plain(path).at(0), "Ada");
        EXPECT_EQ(m.getCompletionCount(), 0);
        EXPECT_EQ(m.getLocNPlay(), c.file == File::Main ? 0 : 1);
    }

    // Set aside twice in one second: the earlier copy stays, the later one takes the next number.
    const std::string kept = mainFile() + "." + ownName.text + ".20130301-000000";
    const std::string contents[] = {ownName.stored + records, ownName.stored + coded({"x"})};
    for (const std::string& content : contents) {
        std::ofstream(mainFile(), std::ios::binary) << content;
        MileStone m;
        m.initTools(nullptr, nullptr, &keys, 1024.0f, "./", folder());
        printed([&] { m.startUp(); });
    }
    EXPECT_EQ(zeltest::readFile(kept + ".kept"), contents[0]);
    EXPECT_EQ(zeltest::readFile(kept + "-2.kept"), contents[1]);
}

// What is at a path, to tell that nothing replaced it: a link's target, a folder, or the bytes.
std::string snapshot(const std::string& path) {
    namespace fs = std::filesystem;
    if (fs::is_symlink(path)) {
        return "link to " + fs::read_symlink(path).string();
    }
    return fs::is_directory(path) ? "a folder" : "bytes " + zeltest::readFile(path);
}

// Damage of two kinds: a byte inserted (the line no longer deciphers) and a bit flipped so that
// the line still deciphers, to another key, a number that is no number, or a count that does
// not match the lines after it. Each ends the program naming the file and the line, and the
// file is kept as it was.
TEST_F(MileStoneTest, DamagedOrUnreadableFilesEndTheProgramAndAreKept) {
    // A stored line with one byte inserted: its length is no longer a whole number of blocks.
    const auto damaged = [&](const std::string& text) {
        std::string line = coded({text});
        return line.insert(4, "x");
    };
    // A value holding a character that no number holds.
    const auto noNumber = [](const std::string& value, const std::string& numberCharacters) {
        return value.find_first_not_of(numberCharacters) != std::string::npos;
    };
    const std::string whole = "0123456789+- ";
    // A flip of the value only: the key stays, the value is no longer a number.
    const auto notANumber = [&](const std::string& text, const std::string& numberCharacters) {
        const std::string key = text.substr(0, text.find(':') + 1);
        return flipped(text, [&](const std::string& read) {
            return read.rfind(key, 0) == 0 && noNumber(read.substr(key.size()), numberCharacters);
        });
    };
    const Lines worldHead = {
        "locNPlay:3",      "locPlayTimeTag: 5", "locParseTimeTag:0", "locPrevParseTimeTag:0",
        "locLastSurvey:0", "nLocMS:1",          "locDescr:0:a",      "locNAchieved:2",
        "locNSvy:0",       "locSvyTime:0"};
    const auto head = [&](std::size_t from, std::size_t to) {
        return coded(Lines(worldHead.begin() + static_cast<std::ptrdiff_t>(from),
                           worldHead.begin() + static_cast<std::ptrdiff_t>(to)));
    };
    const std::string ada = coded({"Ada"});
    const std::string world = ada + coded(worldHead);
    const std::string records = coded({"LastSurvey:0", "nComplete:2"});
    const std::string twoRecords = coded({"evComplete:24:2", "evComplete:3:1"});
    const Flip lastSurvey = notANumber("LastSurvey:0", whole);
    const Flip count = notANumber("nComplete:2", whole);
    // A count lower than the records: the digits flipped into a smaller number.
    const auto lower = [&](const std::string& key, int stored) {
        return flipped(key + ":" + std::to_string(stored), [&](const std::string& read) {
            const std::string value = read.substr(std::min(read.size(), key.size() + 1));
            return read.rfind(key + ":", 0) == 0 && !noNumber(value, "0123456789") &&
                   !value.empty() && std::stoi(value) < stored;
        });
    };
    const Flip lowerCount = lower("nComplete", 12);
    Lines twelve;
    for (int i = 0; i < 12; ++i) {
        twelve.push_back("evComplete:" + std::to_string(i) + ":1");
    }
    const int lowerRecords = std::stoi(lowerCount.text.substr(10));
    const Flip recordKey = flipped("evComplete:24:2", [](const std::string& read) {
        return read.rfind("evComplete:", 0) != 0 && read.find(':') != std::string::npos &&
               read.find(':') != 0;
    });
    const Flip recordWorld = flipped("evComplete:24:2", [&](const std::string& read) {
        return read.rfind("evComplete:", 0) == 0 && noNumber(read.substr(11, 2), whole + ":");
    });
    const Flip milestoneCount = notANumber("nLocMS:1", whole);
    const Flip achieved = notANumber("locNAchieved:2", whole);
    const Flip realScore = notANumber("val:1.5", whole + ".eE");
    const Flip intCount = lower("nLocIScore", 100);
    const Lines hundred(100, "val:7");
    const int lowerScores = std::stoi(intCount.text.substr(11));

    enum class File { Main, World };
    struct Case {
        const char* name;
        File file;
        std::string content; // the file's bytes; empty for the cases that place something else
        std::string message; // after "MileStone Error: ", before the file and the line
        std::string where;   // the file's path is put in place of "@"
    };
    const Case cases[] = {
        {"main: first line damaged", File::Main, damaged("Ada") + records + twoRecords,
         "Damaged user name line", "(@, line 1 does not decipher)"},
        {"main: first line cut short", File::Main, ada.substr(0, 5), "Damaged user name line",
         "(@, line 1 is cut short)"},
        {"main: empty", File::Main, "", "Damaged user name line", "(@ ends before line 1)"},
        {"main: LastSurvey flipped to no number", File::Main,
         ada + lastSurvey.stored + coded({"nComplete:0"}),
         lastSurvey.text + " is not a whole number", "(@, line 2)"},
        {"main: count line damaged", File::Main,
         ada + coded({"LastSurvey:0"}) + damaged("nComplete:2") + twoRecords,
         "Expected nComplete, got ", "(@, line 3 does not decipher)"},
        {"main: count flipped to no number", File::Main,
         ada + coded({"LastSurvey:0"}) + count.stored + twoRecords,
         count.text + " is not a whole number", "(@, line 3)"},
        {"main: count flipped lower than the records", File::Main,
         ada + coded({"LastSurvey:0"}) + lowerCount.stored + coded(twelve),
         "More lines than " + lowerCount.text + " counts",
         "(@, line " + std::to_string(4 + lowerRecords) + ")"},
        {"main: a record more than counted", File::Main,
         ada + records + twoRecords + coded({"evComplete:5:0"}),
         "More lines than nComplete:2 counts", "(@, line 6)"},
        {"main: misspelt key", File::Main, ada + coded({"LastSurvey:0", "nComplet:0"}),
         "Expected nComplete, got nComplet", "(@, line 3)"},
        {"main: record damaged", File::Main,
         ada + records + damaged("evComplete:24:2") + coded({"evComplete:3:1"}),
         "Expected evComplete, got ", "(@, line 4 does not decipher)"},
        {"main: record key flipped", File::Main,
         ada + records + recordKey.stored + coded({"evComplete:3:1"}),
         "Expected evComplete, got " + recordKey.text.substr(0, recordKey.text.find(':')),
         "(@, line 4)"},
        {"main: record's world flipped to no number", File::Main,
         ada + records + recordWorld.stored + coded({"evComplete:3:1"}),
         recordWorld.text + " is not a world and a level number", "(@, line 4)"},
        {"main: count beyond the lines", File::Main, ada + records + coded({"evComplete:24:2"}),
         "Expected evComplete, got ", "(@ ends before line 5)"},
        {"world: first line damaged", File::World, damaged("Ada") + coded(worldHead),
         "Damaged user name line", "(@, line 1 does not decipher)"},
        {"world: count line damaged", File::World,
         ada + head(0, 5) + damaged("nLocMS:1") + head(6, 10), "Expected nLocMS, got ",
         "(@, line 7 does not decipher)"},
        {"world: count flipped to no number", File::World,
         ada + head(0, 5) + milestoneCount.stored + head(6, 10),
         milestoneCount.text + " is not a whole number", "(@, line 7)"},
        {"world: description damaged", File::World,
         ada + head(0, 6) + damaged("locDescr:0:a") + head(7, 10), "Damaged locDescr line",
         "(@, line 8 does not decipher)"},
        {"world: achievements flipped to no number", File::World,
         ada + head(0, 7) + achieved.stored + head(8, 10), achieved.text + " is not a whole number",
         "(@, line 9)"},
        {"world: misspelt key", File::World,
         ada + head(0, 8) + coded({"locNSyv:0", "locSvyTime:0"}), "Expected locNSvy, got locNSyv",
         "(@, line 10)"},
        // Damage where the score section may begin is no end of the file.
        {"world: score count damaged", File::World,
         world + damaged("nLocDScore:1") + coded({"val:1.5", "nLocIScore:0"}),
         "Expected nLocDScore, got ", "(@, line 12 does not decipher)"},
        {"world: score count cut short", File::World, world + coded({"nLocDScore:1"}).substr(0, 9),
         "Expected nLocDScore, got ", "(@, line 12 is cut short)"},
        // Between two "val" lines a damaged one must not pass as a copy of the one before.
        {"world: val line damaged", File::World,
         world + coded({"nLocDScore:3", "val:1.5"}) + damaged("val:2.5") +
             coded({"val:3.5", "nLocIScore:0"}),
         "Expected val, got ", "(@, line 14 does not decipher)"},
        {"world: real score flipped to no number", File::World,
         world + coded({"nLocDScore:1"}) + realScore.stored + coded({"nLocIScore:0"}),
         realScore.text + " is not a number", "(@, line 13)"},
        {"world: integer count flipped lower than its scores", File::World,
         world + coded({"nLocDScore:0"}) + intCount.stored + coded(hundred),
         "More lines than " + intCount.text + " counts",
         "(@, line " + std::to_string(14 + lowerScores) + ")"},
        {"world: a negative count", File::World, world + coded({"nLocDScore:0", "nLocIScore:-2"}),
         "nLocIScore:-2 is not a count", "(@, line 13)"},
        {"main: a folder in its place", File::Main, "", "Cannot read @: it is a folder", ""},
        {"world: a folder in its place", File::World, "", "Cannot read @: it is a folder", ""},
        {"main: an I/O error", File::Main, "", "Cannot read @: Input/output error", ""},
        {"world: an I/O error", File::World, "", "Cannot read @: Input/output error", ""},
    };
    const auto placed = [](std::string text, const std::string& path) {
        const std::size_t at = text.find('@');
        return at == std::string::npos ? text : text.replace(at, 1, path);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.file == File::Main ? mainFile() : worldFile();
        std::filesystem::remove_all(path);
        const std::string name = c.name;
        if (name.find("folder") != std::string::npos) {
            std::filesystem::create_directory(path);
            std::ofstream(path + "/kept.txt") << "kept\n";
        } else if (name.find("I/O error") != std::string::npos) {
            // Reading the process's own memory from its start fails with EIO.
            std::filesystem::create_symlink("/proc/self/mem", path);
        } else {
            std::ofstream(path, std::ios::binary) << c.content;
        }
        const std::string before = snapshot(path);
        const zeltest::ChildRun run = zeltest::runInChild([&] {
            if (c.file == File::Main) {
                milestones.startUp();
            } else {
                enter(milestones);
                milestones.addLocPlay();
            }
        });
        const std::string message =
            placed(c.message, path) + (c.where.empty() ? "" : " " + placed(c.where, path));
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("MileStone Error: " + message + "\n  Press q to quit.\n"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(snapshot(path), before);
        std::filesystem::remove_all(path);
    }
}

// Permissions bind an ordinary user only: when the suite runs as root, the child gives its rights
// up and runs as "nobody", with the temporary folder handed over to it.
TEST_F(MileStoneTest, WithoutPermissionTheProgramEndsAndTheFileIsKept) {
    std::string why;
    if (!zeltest::ordinaryUserAvailable(why)) {
        GTEST_SKIP() << why;
    }
    namespace fs = std::filesystem;
    const fs::path persistence = dir.path() / "persistence";
    struct Case {
        const char* name;
        std::string firstLine;
        fs::path locked; // what loses its permissions
        fs::perms left;
        std::string message; // after "MileStone Error: "
    };
    const Case cases[] = {
        {"a file that cannot be read", "Ada", mainFile(), fs::perms::owner_write,
         "Cannot read " + mainFile() + ": Permission denied"},
        {"another user's file in a folder it cannot be moved in", "Bob", persistence,
         fs::perms::owner_read | fs::perms::owner_exec,
         "Cannot set " + mainFile() + " of user \"Bob\" aside as " + mainFile() +
             ".Bob.20130301-000000.kept: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(mainFile(), {c.firstLine, "LastSurvey:0", "nComplete:1", "evComplete:3:1"});
        zeltest::handToOrdinaryUser(dir.path());
        const std::string before = snapshot(mainFile());
        fs::permissions(c.locked, c.left);
        const zeltest::ChildRun run = zeltest::runInChild([&] {
            zeltest::becomeOrdinaryUser();
            milestones.startUp();
        });
        fs::permissions(c.locked, fs::perms::owner_all);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("MileStone Error: " + c.message + "\n  Press q to quit.\n"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(snapshot(mainFile()), before);
        EXPECT_EQ(zeltest::filesBelow(persistence.string()), 1);
    }
}

TEST_F(MileStoneTest, FatalErrorWritesPendingEntriesAndAHandlerCanTakeIt) {
    printed([&] { ASSERT_TRUE(keys.setLogFileName(folder())); });
    keys.createLogEntryEvent(1, false, 2.0);
    store(worldFile(), {"Ada", "locNPlay:1", "locPlayTime: 5"});
    std::string reported;
    MileStone::setFatalHandler([&](const std::string& text) { reported = text; });
    const std::string text = printed([&] { enter(milestones); });
    MileStone::setFatalHandler({});
    EXPECT_EQ(reported, "Expected locPlayTimeTag, got locPlayTime (" + worldFile() + ", line 3)");
    EXPECT_NE(text.find("MileStone Error: " + reported + "\n"), std::string::npos);
    EXPECT_EQ(keys.pendingCount(), 0u);
    EXPECT_EQ(plain(dir.file("log.txt")).size(), 2u);
}

// A world's file refused partway, through a handler that returns (as the fuzzing's does), leaves
// nothing of what was read before the refusal: the world's own set-up stays, whatever line the
// damage is on.
TEST_F(MileStoneTest, ARefusedWorldFileLeavesNothingHalfRead) {
    const Lines good = {"Ada",
                        "locNPlay:9",
                        "locPlayTimeTag: 500",
                        "locParseTimeTag:7",
                        "locPrevParseTimeTag:6",
                        "locLastSurvey:400",
                        "nLocMS:3",
                        "locDescr:0:FirstLanding",
                        "locNAchieved:2",
                        "locNSvy:1",
                        "locSvyTime:300",
                        "locDescr:1:Crash",
                        "locNAchieved:5",
                        "locNSvy:0",
                        "locSvyTime:0",
                        "locDescr:2:Complete",
                        "locNAchieved:1",
                        "locNSvy:0",
                        "locSvyTime:0",
                        "nLocDScore:2",
                        "val:8.5",
                        "val:9.5",
                        "nLocIScore:3",
                        "val:6",
                        "val:7",
                        "val:8"};
    struct Case {
        const char* where;
        std::size_t line; // the line replaced, from 0; past the end: added
        std::string text;
    };
    const Case cases[] = {
        {"the header", 5, "locLastSurvey:soon"},
        {"a milestone's block", 16, "locNAchieved:once"},
        {"the real scores", 21, "val:lots"},
        {"after the integer scores", good.size(), "val:9"},
    };
    std::string reported;
    MileStone::setFatalHandler([&](const std::string& text) { reported = text; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Lines damaged = good;
        if (c.line < damaged.size()) {
            damaged[c.line] = c.text;
        } else {
            damaged.push_back(c.text);
        }
        store(worldFile(), damaged);
        reported.clear();
        printed([&] { enter(milestones); });
        EXPECT_NE(reported, "");
        EXPECT_EQ(milestones.getLocNPlay(), 0);
        EXPECT_EQ(milestones.getLocPlayTimeTag(), -1);
        EXPECT_EQ(milestones.getLocParseTimeTag(), 0);
        EXPECT_EQ(milestones.getLocPrevParseTimeTag(), 0);
        EXPECT_EQ(milestones.getLocLastSurvey(), 0);
        ASSERT_EQ(milestones.getMilestones().size(), 3u);
        for (const MileStone::Milestone& milestone : milestones.getMilestones()) {
            EXPECT_EQ(milestone.achieved, 0) << milestone.name;
            EXPECT_EQ(milestone.surveys, 0) << milestone.name;
        }
        ASSERT_EQ(milestones.getLocNDScore(), 2);
        EXPECT_EQ(milestones.getLocDScore(1), 2.5);
        ASSERT_EQ(milestones.getLocNIScore(), 3);
        EXPECT_EQ(milestones.getLocIScore(2), 5);
    }
    MileStone::setFatalHandler({});
    // The same file whole reads every value.
    store(worldFile(), good);
    printed([&] { enter(milestones); });
    EXPECT_EQ(milestones.getLocNPlay(), 9);
    EXPECT_EQ(milestones.getMilestones()[1].achieved, 5);
    EXPECT_EQ(milestones.getLocIScore(2), 8);
}

// A world's file that cannot be written waits in the key manager's records: the entry's line that
// it makes the file is followed by the failure, an entry meanwhile reads what waits rather than
// the older file, and the next write that can puts it in place.
TEST_F(MileStoneTest, AWorldFileThatCannotBeWrittenWaitsAndIsReadWhereItWaits) {
    printed([&] { milestones.startUp(); });
    const std::filesystem::path away = dir.path() / "away";
    std::filesystem::rename(dir.path() / "persistence", away);
    const std::string text = printed([&] {
        enter(milestones);
        milestones.addLocPlay();
    });
    const std::size_t making = text.find("Creating new local persistence data file");
    const std::size_t failed = text.find("MileStone::writeLocData: cannot write " + worldFile() +
                                         ": No such file or directory\n");
    EXPECT_NE(failed, std::string::npos) << text;
    EXPECT_LT(making, failed) << text;
    EXPECT_EQ(keys.records().waitingFiles(), Lines{worldFile()});

    // Left and entered again: the count goes on from what waits.
    printed([&] {
        enter(milestones);
        milestones.addLocPlay();
    });
    EXPECT_EQ(milestones.getLocNPlay(), 2);

    std::filesystem::rename(away, dir.path() / "persistence");
    printed([&] { milestones.addEvComplete(24, 1); });
    EXPECT_FALSE(keys.records().anyWaiting());
    EXPECT_EQ(plain(worldFile()).at(1), "locNPlay:2");
    EXPECT_EQ(plain(mainFile()).back(), "evComplete:24:1");
}

TEST_F(MileStoneTest, InterruptedWriteKeepsTheOldFile) {
    printed([&] { milestones.startUp(); });
    const std::string before = zeltest::readFile(mainFile());
    std::string during;
    const std::string text = printed([&] {
        zeltest::RefusedReplace refused(mainFile());
        milestones.addEvComplete(1, 1);
        settle();
        during = zeltest::readFile(mainFile());
    });
    EXPECT_EQ(during, before);
    EXPECT_EQ(text, "MileStone::writeMainPST: cannot write " + mainFile() +
                        ": Is a directory\n"
                        "MileStone::writeMainPST: wrote " +
                        mainFile() + ", which could not be written before\n");

    // A per-world write that fails waits in the records, and the next write of any record puts
    // it in place.
    printed([&] { enter(milestones); });
    milestones.addLocAchievement(0);
    std::filesystem::rename(dir.path() / "persistence", dir.path() / "away");
    EXPECT_EQ(printed([&] { milestones.writeLocData(); }),
              "MileStone::writeLocData: cannot write " + worldFile() +
                  ": No such file or directory\n");
    EXPECT_TRUE(keys.records().failing(worldFile()));
    std::filesystem::rename(dir.path() / "away", dir.path() / "persistence");
    printed([&] { milestones.addEvComplete(2, 1); });
    EXPECT_FALSE(keys.records().anyWaiting());
    EXPECT_EQ(plain(worldFile())[8], "locNAchieved:1");
}

} // namespace
