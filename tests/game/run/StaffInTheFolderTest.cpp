// What course staff do inside a student's data folder while the game plays on it, as
// docs/staff.md allows: the research log collected (moved away), put back, or copied and cut back
// to its header (a rotation); a milestone file deleted. The folder stays the run's own: no record
// waits for another drive, and every later play is saved.
#include "game/Entry.h"
#include "game/KeyManager.h"
#include "game/Zelvane.h"
#include "support/RunRecords.h"
#include "support/ScriptedRun.h"
#include "support/Settled.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The codes of the log's event entries ("E") in order, each followed by a blank.
std::string eventCodes(const zeltest::ResearchLog& log) {
    std::string codes;
    for (const zeltest::LogEntry& entry : log.ofKind('E')) {
        codes += entry.fields.at(7) + " ";
    }
    return codes;
}

// The hub is entered three times (the start and two entries) and an event written before the
// staff's step (frame 10) and two after it; the window is closed at the end. The staff's step
// finds what the run wrote before it on the disk, as a person's step would.
TEST(StaffInTheFolder, TheFolderStaysTheRunsOwnAndEveryLaterPlayIsSaved) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& data, const fs::path& collected)> step;
        std::function<void(const fs::path& data, const fs::path& collected)> later; // at frame 40
        int status;
        int plays;
        // The events the log at the data folder's path holds at the end, and the collected copy.
        std::string logEvents;
        std::string collectedEvents;
    };
    const auto moveAway = [](const fs::path& data, const fs::path& collected) {
        fs::rename(data / "log.txt", collected);
    };
    const auto nothing = [](const fs::path&, const fs::path&) {};
    const Case cases[] = {
        {"the log collected", moveAway, nothing, kRecordsNotSavedStatus, 3, "(none)", "1 "},
        {"the log collected and put back", moveAway,
         [](const fs::path& data, const fs::path& collected) {
             fs::rename(collected, data / "log.txt");
         },
         0, 3, "1 2 3 ", "(none)"},
        {"the log copied and cut back to its header",
         [](const fs::path& data, const fs::path& collected) {
             fs::copy_file(data / "log.txt", collected);
             std::string header;
             std::getline(std::ifstream(data / "log.txt"), header);
             std::ofstream(data / "log.txt", std::ios::trunc) << header << "\n";
         },
         nothing, 0, 3, "2 3 ", "1 "},
        {"the hub's milestone file deleted",
         [](const fs::path& data, const fs::path&) { fs::remove(data / "persistence/menu.zvp"); },
         nothing, 0, 2, "1 2 3 ", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zeltest::ScriptedRun run;
        const fs::path data = run.dataFolder();
        const fs::path collected = run.tree.path() / "collected.txt";
        const auto event = [&run](int frame, int code) {
            run.at(frame,
                   [code](Zelvane& game) { game.keyManager.createLogEntryEvent(code, true, 1.0); });
        };
        event(5, 1);
        run.at(10, [&](Zelvane& game) {
            zeltest::settled(game.keyManager.records());
            c.step(data, collected);
        });
        run.enterWorld(11, 0);
        event(20, 2);
        run.at(40, [&](Zelvane& game) {
            zeltest::settled(game.keyManager.records());
            c.later(data, collected);
        });
        event(50, 3);
        run.enterWorld(60, 0);
        run.closeWindow(120);
        const zeltest::RunOutcome outcome = run.play(400);
        ASSERT_TRUE(outcome.endedWith(c.status));
        EXPECT_EQ(outcome.console.find("is not this run's"), std::string::npos) << outcome.tail(30);
        EXPECT_EQ(outcome.console.find("This is not the drive"), std::string::npos);
        EXPECT_EQ(run.persistence("menu.zvp").value("locNPlay"), std::to_string(c.plays));
        const zeltest::ResearchLog log = run.researchLog();
        EXPECT_EQ(log.read ? eventCodes(log) : "(none)", c.logEvents);
        const zeltest::ResearchLog copy = zeltest::readResearchLog(collected.string());
        EXPECT_EQ(copy.read ? eventCodes(copy) : "(none)", c.collectedEvents);
        if (log.read) {
            EXPECT_EQ(log.damaged, 0);
            EXPECT_EQ(log.ofKind('X').size(), 1u) << "the exit entry, once";
            EXPECT_EQ(log.header.at(0), "HARNESSKEY000001");
        }
        if (c.status == kRecordsNotSavedStatus) {
            // The events after the collection and the exit entry wait to the end, named there;
            // no log is begun again without its header.
            EXPECT_NE(outcome.console.find("  Not saved: " + fs::canonical(data).string() +
                                           "/log.txt (3 lines)\n"),
                      std::string::npos)
                << outcome.tail(30);
        }
    }
}

} // namespace
