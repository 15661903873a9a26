/*
 * Checks how a KeyManager opens its enciphered research log, queues entries and writes pass codes,
 * by comparing deciphered file lines and exact console output. The first tests share a fixture
 * with a temporary folder, a fixed calendar and a manager whose profile is set but whose log is
 * still closed. An entry needs setLogFileName to have succeeded; it then waits in memory until
 * something flushes it, and a thread of its own writes it. A test therefore settles the records
 * before it reads a file. The last tests run the whole game headless, in a child process where the
 * run is expected to end the process.
 */
#include "game/KeyManager.h"

#include "game/Entry.h"
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/GameRun.h"
#include "support/OrdinaryUser.h"
#include "support/RefusedCalls.h"
#include "support/RefusedReplace.h"
#include "support/ScopedCalendar.h"
#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// 00:00:00 on 1 January 2013: 1096 days after 1 January 2010.
constexpr int kTag2013 = 94694400;

// Every line of a file deciphered by a cipher of its own; a line that does not decipher
// reads "<damaged>" (after the cipher's own line on the console).
std::vector<std::string> plainLines(const std::string& path,
                                    const MxCrypt2::Table* table = nullptr) {
    // The argument is 1 here and 5 in storedLine, and lines written with 5 are read back with 1,
    // so reading does not depend on the two being equal.
    MxCrypt2 cipher(1);
    if (table != nullptr) {
        cipher.useTable(*table);
    }
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // getline drops the line feed, so a last line without one is still returned and a final line
    // feed adds no empty line. A test that cares about the line feeds reads the raw file instead.
    while (std::getline(in, line)) {
        lines.push_back(cipher.decode(line) ? cipher.getResult() : "<damaged>");
    }
    return lines;
}

// One line as the log keeps it, enciphered with the built-in table and ended by a line feed. Tests
// cut it with substr to get a line that stops midway.
std::string storedLine(const std::string& text) {
    MxCrypt2 cipher(5);
    cipher.encode(text);
    return cipher.getResult() + "\n";
}

// Members are built in the order they are declared and destroyed in reverse, so the folder and the
// calendar outlast the manager that uses them.
class KeyManagerTest : public ::testing::Test {
protected:
    // The profile's values come back in the files: key42 opens the header and the entries, 7 is an
    // entry's second field, the e-mail address ends the header and Ada is named in pass codes.
    KeyManagerTest() { keys.setProfile("key42", "Ada", "ada@example.org", 7, 6); }

    // Opens a new log, its console lines dropped.
    void openLog() {
        zeltest::StdoutCapture quiet;
        // A failed ASSERT in a helper returns from the helper alone; the test that called openLog
        // would still go on.
        ASSERT_TRUE(keys.setLogFileName(folder()));
    }
    // The closing slash is needed because setLogFileName appends log.txt straight to the text it
    // is given.
    std::string folder() const { return dir.path().string() + "/"; }
    std::string logPath() const { return dir.file("log.txt"); }
    // Waits until the records handed over have had their tries (they are written on a thread
    // of their own).
    void settle() {
        // The limit is a point on the steady clock, which changes to the system's time do not
        // move.
        keys.records().settle(std::chrono::steady_clock::now() + std::chrono::seconds(30));
    }
    // The log's lines, once the records are written.
    std::vector<std::string> log() {
        // Settling does not flush: an entry made with its flag false is still absent from these
        // lines until a later call writes it.
        settle();
        return plainLines(logPath());
    }
    // The six fields every entry starts with, at the fixed calendar's time.
    std::string prefix(int world, int level) const {
        // The log id and the entry's time are the same number here because the log is made at the
        // calendar's fixed moment: prefix(23, 1) gives "key42,7,94694400,94694400,23,1". It does
        // not fit a log with another id, or an entry made after the calendar has moved; those
        // tests spell the fields out.
        return "key42,7," + std::to_string(kTag2013) + "," + std::to_string(kTag2013) + "," +
               std::to_string(world) + "," + std::to_string(level);
    }

    zeltest::TempDir dir;
    zeltest::ScopedCalendar calendar{2013, 1, 1};
    KeyManager keys;
};

// A new log holds its header alone, and is readable as any file the user makes (0666 less the
// umask), so staff who collect the logs through a group read them.
TEST_F(KeyManagerTest, NewLogHoldsExactlyTheEncipheredHeader) {
    zeltest::StdoutCapture capture;
    // With 027 masked off, 0666 becomes 0640. The old mask is put back before the assertion, which
    // may leave the test, so the mask cannot leak into later tests of the same process.
    const mode_t umask = ::umask(027);
    const bool opened = keys.setLogFileName(folder());
    ::umask(umask);
    ASSERT_TRUE(opened);
    EXPECT_EQ(capture.text(), "Seconds of zel: 94694400\n"
                              "Log file not found. Creating a new one.\n"
                              "Log string: key42,94694400,ada@example.org\n");
    struct stat info {};
    // There is no settle before this: the file must be in place by the time setLogFileName
    // returns.
    ASSERT_EQ(::stat(logPath().c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type, which st_mode holds as well.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(keys.isReady());
    EXPECT_EQ(keys.getLogId(), kTag2013);
    EXPECT_EQ(keys.getLogPath(), logPath());
    EXPECT_EQ(log(), std::vector<std::string>{"key42,94694400,ada@example.org"});
    // The raw line feeds are counted because plainLines gives the same result whether or not the
    // header ends in one.
    int lines = 0;
    for (const char c : zeltest::readFile(logPath())) {
        lines += c == '\n' ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);
}

// The user key has to match the profile, but the e-mail address does not. The header's second
// field, 1234, becomes the log id in place of the current time.
TEST_F(KeyManagerTest, FoundLogKeepsItsIdWhateverItsEmail) {
    const std::string content =
        storedLine("key42,1234,someone.else@example.org") + storedLine("key42,7,1234,1,2,3,R");
    dir.write("log.txt", content);
    zeltest::StdoutCapture capture;
    ASSERT_TRUE(keys.setLogFileName(folder()));
    EXPECT_EQ(capture.text(), "Seconds of zel: 94694400\nFound log file.\n");
    EXPECT_EQ(keys.getLogId(), 1234);
    // Compared byte for byte, since opening a found log must not write to it.
    EXPECT_EQ(zeltest::readFile(logPath()), content);
    // Later entries append, carrying the file's id.
    keys.createLogEntryParseError();
    // The file held two lines, so the new entry is the third; the assertion also keeps the index
    // below within range.
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[2], "key42,7,1234,94694400,0,0,R");
}

// Each refusal must print its own message, leave the manager not ready and leave the file's bytes
// alone. An empty file counts as a log with a wrong header, not as a missing log, so no new header
// is written into it.
TEST_F(KeyManagerTest, MalformedOrForeignHeaderIsRefusedAndTheFileKept) {
    const std::string formatError = "KeyManager::setLogFileName: log file format error.\n";
    struct Case {
        const char* name;
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"empty file", "", formatError},
        {"one comma", storedLine("key42,1234"), formatError},
        {"leading comma", storedLine(",1234,ada@example.org"), formatError},
        {"no comma", storedLine("key42"), formatError},
        {"over-long line", std::string(1026, 'A') + "\n", formatError},
        // A log that lost its header (moved away mid-run, and begun again by an entry): its
        // entry's user id would be taken for the log id.
        {"an entry in the header's place",
         storedLine("key42,-1,1234,94694400,0,0,E,1,0,1") + storedLine("key42,-1,1234,1,2,3,R"),
         formatError},
        {"a log id that is no number", storedLine("key42,12x4,ada@example.org"), formatError},
        // Each key labelled with where it comes from, and the way out named.
        {"another user key", storedLine("key7,1234,ada@example.org"),
         "KeyManager::setLogFileName: user key mismatch.\n" + std::string(28, ' ') +
             "key7  (the log's header, " + logPath() + ")\n" + std::string(28, ' ') +
             "key42  (UserKey of the profile, " + folder() +
             "persistence/profile.txt)\n  \"When the game refuses a student's records\" in "
             "docs/staff.md says how to recover.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("log.txt", c.content);
        // A new manager for each case keeps the outcome of one refusal from reaching the next.
        KeyManager other;
        other.setProfile("key42", "Ada", "ada@example.org", 7, 6);
        zeltest::StdoutCapture capture;
        EXPECT_FALSE(other.setLogFileName(folder()));
        EXPECT_EQ(capture.text(), "Seconds of zel: 94694400\n" + c.message);
        EXPECT_FALSE(other.isReady());
        EXPECT_EQ(zeltest::readFile(logPath()), c.content);
    }
    // An undecipherable header is a format error too (after the cipher's own line).
    dir.write("log.txt", "12345678\n");
    zeltest::StdoutCapture capture;
    EXPECT_FALSE(keys.setLogFileName(folder()));
    // Searched for rather than compared whole, because the cipher prints a line of its own before
    // this one.
    EXPECT_NE(capture.text().find(formatError), std::string::npos);
}

// A log that cannot be read (no read permission, a folder in its place, a drive that stopped
// answering during the start) is said as such with the reason, apart from a log whose header is
// wrong: its header may be whole. The file is left as it was (permissions bind an ordinary user
// only).
TEST_F(KeyManagerTest, ALogThatCannotBeReadIsSaidSoApartFromAMalformedOne) {
    const std::string content = storedLine("key42,1234,ada@example.org");
    dir.write("log.txt", content);
    zeltest::handToOrdinaryUser(dir.path());
    // With write permission alone the file can still be found, so the start has to tell an
    // unreadable log from a missing one and must not make a new one.
    std::filesystem::permissions(logPath(), std::filesystem::perms::owner_write);
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        zeltest::becomeOrdinaryUser();
        KeyManager other;
        other.setProfile("key42", "Ada", "ada@example.org", 7, 6);
        if (other.setLogFileName(folder()) || other.isReady()) {
            // A failure recorded by the test library in the child would stay in the child's
            // memory, so the exit status carries the result to the parent.
            std::_Exit(1);
        }
    });
    // Read permission is added again so that the parent can compare the content even when it runs
    // as an ordinary user itself.
    std::filesystem::permissions(logPath(), std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.output, "Seconds of zel: 94694400\nKeyManager::setLogFileName: cannot read " +
                                logPath() + ": Permission denied.\n");
    EXPECT_EQ(zeltest::readFile(logPath()), content);

    // The file has to go first, as a folder cannot be created under a name that is taken. This
    // second half needs no child, because a folder is refused whoever runs the test.
    std::filesystem::remove(logPath());
    std::filesystem::create_directory(logPath());
    zeltest::StdoutCapture capture;
    EXPECT_FALSE(keys.setLogFileName(folder()));
    EXPECT_EQ(capture.text(), "Seconds of zel: 94694400\nKeyManager::setLogFileName: cannot read " +
                                  logPath() + ": it is a folder.\n");
    EXPECT_FALSE(keys.isReady());
}

TEST_F(KeyManagerTest, InterruptedCreationLeavesNoLogAndTheNextStartCreatesItWhole) {
    {
        // The refusal lasts for this block alone, so the next start below meets a path where the
        // log can be created.
        zeltest::RefusedReplace refused(logPath());
        zeltest::StdoutCapture capture;
        EXPECT_FALSE(keys.setLogFileName(folder()));
        EXPECT_NE(capture.text().find("KeyManager::setLogFileName: cannot write " + logPath() +
                                      ": Is a directory\n"),
                  std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(logPath()));
    EXPECT_FALSE(keys.isReady());

    // A second manager stands for the next start of the game. It finds no half-made log and so
    // writes the header afresh.
    KeyManager next;
    next.setProfile("key42", "Ada", "ada@example.org", 7, 6);
    zeltest::StdoutCapture quiet;
    ASSERT_TRUE(next.setLogFileName(folder()));
    EXPECT_EQ(log(), std::vector<std::string>{"key42,94694400,ada@example.org"});
}

// A log made while another start makes one under the same name (here just before the header's
// write) is never made over it: the log found there is read, and the run goes on in it.
TEST_F(KeyManagerTest, ALogIsMadeNewOnlyAndOneFoundThereIsRead) {
    const std::string other = storedLine("key42,555,ada@example.org");
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        // The header's first write goes to the temporary file, the next descriptor opened.
        zeltest::beforeEachWrite(zeltest::nextDescriptor(), [&, once = true]() mutable {
            if (std::exchange(once, false)) {
                std::ofstream(logPath(), std::ios::binary) << other;
            }
        });
        // The id tells which log the run went on in: 555 is the rival's, while a log made by this
        // run would have 94694400.
        if (!keys.setLogFileName(folder()) || keys.getLogId() != 555) {
            std::_Exit(1);
        }
    });
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("Found log file.\n"), std::string::npos) << child.output;
    EXPECT_EQ(zeltest::readFile(logPath()), other);
}

// The log collected (moved away) while the game runs: the next entries make no new log in its
// place, nor go to another file put under its name; they wait, and reach the log once it is
// back.
TEST_F(KeyManagerTest, EntriesGoOnlyToTheLogTheRunOpened) {
    openLog();
    keys.createLogEntryEvent(1, true, 0);
    settle();
    const std::string collected = dir.file("collected.txt");
    // The open log keeps its content under the new name, while the path the manager knows now
    // leads nowhere.
    std::filesystem::rename(logPath(), collected);
    {
        zeltest::StdoutCapture capture;
        keys.createLogEntryEvent(2, true, 0);
        settle();
        EXPECT_FALSE(std::filesystem::exists(logPath()));
        dir.write("log.txt", storedLine("key42,555,ada@example.org"));
        keys.createLogEntryEvent(3, true, 0);
        settle();
        // The two entries were tried separately and report different causes: first no file under
        // the name, then a different file there.
        EXPECT_EQ(capture.text(), "KeyManager::writeLogEntries: cannot write " + logPath() +
                                      ": No such file or directory\n"
                                      "KeyManager::writeLogEntries: cannot write " +
                                      logPath() + ": another file has taken its name\n");
    }
    EXPECT_EQ(plainLines(logPath()), std::vector<std::string>{"key42,555,ada@example.org"});
    // Entries 2 and 3 are still held; entry 1 reached the log before it was moved.
    EXPECT_EQ(keys.pendingCount(), 2u);
    std::filesystem::rename(collected, logPath());
    zeltest::StdoutCapture quiet;
    EXPECT_TRUE(keys.writeAllRecords());
    const std::vector<std::string> lines = log();
    // The header and three entries. The loop then checks that entry 1, written before the move, is
    // followed by 2 and 3 in the order they were made.
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(lines[static_cast<std::size_t>(i)],
                  prefix(0, 0) + ",E," + std::to_string(i) + ",0,0");
    }
}

TEST_F(KeyManagerTest, LogThatCannotBeCreatedIsNotReady) {
    // The log's folder is not created on the way. The header text is printed before the write is
    // tried, so the first three lines are those of a successful start.
    const std::string missing = dir.file("missing") + "/";
    zeltest::StdoutCapture capture;
    EXPECT_FALSE(keys.setLogFileName(missing));
    EXPECT_EQ(capture.text(), "Seconds of zel: 94694400\n"
                              "Log file not found. Creating a new one.\n"
                              "Log string: key42,94694400,ada@example.org\n"
                              "KeyManager::setLogFileName: cannot write " +
                                  missing + "log.txt: No such file or directory\n");
    EXPECT_FALSE(keys.isReady());
}

// One manager runs the cases in order, and their order matters: the two start entries set the
// world and level that later entries carry. After (23, 2) and then (23, 1), the remaining cases
// expect prefix(23, 1).
TEST_F(KeyManagerTest, EachEntryKindWritesItsText) {
    openLog();
    // The counts decide what is read, not the pointers. Counts of 0 and -3 both come out as 0 with
    // no values after them, and a null pointer is passed where the count is 0.
    const int empty[1] = {0};
    const int seven[] = {7};
    const double reals[] = {1.5, 0.25};
    // In the parse code entry, 555 is followed by the number of text lines, 0 for the empty text,
    // then by the count 2 and the values 4 and -5.
    const int parseValues[] = {4, -5};
    struct Case {
        std::function<void()> call;
        std::string text;
    };
    // Real numbers are written with up to six significant digits: -1234567.0 becomes -1.23457e+06
    // and 1e-5 becomes 1e-05, while 0.0001 and 100000 keep their plain form. Anything that reads
    // the logs depends on this form.
    const std::vector<Case> cases = {
        {[&] { keys.createLogEntryStart(23, 2, 1, true); }, prefix(23, 2) + ",S,1,0"},
        {[&] { keys.createLogEntryStart(23, 1, 0, true); }, prefix(23, 1) + ",S,0,0"},
        {[&] { keys.createLogEntryEvent(3, true, 2.5); }, prefix(23, 1) + ",E,3,0,2.5"},
        {[&] { keys.createLogEntryCoords(5, true, 0.1, 12.0, -1234567.0); },
         prefix(23, 1) + ",C,5,0.1,12,-1.23457e+06"},
        {[&] { keys.createLogEntryCoords(6, true, 1e-5, 0.0001, 100000.0); },
         prefix(23, 1) + ",C,6,1e-05,0.0001,100000"},
        {[&] { keys.createLogEntryMission(0, empty, 1, seven, 2, reals, true); },
         prefix(23, 1) + ",M,0,1,7,2,1.5,0.25"},
        {[&] { keys.createLogEntryMission(-3, empty, 0, nullptr, 0, nullptr, true); },
         prefix(23, 1) + ",M,0,0,0"},
        {[&] { keys.createLogEntryParseCode(555, "", 2, parseValues); },
         prefix(23, 1) + ",P,555,0,2,4,-5"},
        {[&] { keys.createLogEntryParseError(); }, prefix(23, 1) + ",R"},
        {[&] { keys.createLogEntrySurveyCall(2); }, prefix(23, 1) + ",L,2"},
        {[&] {
             // The two leading numbers come first and the nine answers after them, in the order
             // given.
             keys.createLogEntrySurveyResult(3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
         },
         prefix(23, 1) + ",V,3,1,1,2,3,4,5,6,7,8,9"},
        {[&] {
             // Negative numbers pass through unchanged; they are neither dropped nor turned into
             // 0.
             keys.createLogEntrySurveyResult(-1, -2, {-1, -1, -1, -1, -1, -1, -1, -1, -1});
         },
         prefix(23, 1) + ",V,-1,-2,-1,-1,-1,-1,-1,-1,-1,-1,-1"},
        {[&] { keys.createLogEntryExit(); }, prefix(23, 1) + ",X,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        zeltest::StdoutCapture capture;
        c.call();
        EXPECT_EQ(capture.text(), "");
        const std::vector<std::string> lines = log();
        EXPECT_EQ(lines.back(), c.text);
        // Nothing may wait after a case. Calls with a flag pass true, and the kinds without one
        // are written at once.
        EXPECT_EQ(keys.pendingCount(), 0u);
    }
    // The fourth field is the time of each entry.
    calendar.advance(61);
    // The entry's time moves on to 94694400 + 61 = 94694461, while the log id in the third field
    // stays that of the log's creation.
    keys.createLogEntryParseError();
    EXPECT_EQ(log().back(), "key42,7,94694400,94694461,23,1,R");
}

// Before a log is open an entry is dropped with a message, not kept for later, whether its flag is
// true or false.
TEST_F(KeyManagerTest, EntriesAreRefusedWhileTheLogIsNotReady) {
    const int seven[] = {7};
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {[&] { keys.createLogEntryStart(23, 2, 1, true); }, "createLogEntry___"},
        {[&] { keys.createLogEntryCoords(1, true, 0, 0, 0); }, "createLogEntry___"},
        {[&] { keys.createLogEntryParseCode(1, "x", 1, seven); }, "createLogEntryParseCode"},
        {[&] { keys.addFileToLog("x", "parse"); }, "addFileToLog"},
        {[&] { keys.createLogEntryParseError(); }, "createLogEntryParseError"},
        {[&] { keys.createLogEntrySurveyCall(1); }, "createLogEntrySurveyCall"},
        {[&] { keys.createLogEntrySurveyResult(1, 1, {}); }, "createLogEntrySurveyCall"},
        {[&] { keys.createLogEntryExit(); }, "createLogEntryExit"},
        {[&] { keys.createLogEntryEvent(1, false, 1); }, "createLogEntryEvent"},
        {[&] { keys.createLogEntryMission(1, seven, 0, nullptr, 0, nullptr, false); },
         "createLogEntryMission"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        zeltest::StdoutCapture capture;
        c.call();
        // The message is compared whole, so the method name it prints is fixed by this table as
        // well.
        EXPECT_EQ(capture.text(),
                  std::string("KeyManager::") + c.message + ": Log file not initialized.\n");
        EXPECT_EQ(keys.pendingCount(), 0u);
    }
    // The refused start entry asked for world 23 and level 2, so world and level must be set only
    // once the log is known to be ready.
    EXPECT_EQ(keys.getWorld(), 0);
    EXPECT_EQ(keys.getLevel(), 0);
    // The name is relative, so this looks in the working folder: refused entries must not bring a
    // file of that name into being.
    EXPECT_FALSE(std::filesystem::exists("None"));
}

TEST_F(KeyManagerTest, EntriesWaitForAFlushAndKeepTheirOrder) {
    openLog();
    keys.createLogEntryEvent(1, false, 1.0);
    keys.createLogEntryCoords(2, false, 2.0, 0, 0);
    // Even after settling, the log has its header alone, since both entries were made with the
    // flag false.
    EXPECT_EQ(log().size(), 1u);
    EXPECT_EQ(keys.pendingCount(), 2u);
    // An entry that is written at once takes the waiting ones along ahead of it, so the file keeps
    // the order of the calls.
    keys.createLogEntryParseError();
    const std::vector<std::string> lines = log();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], prefix(0, 0) + ",E,1,0,1");
    EXPECT_EQ(lines[2], prefix(0, 0) + ",C,2,2,0,0");
    EXPECT_EQ(lines[3], prefix(0, 0) + ",R");

    // More entries than the buffer's slots: none is lost, none overwritten.
    for (int i = 0; i < 300; ++i) {
        keys.createLogEntryEvent(i, false, 0.5);
    }
    settle();
    // At most kPendingSlots entries may still wait, although nothing in the loop asked for a
    // flush: a filling buffer has to be written out by itself.
    EXPECT_LT(keys.pendingCount(), KeyManager::kPendingSlots + 1);
    keys.writeLogEntries();
    const std::vector<std::string> all = log();
    // Four lines from the first half and 300 from the loop, which is why the comparison below
    // starts at index 4.
    ASSERT_EQ(all.size(), 304u);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(all[static_cast<std::size_t>(4 + i)],
                  prefix(0, 0) + ",E," + std::to_string(i) + ",0,0.5");
    }
}

TEST_F(KeyManagerTest, EntriesStayPendingWhileTheLogCannotBeOpened) {
    openLog();
    // The other name lies beside the folder, so the rename stays within one file system. While the
    // folder is away, the log's path does not exist.
    const std::filesystem::path away = dir.path().string() + "-away";
    std::filesystem::rename(dir.path(), away);
    {
        zeltest::StdoutCapture capture;
        for (int i = 0; i < 200; ++i) {
            keys.createLogEntryEvent(i, false, 0);
        }
        keys.writeLogEntries();
        settle();
        const std::string text = capture.text();
        const std::string report = "KeyManager::writeLogEntries: cannot write " + logPath() +
                                   ": No such file or directory\n";
        // This guards the subtraction below, which would wrap round to a huge position if the
        // output were shorter than the report.
        ASSERT_GE(text.size(), report.size());
        // Only the end of the output is compared, because a filling buffer may have been tried,
        // and reported, before the explicit write.
        EXPECT_EQ(text.substr(text.size() - report.size()), report);
    }
    // A failed write must leave the entries queued in full and in order, so that the next write
    // can deliver them.
    EXPECT_EQ(keys.pendingCount(), 200u);
    std::filesystem::rename(away, dir.path());
    keys.writeLogEntries();
    settle();
    EXPECT_EQ(keys.pendingCount(), 0u);
    const std::vector<std::string> lines = log();
    // The header and the 200 entries, with none doubled by the tries that failed.
    ASSERT_EQ(lines.size(), 201u);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(lines[static_cast<std::size_t>(1 + i)],
                  prefix(0, 0) + ",E," + std::to_string(i) + ",0,0");
    }
}

// The run's last write point writes what waits; what still cannot be written is named after the
// notice a student sees, the log with its count of lines. Once the folder is back, all of it
// arrives.
TEST_F(KeyManagerTest, TheLastWritePointNamesWhatCannotBeWritten) {
    openLog();
    keys.createLogEntryEvent(1, false, 0);
    keys.createLogEntryEvent(2, false, 0);
    const std::filesystem::path away = dir.path().string() + "-away";
    std::filesystem::rename(dir.path(), away);
    const std::string pass = dir.file("passcodes/passTest.txt");
    {
        zeltest::StdoutCapture capture;
        EXPECT_TRUE(keys.genPassCode(pass, "done", "")) << "taken, to wait";
        // There is no settle before the output is compared: writeAllRecords must itself have
        // waited for the outcome of the tries, or it could not name what is not saved.
        EXPECT_FALSE(keys.writeAllRecords());
        EXPECT_EQ(capture.text(),
                  "KeyManager::genPassCode(3): cannot write " + pass +
                      ": No such file or directory\n"
                      "KeyManager::writeLogEntries: cannot write " +
                      logPath() +
                      ": No such file or directory\n"
                      "Your records could not be saved: No such file or directory. Tell your "
                      "course staff.\n"
                      "  Not saved: " +
                      pass + "\n  Not saved: " + logPath() + " (2 lines)\n");
    }
    EXPECT_EQ(keys.pendingCount(), 2u);
    std::filesystem::rename(away, dir.path());
    // The pass code's folder did not exist before either, and writing a code does not create it,
    // so it is made here for the retry to succeed.
    std::filesystem::create_directory(dir.path() / "passcodes");
    zeltest::StdoutCapture quiet;
    EXPECT_TRUE(keys.writeAllRecords());
    EXPECT_EQ(keys.pendingCount(), 0u);
    EXPECT_EQ(log().size(), 3u);
    EXPECT_EQ(plainLines(pass).size(), 1u);
}

TEST_F(KeyManagerTest, ParseFileFollowsItsEntryLineByLine) {
    openLog();
    // One text covers the line rules: CR LF ends a line, a tab becomes a space, each of the two
    // bytes of the accented letter becomes a question mark, an empty line counts, and so does a
    // last line without a line feed. That makes four, the number seen in both the entry and the
    // PARSE tags.
    const std::string parse = "alpha: 1\r\nx\tstick\xC3\xA9\n\ngamma";
    int mask = -1;
    EXPECT_EQ(keys.checkFileToLog(parse, mask), 4);
    keys.createLogEntryParseCode(77, parse, 0, nullptr);
    const std::vector<std::string> expected = {"key42,94694400,ada@example.org",
                                               prefix(0, 0) + ",P,77,4,0",
                                               "PARSE_1/4:alpha: 1",
                                               "PARSE_2/4:x stick??",
                                               "PARSE_3/4:",
                                               "PARSE_4/4:gamma"};
    EXPECT_EQ(log(), expected);
    EXPECT_EQ(keys.pendingCount(), 0u);
}

// While the log cannot be written the entry and its lines wait together, after the entries
// made before them; once it can, they are written in that order, the lines right after their
// entry.
TEST_F(KeyManagerTest, ParseFileLinesWaitWithTheirEntry) {
    openLog();
    const std::filesystem::path away = dir.path().string() + "-away";
    std::filesystem::rename(dir.path(), away);
    {
        zeltest::StdoutCapture quiet;
        keys.createLogEntryEvent(1, false, 0.5);
        keys.createLogEntryParseCode(78, "one\ntwo\n", 0, nullptr);
        keys.addFileToLog("three\n", "parse");
    }
    // One event, one parse code entry with its two lines, and one line from addFileToLog make
    // five: copied lines are queued one by one like entries.
    EXPECT_EQ(keys.pendingCount(), 5u);
    std::filesystem::rename(away, dir.path());
    // The exit entry is written at once and takes the five waiting records along ahead of it.
    keys.createLogEntryExit();
    const std::vector<std::string> expected = {"key42,94694400,ada@example.org",
                                               prefix(0, 0) + ",E,1,0,0.5",
                                               prefix(0, 0) + ",P,78,2,0",
                                               "PARSE_1/2:one",
                                               "PARSE_2/2:two",
                                               "parse:three",
                                               prefix(0, 0) + ",X,0"};
    EXPECT_EQ(log(), expected);
}

// The mask has a bit for each of four sticks, and a name counts the same with its two letters
// swapped. The three left names set two bits, 1 + 2 = 3, the three right ones 4 + 8 = 12, and one
// name for each of the four gives 15. A name has to have something before it on its line to count.
TEST_F(KeyManagerTest, CheckFileCountsLinesAndFindsStickNames) {
    struct Case {
        const char* name;
        std::string content;
        int lines;
        int mask;
    };
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"a name opening the line does not count", "stickHL = 1\n", 1, 0},
        {"each pair once", "a stickHL\nb stickLH\nc=stickLV\n", 3, 3},
        {"right sticks, last line without a line feed", "a stickHR\nb stickRH\nc stickVR", 3, 12},
        {"all four in one line", " stickLH stickVL stickRH stickRV\n\n", 2, 15},
        {"a name opening a line after CR LF does not count", "a\r\nstickHL\r\n", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -1 shows that the call sets the mask itself, also for empty content, where
        // 0 is expected.
        int mask = -1;
        EXPECT_EQ(keys.checkFileToLog(c.content, mask), c.lines);
        EXPECT_EQ(mask, c.mask);
    }
}

TEST_F(KeyManagerTest, FileCopiedIntoTheLogAfterItsTag) {
    openLog();
    // The tag goes before each line without the numbering that PARSE lines have, and the lines are
    // written without a separate flush.
    keys.addFileToLog("one\r\ntwo", "NOTES");
    const std::vector<std::string> lines = log();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "NOTES:one");
    EXPECT_EQ(lines[2], "NOTES:two");
}

TEST_F(KeyManagerTest, DeprecatedEntryOnlyEchoes) {
    openLog();
    zeltest::StdoutCapture capture;
    keys.createLogEntry("Event,WorldComplete,maxLoading,1");
    EXPECT_EQ(capture.text(), "*** KeyManager::createLogEntry: Depricated. Ignoring.\n"
                              "*** Event,WorldComplete,maxLoading,1\n");
    // The text is echoed on the console, but the log still has its header alone.
    EXPECT_EQ(log().size(), 1u);
}

// The expected tags come from the difference of two calendar times, so the cases around 29
// February and the year's end check that leap days are counted. No fixture is needed, as
// logTimeTag is static and each case sets its own calendar.
TEST(KeyManagerTimeTag, CountsSecondsSince2010WithRealLeapDays) {
    const std::int64_t start = platform::calendarSeconds(2010, 1, 1, 0, 0, 0);
    struct Case {
        int year, month, day, hour, minute, second;
    };
    for (const Case c :
         {Case{2010, 1, 1, 0, 0, 0}, Case{2013, 1, 1, 0, 0, 0}, Case{2012, 2, 29, 13, 14, 15},
          Case{2012, 12, 31, 23, 59, 59}, Case{2017, 9, 30, 9, 5, 7}, Case{2024, 3, 1, 0, 0, 1}}) {
        zeltest::ScopedCalendar calendar(c.year, c.month, c.day, c.hour, c.minute, c.second);
        SCOPED_TRACE(c.year);
        EXPECT_EQ(KeyManager::logTimeTag(),
                  platform::calendarSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second) -
                      start);
    }
    zeltest::ScopedCalendar calendar(2013, 1, 1);
    // The years 2010, 2011 and 2012 have 365 + 365 + 366 = 1096 days, and 1096 * 86400 = 94694400.
    EXPECT_EQ(KeyManager::logTimeTag(), kTag2013);
    // Far ahead the tag wraps round 32 bits instead of overflowing.
    calendar.set(2090, 1, 1);
    // Eighty years with 20 leap days are 29220 days, or 2524608000 seconds, more than a signed
    // 32-bit number holds. Less 2^32 the tag is -1770359296. The sum is done in 64 bits so that
    // the test itself does not overflow.
    const std::int64_t seconds = platform::calendarSeconds(2090, 1, 1, 0, 0, 0) - start;
    EXPECT_EQ(KeyManager::logTimeTag(),
              static_cast<std::int32_t>(seconds - (std::int64_t{1} << 32)));
}

TEST_F(KeyManagerTest, CodedLinesReadBackAndDamageReadsEmpty) {
    std::ostringstream out;
    keys.writeCodedLine("nComplete:2", out);
    // The tab must come back as a space, as it does in copied file lines.
    keys.writeCodedLine("tab\there", out);
    const std::string first = out.str();
    // This line's own line feed is cut off below and replaced by CR LF, to show that a carriage
    // return before the line feed does no harm.
    const std::string second = storedLine("LastSurvey:5");
    std::istringstream in(first + second.substr(0, second.size() - 1) + "\r\n" + "\n" +
                          "12345678\n" + std::string(2000, 'A') + "\n" + storedLine("after") +
                          storedLine("no line feed").substr(0, 9));
    std::vector<std::string> texts;
    // A leftover value, so that the checks for an empty text show it was cleared and not merely
    // left untouched.
    std::string text = "previous";
    zeltest::StdoutCapture quiet;
    // Damage gives an empty text but does not stop the reading; the loop ends at the line cut
    // short, which is not returned as a text.
    while (keys.readCodedLine(in, text)) {
        texts.push_back(text);
    }
    EXPECT_EQ(text, "");
    const std::vector<std::string> expected = {
        "nComplete:2", "tab here", "LastSurvey:5", "", "", "", "after"};
    EXPECT_EQ(texts, expected);

    // The same lines told apart: damage, a last line cut short and the end.
    using Read = KeyManager::StoredLine;
    // Reading to the end left the stream in a failed state, in which seekg would do nothing, so
    // clear has to come first.
    in.clear();
    in.seekg(0);
    std::vector<Read> reads;
    // The check comes after the push so that the End result is recorded too.
    do {
        reads.push_back(keys.readStoredLine(in, text));
    } while (reads.back() != Read::End);
    // An empty line, undecipherable text and an over-long line all count as damaged, and a good
    // line after them still reads. A last piece without its line feed is told apart from both
    // damage and the end.
    const std::vector<Read> found = {Read::Deciphered, Read::Deciphered, Read::Deciphered,
                                     Read::Damaged,    Read::Damaged,    Read::Damaged,
                                     Read::Deciphered, Read::CutShort,   Read::End};
    EXPECT_EQ(reads, found);
    EXPECT_EQ(text, "");
}

TEST_F(KeyManagerTest, EntryAfterALineCutShortStartsOnItsOwnLine) {
    // A run that stopped in the middle of a line (a crash, a full disk) left it without its
    // line feed; whatever appends next ends that line first.
    openLog();
    // Thirteen characters of an enciphered line without its line feed, as a stopped write leaves
    // them.
    const std::string cut = storedLine("key42,7,1,2,0,0,E,1,0,1").substr(0, 13);
    std::ofstream(logPath(), std::ios::binary | std::ios::app) << cut;
    keys.createLogEntryParseError();
    // The entry must be in the file before the next piece is appended from outside, or the pieces
    // and the records would mix in another order.
    settle();
    std::ofstream(logPath(), std::ios::binary | std::ios::app) << cut;
    keys.addFileToLog("one\n", "NOTES");
    settle();
    std::ofstream(logPath(), std::ios::binary | std::ios::app) << cut;
    keys.createLogEntryParseCode(5, "one\n", 0, nullptr);
    zeltest::StdoutCapture quiet;
    // The three ways to append, an entry, a copied file and a parse code with its lines, each meet
    // a cut line. The piece stays a damaged line of its own; joined to it, the new record would
    // not decipher either.
    const std::vector<std::string> expected = {"key42,94694400,ada@example.org",
                                               "<damaged>",
                                               prefix(0, 0) + ",R",
                                               "<damaged>",
                                               "NOTES:one",
                                               "<damaged>",
                                               prefix(0, 0) + ",P,5,1,0",
                                               "PARSE_1/1:one"};
    EXPECT_EQ(log(), expected);
    // A log that ends in its line feed gets no empty line.
    const std::string content = zeltest::readFile(logPath());
    // The missing line feed is added only where the file does not already end in one; an extra one
    // would show up as an empty line.
    EXPECT_EQ(content.find("\n\n"), std::string::npos);
}

TEST_F(KeyManagerTest, PassCodeStatesWhenWhoAndWhat) {
    calendar.set(2017, 1, 1, 9, 5, 7); // a Sunday
    // No log is opened in this test: a pass code needs the profile and a path, not a ready log.
    zeltest::TempDir other;
    const std::string path = other.file("pass.txt");
    ASSERT_TRUE(keys.genPassCode(path, "first", ""));
    // The second code replaces the first, so the file ends up with one line instead of two.
    ASSERT_TRUE(keys.genPassCode(path, "Event,Success,Score,3.5", ""));
    settle();
    // The fields are day of the year, year, month, day, weekday, hour, minute, second and name.
    // Day of the year, month and weekday count from 0, with Sunday as 0, so 1 January 2017 reads
    // 0,2017,0,1,0.
    EXPECT_EQ(plainLines(path),
              std::vector<std::string>{"0,2017,0,1,0,9,5,7,Ada,Event,Success,Score,3.5"});

    calendar.set(2016, 12, 31, 23, 59, 58); // a Saturday, the 366th day
    ASSERT_TRUE(keys.genPassCode(path, "PassCode,Spiro", "a: 1\r\nb:\t2\nc: 3"));
    settle();
    // The 366th day is written as 365, December as 11 and Saturday as 6. The included text follows
    // line by line, with its carriage return dropped and its tab turned into a space.
    const std::vector<std::string> expected = {"365,2016,11,31,6,23,59,58,Ada,PassCode,Spiro",
                                               "a: 1", "b: 2", "c: 3"};
    EXPECT_EQ(plainLines(path), expected);

    // Nothing included: the code line alone, without a word.
    zeltest::StdoutCapture capture;
    ASSERT_TRUE(keys.genPassCode(path, "nothing included", ""));
    settle();
    EXPECT_EQ(plainLines(path).size(), 1u);
    EXPECT_EQ(capture.text(), "");
}

// A pass code is taken to be written; one that cannot be is said, and a later code for its file
// answers that it is known not to be written now.
TEST_F(KeyManagerTest, PassCodesAnswerWhetherTheyAreKnownNotToBeWritten) {
    zeltest::TempDir work(true);
    // The default code goes to the relative name passcode.txt, so it lands in the working folder
    // and is read from there.
    ASSERT_TRUE(keys.genPassCodeDefault("PassCode,FreeFall"));
    settle();
    EXPECT_EQ(plainLines("passcode.txt"),
              std::vector<std::string>{"0,2013,0,1,2,0,0,0,Ada,PassCode,FreeFall"});

    const std::string unwritable = dir.file("missing/pass.txt");
    zeltest::StdoutCapture capture;
    EXPECT_TRUE(keys.genPassCode(unwritable, "x", "a: 1\n"));
    settle();
    // False tells of the earlier failure, not of a refusal to try: the code is still attempted,
    // which is why the same report appears twice in the output.
    EXPECT_FALSE(keys.genPassCode(unwritable, "y", "a: 1\n"));
    settle();
    std::filesystem::remove("passcode.txt");
    std::filesystem::create_directory("passcode.txt");
    // The answer is still true, since the last write to this file succeeded; that a folder now has
    // its name is found out when the write is tried.
    EXPECT_TRUE(keys.genPassCodeDefault("x"));
    settle();
    EXPECT_EQ(capture.text(),
              "KeyManager::genPassCode(3): cannot write " + unwritable +
                  ": No such file or directory\n"
                  "KeyManager::genPassCode(3): cannot write " +
                  unwritable +
                  ": No such file or directory\n"
                  "KeyManager::genPassCodeDefault: cannot write passcode.txt: Is a directory\n");
}

TEST_F(KeyManagerTest, CourseTableServesTheLogPassCodesAndCodedLines) {
    MxCrypt2::Table table{};
    std::string setting;
    for (int k = 0; k < MxCrypt2::kAlphabet; ++k) {
        // Since 2 and 95 share no factor, k * 2 + 1 modulo 95 takes each value from 0 to 94 once,
        // as a substitution needs: 0 gives 1, 47 gives 0 and 94 gives 94.
        table[static_cast<std::size_t>(k)] = static_cast<unsigned char>((k * 2 + 1) % 95);
        setting += (k == 0 ? "" : ", ") + std::to_string(table[static_cast<std::size_t>(k)]);
    }
    zeltest::TempDir program;
    // Without a res/cipher.txt the call succeeds and the built-in table stays in use.
    ASSERT_TRUE(keys.readCipherTable(program.path().string() + "/"));
    EXPECT_TRUE(keys.cipher().usesBuiltInTable());
    // The setting has spaces after its commas and ends in CR LF; both are accepted.
    program.write("res/cipher.txt", setting + "\r\n");
    // The table has to be read before the log is opened, because opening writes the header with
    // whichever table is set at that moment.
    ASSERT_TRUE(keys.readCipherTable(program.path().string() + "/"));
    EXPECT_FALSE(keys.cipher().usesBuiltInTable());

    openLog();
    keys.createLogEntryExit();
    const std::string pass = dir.file("pass.txt");
    ASSERT_TRUE(keys.genPassCode(pass, "done", ""));
    settle();
    std::ostringstream out;
    keys.writeCodedLine("nComplete:0", out);
    const std::string coded = dir.write("coded.txt", out.str());

    const std::vector<std::string> expectedLog = {"key42,94694400,ada@example.org",
                                                  prefix(0, 0) + ",X,0"};
    EXPECT_EQ(plainLines(logPath(), &table), expectedLog);
    // Reading with the built-in table must fail to give these lines, or the test would pass even
    // if the setting had no effect.
    EXPECT_NE(plainLines(logPath()), expectedLog);
    EXPECT_EQ(plainLines(pass, &table), std::vector<std::string>{"0,2013,0,1,2,0,0,0,Ada,done"});
    EXPECT_EQ(plainLines(coded, &table), std::vector<std::string>{"nComplete:0"});
    EXPECT_NE(plainLines(coded), std::vector<std::string>{"nComplete:0"});

    // A key manager without the setting cannot read the course's log: it ends the start.
    KeyManager builtIn;
    builtIn.setProfile("key42", "Ada", "ada@example.org", 7, 6);
    zeltest::StdoutCapture quiet;
    EXPECT_FALSE(builtIn.setLogFileName(folder()));
}

// A table is accepted only if it lists each number from 0 to 94 exactly once; anything else is
// refused with the file's path.
TEST_F(KeyManagerTest, MalformedTableSettingsAreRefused) {
    std::string good;
    for (int k = 0; k < MxCrypt2::kAlphabet; ++k) {
        // The valid base runs from 94 down to 0, so it starts with the two characters "94", which
        // the cases below cut off with substr(2) to put another first number there.
        good += (k == 0 ? "" : ",") + std::to_string(94 - k);
    }
    zeltest::TempDir program;
    const std::string path = program.path().string() + "/res/cipher.txt";
    // In order: nothing at all, one number too few, one too many, 95 out of range, 93 given twice
    // with 94 missing, and a first item that is no number.
    for (const std::string& setting : {std::string(), good.substr(0, good.rfind(',')), good + ",0",
                                       "95" + good.substr(2), "93" + good.substr(2), "a," + good}) {
        SCOPED_TRACE(setting);
        program.write("res/cipher.txt", setting + "\n");
        zeltest::StdoutCapture capture;
        EXPECT_FALSE(keys.readCipherTable(program.path().string() + "/"));
        EXPECT_EQ(capture.text(),
                  "KeyManager::readCipherTable: invalid cipher table: " + path + "\n");
    }
}

} // namespace

namespace {

// The game run headless: the research log opens at load complete and keeps what the worlds
// write, also when the run ends early.
struct LoggedRun : zeltest::GameRun {
    LoggedRun() {
        ready = [] {
            // The first test guards the second: current() is null as long as there is no game.
            return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
        };
    }
    std::string logPath() const { return (dataFolder() / "log.txt").string(); }
    // The run inside a child process, with what it printed and how it ended.
    zeltest::ChildRun runInChild(int frames) {
        // The output is collected by the child run itself, so the capture inside the game run is
        // turned off.
        captureOutput = false;
        return zeltest::runInChild([&] { run(frames); });
    }
    // The program folder's res/ as a folder of its own (links to the build's resources), so a
    // test can add the course's cipher table.
    void writeCipherTable(const std::string& content) {
        const std::filesystem::path res = programFolder() / "res";
        const std::filesystem::path shipped = std::filesystem::read_symlink(res);
        // This removes the link, not the folder it points to. Writing the table through the link
        // would put it among the build's own resources, where other tests would find it.
        std::filesystem::remove(res);
        std::filesystem::create_directory(res);
        for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
            std::filesystem::create_symlink(entry.path(), res / entry.path().filename());
        }
        tree.write("zelvane101/res/cipher.txt", content);
    }
};

// Closing the window ends the run as the hub's quit does: the pending entries reach the log, and
// the run's exit entry is the last.
TEST(ResearchLogInTheGame, PendingEntriesAndTheExitEntryReachTheLogWhenTheWindowCloses) {
    LoggedRun run;
    run.onFrame = [](int frame) {
        if (frame == 1) {
            // With the flag false the entry is still waiting when the run ends, so it can reach
            // the log only through the closing write.
            Zelvane::current()->keyManager.createLogEntryEvent(3, false, 2.5);
        }
    };
    ASSERT_EQ(run.run(2), 0);
    EXPECT_NE(run.output.find("Log file not found. Creating a new one.\n"), std::string::npos);
    EXPECT_NE(run.output.find("Making main persistence file.\n"), std::string::npos);
    const std::vector<std::string> lines = plainLines(run.logPath());
    ASSERT_EQ(lines.size(), 3u);
    // Only the ends are compared, 10 characters for ",E,3,0,2.5" and 4 for ",X,0", as the time in
    // front of them is not fixed here.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 10), ",E,3,0,2.5");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 4), ",X,0");
    EXPECT_TRUE(std::filesystem::exists(run.dataFolder() / "persistence" / "main.zvp"));
}

TEST(ResearchLogInTheGame, PendingEntriesReachTheLogBeforeAFatalError) {
    LoggedRun run;
    run.onFrame = [](int frame) {
        if (frame == 1) {
            Zelvane::current()->keyManager.createLogEntryEvent(4, false, 0.5);
            Zelvane::fatalError("test reason");
        }
    };
    // A fatal error ends the whole process, so the run needs a child to keep the test program
    // alive.
    const zeltest::ChildRun child = run.runInChild(3);
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    EXPECT_NE(child.output.find("Zelvane FAILURE!!!\n  test reason\n"), std::string::npos);
    const std::vector<std::string> lines = plainLines(run.logPath());
    // The header and the pending event: a fatal end writes what waits but adds no exit entry.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 10), ",E,4,0,0.5");
}

// A fatal end with records that cannot be written: they are named (and kept for recovery) before
// the failure's lines, and the status is the one for records not saved, not the failure's 1.
TEST(ResearchLogInTheGame, AFatalEndThatLosesRecordsNamesThemWithItsStatus) {
    LoggedRun run;
    // The folder gone is not created, so the code's write has to fail.
    const std::string gone = run.dataFolder().string() + "/gone/passTest.txt";
    run.onFrame = [gone](int frame) {
        if (frame == 1) {
            Zelvane::current()->keyManager.genPassCode(gone, "done", "");
            Zelvane::fatalError("test reason");
        }
    };
    const zeltest::ChildRun child = run.runInChild(3);
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, kRecordsNotSavedStatus);
    // Between them, where the lost records are kept on this computer (in /var/tmp where the
    // user's data folder is on the data folder's drive, as in the test's tree, which says so).
    const std::size_t named = child.output.find("  Not saved: " + gone + "\n");
    EXPECT_NE(named, std::string::npos) << child.output;
    const std::size_t kept =
        child.output.find("The records not saved are kept on this computer in ", named);
    EXPECT_NE(kept, std::string::npos) << child.output;
    EXPECT_NE(
        child.output.find(
            " (restore.txt says where each goes).\nZelvane FAILURE!!!\n  test reason\n", kept),
        std::string::npos)
        << child.output;
}

TEST(ResearchLogInTheGame, LogThatCannotBeCreatedEndsTheStart) {
    LoggedRun run;
    const zeltest::ChildRun child = zeltest::runInChild([&] {
        // Set up inside the child, next to the run it is meant for, so the parent's own file calls
        // are left alone.
        zeltest::RefusedReplace refused(run.logPath());
        run.captureOutput = false;
        run.run(3);
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    // The path is compared in its resolved form because the game prints it that way, whatever
    // links the temporary folder's path goes through.
    EXPECT_NE(child.output.find("KeyManager::setLogFileName: cannot write " +
                                std::filesystem::canonical(run.dataFolder()).string() +
                                "/log.txt: Is a directory\nPress Enter to quit.\n"),
              std::string::npos)
        << child.output;
    EXPECT_FALSE(std::filesystem::exists(run.logPath()));
}

TEST(ResearchLogInTheGame, MalformedCipherTableEndsTheStartBeforeAnyRecord) {
    std::string good;
    for (int k = 0; k < MxCrypt2::kAlphabet; ++k) {
        good += (k == 0 ? "" : ",") + std::to_string(94 - k);
    }
    // The six settings are those refused by readCipherTable on its own; here each must also end
    // the game's start with status 1.
    for (const std::string& setting : {std::string(), good.substr(0, good.rfind(',')), good + ",0",
                                       "95" + good.substr(2), "93" + good.substr(2), "a," + good}) {
        SCOPED_TRACE(setting);
        // A new run for each setting gives it a program folder whose res is still a link, which
        // writeCipherTable relies on.
        LoggedRun run;
        run.writeCipherTable(setting + "\n");
        const zeltest::ChildRun child = run.runInChild(3);
        EXPECT_TRUE(child.exited);
        EXPECT_EQ(child.status, 1);
        EXPECT_NE(child.output.find("KeyManager::readCipherTable: invalid cipher table: " +
                                    std::filesystem::canonical(run.programFolder()).string() +
                                    "/res/cipher.txt\nPress Enter to quit.\n"),
                  std::string::npos)
            << child.output;
        // The table is read before the log is opened, so a bad setting leaves no log behind that
        // was enciphered with the wrong table.
        EXPECT_FALSE(std::filesystem::exists(run.logPath()));
    }
}

} // namespace
