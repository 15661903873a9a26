// The road of one event through the whole game: the test world entered through the registry,
// the craft flown up through its goal height with the up arrow, Q back to world 0; then every
// record the run wrote, read back field by field. Also on a data folder that fills up or turns
// read-only under the running game.
#include "e2e/Scenario.h"
#include "game/Entry.h"
#include "support/ShellRun.h"
#include "support/SmallDisk.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace e2e;

// The log time tag of the fixed calendar, 12:00 on 15 March 2017: seconds since 1 January 2010
// with its two leap days, 2630 days and 12 hours.
const std::string kLogTimeTag = std::to_string(2630 * 86400 + 12 * 3600);
// The milestones' time tag of the same moment: years of 366 days since 2011, day 73, 12 hours.
const std::string kMileStoneTimeTag = std::to_string((6 * 366 + 73) * 86400 + 12 * 3600);

// Splits a file's text into lines, the last one without a line feed included.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        if (end == std::string::npos) {
            break;
        }
        from = end + 1;
    }
    return lines;
}

// The scenario's checks, shared by the variants of the parse file.
void checkRoad(const zeltest::ScriptedRun& run, const std::string& parseText) {
    const std::vector<std::string> parse = linesOf(parseText);
    const std::string user = run.profile.userKey;

    // The log: header, then S, P with the file's lines, E; every entry of this user, in the test
    // world at its level.
    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_TRUE(log.read);
    EXPECT_EQ(log.damaged, 0);
    ASSERT_EQ(log.header.size(), 3u);
    EXPECT_EQ(log.header[0], user);
    EXPECT_EQ(log.header[2], run.profile.email);
    EXPECT_EQ(log.kinds(), "SP" + std::string(parse.size(), '_') + "EELVX") << log.kinds();
    for (const zeltest::LogEntry& entry : log.entries) {
        if (!entry.isEntry()) {
            continue;
        }
        EXPECT_EQ(entry.fields[0], user);
        EXPECT_EQ(entry.fields[1], std::to_string(run.profile.userId));
        EXPECT_EQ(entry.fields[2], log.header[1]);
        EXPECT_EQ(entry.fields[3], kLogTimeTag);
        EXPECT_EQ(entry.world(), testworld::kIndex) << entry.text;
        EXPECT_EQ(entry.level(), testworld::kLevel) << entry.text;
    }
    const zeltest::LogEntry start = log.ofKind('S').at(0);
    EXPECT_EQ(start.rest(), (std::vector<std::string>{"0", "0"}));
    const zeltest::LogEntry parseEntry = log.ofKind('P').at(0);
    EXPECT_EQ(parseEntry.rest(),
              (std::vector<std::string>{"20170315", std::to_string(parse.size()), "0"}));
    EXPECT_EQ(log.parseLines(), parse);
    // The T key's entry waited for the goal's, which wrote it first.
    EXPECT_EQ(log.ofKind('E').at(0).rest().at(0), std::to_string(testworld::kKeyEventCode));
    const zeltest::LogEntry event = log.ofKind('E').at(1);
    ASSERT_EQ(event.rest().size(), 3u);
    EXPECT_EQ(event.rest()[0], std::to_string(testworld::kEventCode));
    EXPECT_GT(std::stod(event.rest()[2]), testworld::kGoalHeight);

    // The survey: its call (short) and its answers, by the user, in the slots of questions 6
    // and 7 and the work-or-play slot.
    EXPECT_EQ(log.ofKind('L').at(0).rest(), std::vector<std::string>{"1"});
    EXPECT_EQ(
        log.ofKind('V').at(0).rest(),
        (std::vector<std::string>{"-1", "1", "-1", "-1", "-1", "-1", "-1", "-1", "4", "1", "1"}));

    // The main file: the completion of the test world's level and the survey's time.
    const zeltest::KeyValueFile main = run.persistence("main.zvp");
    ASSERT_TRUE(main.read);
    EXPECT_EQ(main.damaged, 0);
    EXPECT_EQ(main.lines.at(0).first, run.profile.userName);
    EXPECT_EQ(main.value("LastSurvey"), kMileStoneTimeTag);
    EXPECT_EQ(main.value("nComplete"), "1");
    EXPECT_EQ(main.values("evComplete"),
              std::vector<std::string>{std::to_string(testworld::kIndex) + ":" +
                                       std::to_string(testworld::kLevel)});

    // The world's file: one play; the new parse file, the T key and the goal each achieved once.
    const zeltest::KeyValueFile world = run.persistence(testworld::kWorldFile);
    ASSERT_TRUE(world.read);
    EXPECT_EQ(world.value("locNPlay"), "1");
    EXPECT_EQ(world.value("locParseTimeTag"), "20170315");
    EXPECT_EQ(world.values("locDescr"),
              (std::vector<std::string>{"0:newParse", "1:keyT", "2:goal"}));
    EXPECT_EQ(world.values("locNAchieved"), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(world.values("locNSvy"), (std::vector<std::string>{"0", "0", "1"}));
    EXPECT_EQ(world.values("locSvyTime"), (std::vector<std::string>{"0", "0", kMileStoneTimeTag}));
    EXPECT_EQ(world.value("locLastSurvey"), kMileStoneTimeTag);

    // The pass code: when (the fixed calendar: day 73 of the year counted from 0, March as
    // month 2 counted from 0, a Wednesday), who, what, and the parse file's every line.
    const zeltest::PassCode code = run.passCode(testworld::kPassCode);
    ASSERT_TRUE(code.read);
    ASSERT_EQ(code.fields.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(code.fields.begin(), code.fields.begin() + 8),
              (std::vector<std::string>{"73", "2017", "2", "15", "3", "12", "0", "0"}));
    EXPECT_EQ(code.userName(), run.profile.userName);
    EXPECT_EQ(code.text(), testworld::kPassText);
    EXPECT_EQ(code.included, parse);

    // The dump: the height at every control tick of the run (0.02 s apart) up to the goal. The
    // craft first falls freely onto its pads, and at the end rises under full thrust: both are
    // constant accelerations, gravity's and (60 N over the craft's mass of 2.7 to 3.2 kg) minus
    // gravity, which the rows' second differences show.
    const std::vector<std::string> dump =
        run.dataLines(std::string(testworld::kDumpBase) + "A.txt");
    ASSERT_GT(dump.size(), 30u);
    std::vector<double> times;
    std::vector<double> heights;
    for (const std::string& row : dump) {
        const std::vector<std::string> cells = zeltest::splitFields(row);
        ASSERT_EQ(cells.size(), 2u) << row;
        times.push_back(std::stod(cells[0]));
        heights.push_back(std::stod(cells[1]));
    }
    constexpr double dt = 0.02;
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_NEAR(times[i] - times[i - 1], dt, 1e-4) << dump[i];
    }
    auto acceleration = [&](std::size_t i) {
        return (heights[i + 1] - 2.0 * heights[i] + heights[i - 1]) / (dt * dt);
    };
    EXPECT_NEAR(acceleration(1), testworld::kGravity, 0.1);
    const double rising = acceleration(heights.size() - 2);
    EXPECT_GT(rising, 60.0 / 3.2 + testworld::kGravity);
    EXPECT_LT(rising, 60.0 / 2.7 + testworld::kGravity);
    for (std::size_t i = heights.size() - 20; i < heights.size() - 1; ++i) {
        EXPECT_NEAR(acceleration(i), rising, 0.1) << dump[i];
    }
    EXPECT_GT(heights.back(), testworld::kGoalHeight - 1.0);

    // The parse log of the run's working folder.
    const std::vector<std::string> parseLog = run.parseLog();
    ASSERT_FALSE(parseLog.empty());
    EXPECT_EQ(parseLog.back(), "PARSE FILE PROCESSED SUCCESSFULLY");
}

TEST(EventRoad, FromEntryThroughTheGoalBackToTheHub) {
    Road road;
    // What the road reads is made while the world draws.
    road.run.drawHeadless = true;
    road.run.writeData("parseFiles/testWorld.txt", testworld::parseFileText());
    const zeltest::RunOutcome outcome = road.play();
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_TRUE(road.observed().parsed);
    EXPECT_EQ(outcome.lastWorld, 0);
    EXPECT_TRUE(outcome.lastWorldLive);
    checkRoad(road.run, testworld::parseFileText());
}

TEST(EventRoad, AParseFileWithoutItsLastLineFeedIsLoggedAndIncludedWhole) {
    Road road;
    // What the road reads is made while the world draws.
    road.run.drawHeadless = true;
    std::string text = testworld::parseFileText();
    text.pop_back();
    road.run.writeData("parseFiles/testWorld.txt", text);
    const zeltest::RunOutcome outcome = road.play();
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_TRUE(road.observed().parsed);
    checkRoad(road.run, text);
}

// A data folder on a disk of the test's own, which the road's script fills up or makes
// read-only as the craft starts to rise (before the goal's records), with every file it held
// then kept for the comparisons afterwards.
struct RoadOnASmallDisk : Road {
    static constexpr std::size_t kDiskBytes = 256 << 10;
    using Files = std::map<std::string, std::string>;

    // What happens to the disk as the craft starts to rise.
    explicit RoadOnASmallDisk(const std::function<void(zeltest::SmallDisk& disk)>& atTheRise) {
        run.at(kRiseFrom, [this, atTheRise](Zelvane&) {
            before = files();
            atTheRise(*disk);
        });
        run.drawHeadless = true;
        run.writeData("parseFiles/testWorld.txt", testworld::parseFileText());
        const std::filesystem::path data = run.dataFolder();
        run.beforeRun = [this, data] {
            disk = std::make_unique<zeltest::SmallDisk>(data, kDiskBytes);
        };
        const auto keepObserved = run.afterRun;
        run.afterRun = [this, keepObserved] {
            keepObserved();
            run.keep("changedAtTheEnd", changedSince(before));
            const auto more = static_cast<long>(files().size()) - static_cast<long>(before.size());
            run.keep("filesAtTheEnd", std::to_string(more) + " more");
            disk->keepWhatItHolds();
        };
        // Between the goal and the survey's answers: what the student is shown, and what of the
        // earlier files changed.
        run.at(kSurveyFrom - 5, [this](Zelvane& game) {
            run.keep("notice", game.keyManager.records().anyFailing()
                                   ? game.keyManager.unsavedNotice()
                                   : std::string("(none)"));
            run.keep("changed", changedSince(before));
        });
    }

    // Every file of the data folder and its content, the disk's filler left out.
    Files files() const {
        Files found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(run.dataFolder())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name != "smallDiskFiller") {
                found[std::filesystem::relative(entry.path(), run.dataFolder()).string()] =
                    zeltest::readFile(entry.path().string());
            }
        }
        return found;
    }
    // The files of the earlier list that are gone or hold other bytes; the research log may
    // have grown by whole lines at its end.
    std::string changedSince(const Files& earlier) const {
        const Files now = files();
        std::string changed;
        for (const auto& [name, content] : earlier) {
            const auto found = now.find(name);
            const bool same =
                found != now.end() && (name == "log.txt" ? found->second.rfind(content, 0) == 0
                                                         : found->second == content);
            if (!same) {
                changed += name + " ";
            }
        }
        return changed;
    }
    // Whether datafile, as staff run it, reads the research log whole.
    void expectTheLogDeciphersWhole() const {
        const zeltest::ShellRun read = zeltest::runShell(
            run.tree, zeltest::shellWord(ZEL_PROGRAM_DIR "/datafile") + " --all decipher " +
                          zeltest::shellWord((run.dataFolder() / "log.txt").string()) + " -");
        EXPECT_EQ(read.status, 0) << read.errors;
        EXPECT_EQ(read.errors, "");
    }

    std::unique_ptr<zeltest::SmallDisk> disk;
    Files before;
};

// The disk fills as the craft starts to rise: the goal's records (the world's and the main
// milestone files, the pass code, the dump, the survey's) cannot be written; the student is told
// why, the console names each file with the reason, and nothing written earlier changes. Room
// comes back before Q, and the hub's entry writes everything that waited: the records are those
// of the road on a disk with room.
TEST(EventRoad, ADataFolderThatFillsUpLosesNothingOnceItHasRoomAgain) {
    std::string why;
    if (!zeltest::smallDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    RoadOnASmallDisk road([](zeltest::SmallDisk& disk) { disk.fill(); });
    road.run.at(kPressQ - 5, [&road](Zelvane&) { road.disk->empty(); });
    const zeltest::RunOutcome outcome = road.play();
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(road.run.kept("notice"),
              "Your records could not be saved: No space left on device. Tell your course staff.");
    EXPECT_EQ(road.run.kept("changed"), "");
    const std::string data = std::filesystem::canonical(road.run.dataFolder()).string() + "/";
    for (const char* file : {"persistence/testWorld.zvp", "persistence/main.zvp",
                             "passcodes/passTest.txt", "data/testDatA.txt"}) {
        EXPECT_NE(
            outcome.console.find(": cannot write " + data + file + ": No space left on device\n"),
            std::string::npos)
            << file << "\n"
            << outcome.tail(40);
        EXPECT_NE(outcome.console.find(": wrote " + data + file +
                                       ", which could not be written before\n"),
                  std::string::npos)
            << file;
    }
    checkRoad(road.run, testworld::parseFileText());
    road.expectTheLogDeciphersWhole();
}

// The folder turns read-only as the craft starts to rise and stays so (its drive mounted again
// read-only): every record of the goal, the survey and the hub's entry waits to the end, where
// the console names each one and the game ends with the status of records not saved; the files
// are as they were, the log whole.
TEST(EventRoad, ADataFolderThatTurnsReadOnlyNamesWhatItCouldNotSaveAndEndsWithItsStatus) {
    std::string why;
    if (!zeltest::smallDisksAllowed(why)) {
        GTEST_SKIP() << why;
    }
    RoadOnASmallDisk road([](zeltest::SmallDisk& disk) {
        disk.unplug();
        disk.plugIn(true);
    });
    const zeltest::RunOutcome outcome = road.play();
    ASSERT_TRUE(outcome.endedWith(kRecordsNotSavedStatus));
    // The status is the one the staff's page gives for it.
    std::ifstream page(std::string(ZEL_SOURCE_DIR) + "/docs/staff.md");
    const std::string row = "| " + std::to_string(kRecordsNotSavedStatus) +
                            " | the run ended with records it could not write";
    bool documented = false;
    for (std::string line; std::getline(page, line);) {
        documented = documented || line.rfind(row, 0) == 0;
    }
    EXPECT_TRUE(documented) << row;
    EXPECT_EQ(road.run.kept("notice"),
              "Your records could not be saved: Read-only file system. Tell your course staff.");
    EXPECT_EQ(road.run.kept("changedAtTheEnd"), "");
    EXPECT_EQ(road.run.kept("filesAtTheEnd"), "0 more");
    const std::string data = std::filesystem::canonical(road.run.dataFolder()).string() + "/";
    EXPECT_NE(outcome.console.find("MileStone::writeLocData: cannot write " + data +
                                   "persistence/testWorld.zvp: Read-only file system\n"),
              std::string::npos)
        << outcome.tail(40);
    // The end: the notice, then every record not saved, the log with its waiting lines (the T
    // key's and the goal's events, the survey's call and answers, the run's exit entry).
    const std::string end = "Your records could not be saved: Read-only file system. Tell your "
                            "course staff.\n"
                            "  Not saved: " +
                            data + "persistence/testWorld.zvp\n  Not saved: " + data +
                            "persistence/main.zvp\n";
    EXPECT_NE(outcome.console.find(end), std::string::npos) << outcome.tail(40);
    for (const std::string& line : {"  Not saved: " + data + "log.txt (5 lines)\n",
                                    "  Not saved: " + data + "passcodes/passTest.txt\n",
                                    "  Not saved: " + data + "data/testDatA.txt\n",
                                    "  Not saved: " + data + "persistence/menu.zvp\n"}) {
        EXPECT_NE(outcome.console.find(line), std::string::npos) << line << outcome.tail(40);
    }
    road.expectTheLogDeciphersWhole();
}

} // namespace
