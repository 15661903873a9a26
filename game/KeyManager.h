#pragma once

#include "toolkit/MxCrypt2.h"
#include "toolkit/RecordFiles.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The game's record keeper for research. It holds the user profile for the run, keeps the
// research log "log.txt" in the data folder and writes the pass codes; the milestone files read
// and write their lines through it. Every line it writes or reads goes through its own line
// cipher, whose table is the course's setting "res/cipher.txt" when there is one.
//
// The log is one enciphered header line (user key, log id, e-mail) followed by one enciphered
// line per entry. An entry starts with six fields: user key, user id, log id, the log time
// tag, the current world and level numbers; its kind's letter and fields follow. Entries are
// enciphered as they are made and kept pending until a flush appends them, all of them in one
// write; a line left cut short by an older write is ended before the next one, so each entry has
// a line of its own.
//
// Every record of the run goes through its RecordFiles: the log's lines, the pass codes, the
// milestone files (MileStone) and the worlds' data dumps. They are written on the records' own
// thread; what cannot be written waits there and is written at the next write of any of them, or
// at the exit (writeAllRecords).
// Messages go to standard output, one flushed line each. Main thread only.
class KeyManager {
public:
    // Pending entries at which a new entry first flushes the buffer.
    static constexpr std::size_t kPendingSlots = 128;
    // The longest stored line a reader takes; a longer one reads as damaged.
    static constexpr std::size_t kLongestLine = 1023;

    KeyManager() = default;
    KeyManager(const KeyManager&) = delete;
    KeyManager& operator=(const KeyManager&) = delete;

    // The profile handed over at start-up, before the log is opened.
    void setProfile(const std::string& userKey, const std::string& userName,
                    const std::string& email, int userId, int feedbackCode);
    std::string getUserName() const { return userName_; }
    const std::string& getUserKey() const { return userKey_; }
    const std::string& getEmail() const { return email_; }
    int getUserId() const { return userId_; }
    // The worlds show score feedback only when it is 6.
    int getFeedbackCode() const { return feedbackCode_; }

    // Reads the course's cipher table, "res/cipher.txt" in the program folder (a folder ending
    // in a separator). Without the file the built-in table stays, silently. A file that cannot
    // be read or whose first line is not a table is refused with a message: false.
    bool readCipherTable(const std::string& programFolder);
    // readCipherTable in two parts: what the drive holds, read on any thread (cipherFile), and
    // its use on this object's thread (takeCipherTable, which says what readCipherTable says).
    struct CipherFile {
        std::string path;
        MxCrypt2::TableFile outcome = MxCrypt2::TableFile::Missing;
        MxCrypt2::Table table{};
        std::string reason; // Unreadable: why
    };
    static CipherFile cipherFile(const std::string& programFolder);
    bool takeCipherTable(const CipherFile& file);
    // The cipher the file gives, saying nothing: false where takeCipherTable refuses the file.
    static bool cipherOf(const CipherFile& file, MxCrypt2& cipher);
    // The cipher, for tests and tools that read what this object wrote.
    MxCrypt2& cipher() { return cipher_; }

    // Opens the log "log.txt" in the folder (ending in a separator), making it, header first,
    // where there is none (new-only: a log that appears meanwhile is read instead), readable as
    // any file the user makes. False when an existing log cannot be read ("cannot read", with the
    // system's reason: its header may be whole), when its header is malformed (an entry line in
    // its place, a log that lost its header, counts as malformed) or names another user key (the
    // file is left as it was; both keys are shown, each labelled with where it comes from), or
    // when a new log cannot be created; the log is then not ready. The run's entries go only to
    // this log: to a log.txt whose first line is the header read or written here
    // (RecordFiles::appendOnlyTo), never to one made anew under its name.
    bool setLogFileName(const std::string& folder);
    // setLogFileName in two parts: what the start does on the drive (openLog: the log made where
    // there is none, else its first line read), on any thread, through the data folder's
    // descriptor (AT_FDCWD: the folder's path), with the cipher the log is written in and the
    // profile's key and address for a new header; and the judgement on this object's thread
    // (takeLog), which says on the console all that setLogFileName says and answers as it does.
    struct LogOpening {
        std::string folder;                // the data folder, as setLogFileName takes it
        std::optional<dev_t> folderDevice; // see getLogFolderDevice
        std::int32_t timeTag = 0;          // logTimeTag when the log was opened
        bool wasMissing = false; // no log was there: one was made, or another start's read
        std::string header;      // wasMissing: the header made, as plain text
        enum class Outcome { Made, Read, Unwritable, Unreadable } outcome = Outcome::Unreadable;
        std::string line;   // Made: the header as stored; Read: the log's first line as stored
        std::string reason; // Unwritable, Unreadable: the system's reason
    };
    // answered, when given, is called after each step the drive has answered.
    static LogOpening openLog(int held, const std::string& folder, MxCrypt2 cipher,
                              const std::string& userKey, const std::string& email,
                              const std::function<void()>& answered = {});
    bool takeLog(const LogOpening& log);
    bool isReady() const { return ready_; }
    const std::string& getLogPath() const { return logPath_; }
    // The device of the file system the folder was on when the log was opened (setLogFileName),
    // or none: the drive that records which cannot be written wait for, which their copy for
    // recovery keeps off (keepForRecovery).
    std::optional<dev_t> getLogFolderDevice() const { return logFolderDevice_; }
    int getLogId() const { return logId_; }
    int getWorld() const { return world_; }
    int getLevel() const { return level_; }
    // Entries not in the log yet: pending, or waiting in the records after a failed write.
    std::size_t pendingCount() const { return pending_.size() + records_.waitingLines(logPath_); }

    // Seconds since 00:00:00, 1 January 2010 in local time, with leap days, from the calendar.
    static std::int32_t logTimeTag();

    // Entries. Each is refused with a message while the log is not ready. Those without a
    // write-now argument are written at once; the others wait for a flush unless asked.
    void createLogEntryStart(int world, int level, int variant, bool writeNow);
    void createLogEntryCoords(int code, bool writeNow, double a, double b, double c);
    // The P entry, written at once, then the N lines of the parse file's text, each as
    // "PARSE_i/N:" and the line, right after it in the same batch. The text is what the reader
    // parsed (SimpleItf::parsedText, at most SimpleItf::kParseFileLimit bytes), never the file read
    // again: the log holds what flew.
    void createLogEntryParseCode(int tag, const std::string& text, int valueCount,
                                 const int* values);
    void createLogEntryParseError();
    void createLogEntrySurveyCall(int kind);
    void createLogEntrySurveyResult(int who, int kind, const std::array<int, 9>& answers);
    void createLogEntryExit();
    void createLogEntryEvent(int code, bool writeNow, double value);
    void createLogEntryMission(int count1, const int* list1, int count2, const int* list2,
                               int count3, const double* list3, bool writeNow);
    // Kept for older callers: says it ignores the text, and logs nothing.
    void createLogEntry(const std::string& text);

    // Hands the pending entries to the records, to be appended to the log, earlier first, in one
    // write, after whatever records wait. When the log cannot take them the records say so and
    // they wait there for the next write; none is ever dropped.
    void writeLogEntries();

    // The run's records and what of them waits to be written.
    RecordFiles& records() { return records_; }
    const RecordFiles& records() const { return records_; }
    // What a student is shown while a record waits: "Your records could not be saved: " and the
    // system's reason of the latest failure, then ". Tell your course staff.".
    std::string unsavedNotice() const;
    // The last write point of a run (its exit, or a fatal path): writes the pending entries and
    // every record that waits, waiting for their writes until the time or until giveUp answers
    // true (RecordFiles::settle). When some are still not written, the console shows the notice
    // and a line for each of them ("  Not saved: " and the file, with the log's count of lines);
    // answers whether all are written.
    bool writeAllRecords(
        std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max(),
        const std::function<bool()>& giveUp = {});

    // The number of lines of a parse file's text (a last line without a line feed counts) and,
    // in mask, the stick names it mentions after a line's first character: 1 "stickHL"/
    // "stickLH", 2 "stickVL"/"stickLV", 4 "stickHR"/"stickRH", 8 "stickVR"/"stickRV".
    int checkFileToLog(const std::string& text, int& mask);
    // Appends every line of a parse file's text to the log as the tag, a colon and the line,
    // in one batch with the pending entries. Refused with a message while the log is not ready.
    void addFileToLog(const std::string& text, const std::string& tag);

    // Writes the text enciphered as one line and flushes the stream.
    void writeCodedLine(const std::string& text, std::ostream& out);
    // Reads one stored line and deciphers it into text (a trailing carriage return dropped).
    // An empty, damaged or over-long line gives the empty text. False at the end of the input,
    // also for a last line without a line feed.
    bool readCodedLine(std::istream& in, std::string& text);
    // What reading one stored line found, for readers that must tell damage from a text.
    enum class StoredLine {
        Deciphered, // text holds the line's text
        Damaged,    // an empty or over-long line, or one the cipher refuses: text is empty
        CutShort,   // a last line without its line feed (a write that stopped): text is empty
        End,        // nothing left to read: text is empty
    };
    // readCodedLine's read, telling what it found. No line this system writes is empty, so an
    // empty line is damage.
    StoredLine readStoredLine(std::istream& in, std::string& text);

    // The folder of the default pass code "passcode.txt" (ending in a separator): the working
    // folder the game was started in, by its absolute path (GameFolders); empty names the
    // process's working folder.
    void setWorkingFolder(const std::string& folder) { workingFolder_ = folder; }
    // Pass codes: one enciphered line of when (day of the year, year, month, day, weekday,
    // hour, minute, second), who (the user name) and the text, replacing the file whole.
    // genPassCode then adds every line of the included text (the parse file that flew, as
    // SimpleItf::parsedText holds it; nothing for the empty text), each enciphered. Both answer
    // whether the code is accepted to be written (RecordFiles::replace): false where its file's
    // write is known to fail now; it waits in the records either way.
    bool genPassCodeDefault(const std::string& text);
    bool genPassCode(const std::string& file, const std::string& text, const std::string& included);

    // Text as the cipher takes it: a tab becomes a blank and any other byte outside the
    // printable characters (codes 32 to 126) becomes '?'.
    static std::string cleanText(const std::string& text);

private:
    // The composed entry, after the common prefix, kept pending; flushed when asked.
    void addEntry(const std::string& tail, bool writeNow);
    std::string encode(const std::string& text);
    std::string passCodeLine(const std::string& text);

    MxCrypt2 cipher_;
    RecordFiles records_;

    std::string userKey_;
    std::string userName_;
    std::string email_;
    int userId_ = -1;
    int feedbackCode_ = 0;

    std::string workingFolder_;
    std::string logPath_ = "None";
    std::optional<dev_t> logFolderDevice_;
    int logId_ = 0;
    bool ready_ = false;
    // The hub writes no start entry; entries before the first one carry its numbers.
    int world_ = 0;
    int level_ = 0;

    // Entries made and not yet handed to the records.
    std::vector<std::string> pending_;
};
