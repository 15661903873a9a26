#include "game/KeyManager.h"

#include "framework/PlainText.h"
#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/DataFolder.h"
#include "game/UserProfile.h"
#include "platform/Calendar.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

void KeyManager::setProfile(const std::string& userKey, const std::string& userName,
                            const std::string& email, int userId, int feedbackCode) {
    userKey_ = userKey;
    userName_ = userName;
    email_ = email;
    userId_ = userId;
    feedbackCode_ = feedbackCode;
}

bool KeyManager::readCipherTable(const std::string& programFolder) {
    return takeCipherTable(cipherFile(programFolder));
}

KeyManager::CipherFile KeyManager::cipherFile(const std::string& programFolder) {
    CipherFile file;
    file.path = programFolder + "res/cipher.txt";
    file.outcome = MxCrypt2::readTableFile(file.path, file.table, file.reason);
    return file;
}

bool KeyManager::cipherOf(const CipherFile& file, MxCrypt2& cipher) {
    switch (file.outcome) {
    case MxCrypt2::TableFile::Missing:
        cipher.useBuiltInTable();
        return true;
    case MxCrypt2::TableFile::Read:
        return cipher.useTable(file.table);
    case MxCrypt2::TableFile::Unreadable:
    case MxCrypt2::TableFile::Invalid:
        break;
    }
    return false;
}

bool KeyManager::takeCipherTable(const CipherFile& file) {
    switch (file.outcome) {
    case MxCrypt2::TableFile::Missing:
    case MxCrypt2::TableFile::Read:
        return cipherOf(file, cipher_);
    case MxCrypt2::TableFile::Unreadable:
        consoleLine("KeyManager::readCipherTable: cipher table " + file.path +
                    " not read: " + file.reason + ".");
        return false;
    case MxCrypt2::TableFile::Invalid:
        break;
    }
    consoleLine("KeyManager::readCipherTable: invalid cipher table: " + file.path);
    return false;
}

std::int32_t KeyManager::logTimeTag() {
    const platform::CalendarTime t = platform::calendar().now();
    const std::int64_t year = t.year;
    const std::int64_t days = (year - 2010) * 365 + (year - 2009) / 4 + t.dayOfYear;
    const std::int64_t tag = ((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(tag));
}

namespace {

// Whether the fields (a stored line split at its commas) are those of an entry rather than the
// header: user key, user id, log id, time tag, world and level, then the entry's kind. A header
// holds the user key, the log id and the e-mail address, which holds no comma.
bool isEntry(const std::vector<std::string>& fields) {
    if (fields.size() < 7) {
        return false;
    }
    return std::all_of(fields.begin() + 1, fields.begin() + 6,
                       [](const std::string& field) { return Tarn::isWholeNumber(field); });
}

// Reads the file's first line (its bytes before the first line feed, or all of them), at most
// a line longer than any stored line may be and one byte more. False when the file cannot be
// read, with the reason: the system's, or what stands in the file's place.
bool readFirstLineAt(int folder, const std::string& name, std::string& line, std::string& reason,
                     const std::function<void()>& answered = {}) {
    line.clear();
    const platform::RegularFile file = platform::openRegularFileAt(folder, name);
    if (answered) {
        answered();
    }
    if (file.fd < 0) {
        reason = file.missing ? std::strerror(ENOENT) : file.reason;
        return false;
    }
    const bool read = platform::readFirstLine(file.fd, KeyManager::kLongestLine + 1, line);
    if (!read) {
        reason = std::strerror(errno);
    }
    ::close(file.fd);
    return read;
}

} // namespace

bool KeyManager::setLogFileName(const std::string& folder) {
    return takeLog(openLog(AT_FDCWD, folder, cipher_, userKey_, email_));
}

KeyManager::LogOpening KeyManager::openLog(int held, const std::string& folder, MxCrypt2 cipher,
                                           const std::string& userKey, const std::string& email,
                                           const std::function<void()>& answered) {
    const auto heard = [&answered] {
        if (answered) {
            answered();
        }
    };
    LogOpening log;
    log.folder = folder;
    const std::string name = held == AT_FDCWD ? folder + "log.txt" : std::string("log.txt");
    struct stat folderStatus {};
    if (held == AT_FDCWD ? ::stat(folder.empty() ? "." : folder.c_str(), &folderStatus) == 0
                         : ::fstat(held, &folderStatus) == 0) {
        log.folderDevice = folderStatus.st_dev;
    }
    heard();
    log.timeTag = logTimeTag();

    struct stat logStatus {};
    const bool missing =
        ::fstatat(held, name.c_str(), &logStatus, 0) != 0 && (errno == ENOENT || errno == ENOTDIR);
    heard();
    if (missing) {
        log.wasMissing = true;
        log.header = userKey + "," + std::to_string(log.timeTag) + "," + email;
        // Written whole or not at all (a half header would end every later start), and only
        // where no log is there: one made meanwhile is read below instead. Made readable as any
        // file the user makes, so staff who collect the logs through a group read them.
        cipher.encode(cleanText(log.header));
        log.line = cipher.getResult();
        switch (platform::makeNewFileAt(held, name, log.line + "\n", 0666, kDataFolderMoves,
                                        log.reason, answered)) {
        case platform::NewFile::Made:
            log.outcome = LogOpening::Outcome::Made;
            return log;
        case platform::NewFile::Failed:
            log.outcome = LogOpening::Outcome::Unwritable;
            return log;
        case platform::NewFile::Exists:
            break;
        }
    }
    // An existing log is only ever read here, never replaced.
    log.outcome = readFirstLineAt(held, name, log.line, log.reason, answered)
                      ? LogOpening::Outcome::Read
                      : LogOpening::Outcome::Unreadable;
    return log;
}

bool KeyManager::takeLog(const LogOpening& log) {
    logPath_ = log.folder + "log.txt";
    pending_.clear();
    logFolderDevice_ = log.folderDevice;
    consoleLine("Seconds of zel: " + std::to_string(log.timeTag));
    if (log.wasMissing) {
        consoleLine("Log file not found. Creating a new one.");
        consoleLine("Log string: " + log.header);
    }
    switch (log.outcome) {
    case LogOpening::Outcome::Made:
        logId_ = log.timeTag;
        records_.appendOnlyTo(logPath_, log.line);
        ready_ = true;
        return true;
    case LogOpening::Outcome::Unwritable:
        consoleLine("KeyManager::setLogFileName: cannot write " + logPath_ + ": " + log.reason);
        return false;
    case LogOpening::Outcome::Unreadable:
        consoleLine("KeyManager::setLogFileName: cannot read " + logPath_ + ": " + log.reason +
                    ".");
        return false;
    case LogOpening::Outcome::Read:
        break;
    }

    // An existing log is only ever read, never replaced. One that cannot be read (no read
    // permission, a drive that stopped answering during the start) is said as such above, with
    // the system's reason: its header may be whole. A first line that is an entry (a log that
    // lost its header) is refused like a malformed one: its entries would give every later entry
    // a wrong log id.
    const std::string& stored = log.line;
    std::string header;
    {
        std::string line = stored;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.size() <= kLongestLine && cipher_.decode(line)) {
            header = cipher_.getResult();
        }
    }
    const std::vector<std::string> fields = Tarn::fieldsOf(header);
    if (fields.size() < 3 || fields[0].empty() || !Tarn::isWholeNumber(fields[1]) ||
        isEntry(fields)) {
        consoleLine("KeyManager::setLogFileName: log file format error.");
        return false;
    }
    const std::string& key = fields[0];
    if (key != userKey_) {
        // Each key is labelled with where it comes from: staff mend this by putting the log's
        // key back in the profile (a profile made anew gets a new key), never the other way.
        const std::string indent(28, ' ');
        consoleLine("KeyManager::setLogFileName: user key mismatch.");
        consoleLine(indent + key + "  (the log's header, " + logPath_ + ")");
        consoleLine(indent + userKey_ + "  (UserKey of the profile, " + profilePath(log.folder) +
                    ")");
        consoleLine("  \"When the game refuses a student's records\" in docs/staff.md says how "
                    "to recover.");
        return false;
    }
    logId_ = Tarn::toInt(fields[1]);
    records_.appendOnlyTo(logPath_, stored);
    consoleLine("Found log file.");
    ready_ = true;
    return true;
}

std::string KeyManager::cleanText(const std::string& text) {
    std::string clean = text;
    for (char& c : clean) {
        const int code = static_cast<unsigned char>(c);
        if (c == '\t') {
            c = ' ';
        } else if (code < 32 || code > 126) {
            c = '?';
        }
    }
    return clean;
}

std::string KeyManager::encode(const std::string& text) {
    cipher_.encode(cleanText(text));
    return cipher_.getResult();
}

void KeyManager::addEntry(const std::string& tail, bool writeNow) {
    // A full buffer is flushed rather than overwritten; when the log stays unwritable the
    // buffer grows, so no entry is lost while the program runs.
    if (pending_.size() >= kPendingSlots) {
        writeLogEntries();
    }
    const std::string text = userKey_ + "," + std::to_string(userId_) + "," +
                             std::to_string(logId_) + "," + std::to_string(logTimeTag()) + "," +
                             std::to_string(world_) + "," + std::to_string(level_) + tail;
    pending_.push_back(encode(text));
    if (writeNow) {
        writeLogEntries();
    }
}

void KeyManager::createLogEntryStart(int world, int level, int variant, bool writeNow) {
    if (!ready_) {
        consoleLine("KeyManager::createLogEntry___: Log file not initialized.");
        return;
    }
    world_ = world;
    level_ = level;
    addEntry(",S," + std::to_string(variant) + ",0", writeNow);
}

void KeyManager::createLogEntryCoords(int code, bool writeNow, double a, double b, double c) {
    if (!ready_) {
        consoleLine("KeyManager::createLogEntry___: Log file not initialized.");
        return;
    }
    addEntry(",C," + std::to_string(code) + "," + Tarn::realText(a) + "," + Tarn::realText(b) +
                 "," + Tarn::realText(c),
             writeNow);
}

void KeyManager::createLogEntryParseCode(int tag, const std::string& text, int valueCount,
                                         const int* values) {
    if (!ready_) {
        consoleLine("KeyManager::createLogEntryParseCode: Log file not initialized.");
        return;
    }
    const std::vector<std::string> lines = Tarn::linesOf(text);
    const std::string ofLines = "/" + std::to_string(lines.size()) + ":";
    const int count = values == nullptr ? 0 : std::max(valueCount, 0);
    std::string tail = ",P," + std::to_string(tag) + "," + std::to_string(lines.size()) + "," +
                       std::to_string(count);
    for (int i = 0; i < count; ++i) {
        tail += "," + std::to_string(values[i]);
    }
    // The entry and the text's lines go to the log as one batch, the lines right after the
    // entry; they wait with it while the log cannot be written.
    addEntry(tail, false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        pending_.push_back(encode("PARSE_" + std::to_string(i + 1) + ofLines + lines[i]));
    }
    writeLogEntries();
}

void KeyManager::createLogEntryParseError() {
    if (!ready_) {
        consoleLine("KeyManager::createLogEntryParseError: Log file not initialized.");
        return;
    }
    addEntry(",R", true);
}

void KeyManager::createLogEntrySurveyCall(int kind) {
    if (!ready_) {
        consoleLine("KeyManager::createLogEntrySurveyCall: Log file not initialized.");
        return;
    }
    addEntry(",L," + std::to_string(kind), true);
}

void KeyManager::createLogEntrySurveyResult(int who, int kind, const std::array<int, 9>& answers) {
    if (!ready_) {
        consoleLine("KeyManager::createLogEntrySurveyCall: Log file not initialized.");
        return;
    }
    std::string tail = ",V," + std::to_string(who) + "," + std::to_string(kind);
    for (const int answer : answers) {
        tail += "," + std::to_string(answer);
    }
    addEntry(tail, true);
}

void KeyManager::createLogEntryExit() {
    if (!ready_) {
        consoleLine("KeyManager::createLogEntryExit: Log file not initialized.");
        return;
    }
    addEntry(",X,0", true);
}

void KeyManager::createLogEntryEvent(int code, bool writeNow, double value) {
    if (!ready_) {
        consoleLine("KeyManager::createLogEntryEvent: Log file not initialized.");
        return;
    }
    addEntry(",E," + std::to_string(code) + ",0," + Tarn::realText(value), writeNow);
}

void KeyManager::createLogEntryMission(int count1, const int* list1, int count2, const int* list2,
                                       int count3, const double* list3, bool writeNow) {
    if (!ready_) {
        consoleLine("KeyManager::createLogEntryMission: Log file not initialized.");
        return;
    }
    auto size = [](int count, const void* list) {
        return list == nullptr ? 0 : std::max(count, 0);
    };
    const int n1 = size(count1, list1);
    const int n2 = size(count2, list2);
    const int n3 = size(count3, list3);
    std::string tail = ",M," + std::to_string(n1);
    for (int i = 0; i < n1; ++i) {
        tail += "," + std::to_string(list1[i]);
    }
    tail += "," + std::to_string(n2);
    for (int i = 0; i < n2; ++i) {
        tail += "," + std::to_string(list2[i]);
    }
    tail += "," + std::to_string(n3);
    for (int i = 0; i < n3; ++i) {
        tail += "," + Tarn::realText(list3[i]);
    }
    addEntry(tail, writeNow);
}

void KeyManager::createLogEntry(const std::string& text) {
    consoleLine("*** KeyManager::createLogEntry: Depricated. Ignoring.");
    consoleLine("*** " + text);
}

void KeyManager::writeLogEntries() {
    if (pending_.empty()) {
        records_.writeWaiting();
        return;
    }
    std::vector<std::string> lines;
    lines.swap(pending_);
    records_.append(logPath_, std::move(lines), "KeyManager::writeLogEntries");
}

std::string KeyManager::unsavedNotice() const {
    const std::string reason = records_.lastReason();
    return "Your records could not be saved: " +
           (reason.empty() ? std::string("their drive did not answer in time") : reason) +
           ". Tell your course staff.";
}

bool KeyManager::writeAllRecords(std::chrono::steady_clock::time_point until,
                                 const std::function<bool()>& giveUp) {
    writeLogEntries();
    if (records_.settle(until, giveUp)) {
        return true;
    }
    consoleLine(unsavedNotice());
    for (const std::string& file : records_.waitingFiles()) {
        consoleLine("  Not saved: " + file);
    }
    return false;
}

int KeyManager::checkFileToLog(const std::string& text, int& mask) {
    mask = 0;
    const std::vector<std::string> lines = Tarn::linesOf(text);
    struct Stick {
        const char* name;
        const char* other;
        int bit;
    };
    static constexpr Stick kSticks[] = {{"stickHL", "stickLH", 1},
                                        {"stickVL", "stickLV", 2},
                                        {"stickHR", "stickRH", 4},
                                        {"stickVR", "stickRV", 8}};
    for (const std::string& line : lines) {
        // A name counts only after the line's first character.
        for (const Stick& stick : kSticks) {
            if (line.find(stick.name, 1) != std::string::npos ||
                line.find(stick.other, 1) != std::string::npos) {
                mask |= stick.bit;
            }
        }
    }
    return static_cast<int>(lines.size());
}

void KeyManager::addFileToLog(const std::string& text, const std::string& tag) {
    if (!ready_) {
        consoleLine("KeyManager::addFileToLog: Log file not initialized.");
        return;
    }
    for (const std::string& line : Tarn::linesOf(text)) {
        pending_.push_back(encode(tag + ":" + line));
    }
    writeLogEntries();
}

void KeyManager::writeCodedLine(const std::string& text, std::ostream& out) {
    out << encode(text) << '\n';
    out.flush();
}

bool KeyManager::readCodedLine(std::istream& in, std::string& text) {
    const StoredLine read = readStoredLine(in, text);
    return read == StoredLine::Deciphered || read == StoredLine::Damaged;
}

KeyManager::StoredLine KeyManager::readStoredLine(std::istream& in, std::string& text) {
    text.clear();
    std::string line;
    if (!std::getline(in, line)) {
        return StoredLine::End;
    }
    // A last line without a line feed is not taken: every line written here ends with one.
    if (in.eof()) {
        return StoredLine::CutShort;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.empty() || line.size() > kLongestLine || !cipher_.decode(line)) {
        return StoredLine::Damaged;
    }
    text = cipher_.getResult();
    return StoredLine::Deciphered;
}

std::string KeyManager::passCodeLine(const std::string& text) {
    const platform::CalendarTime t = platform::calendar().now();
    return std::to_string(t.dayOfYear) + "," + std::to_string(t.year) + "," +
           std::to_string(t.month) + "," + std::to_string(t.dayOfMonth) + "," +
           std::to_string(t.weekday) + "," + std::to_string(t.hour) + "," +
           std::to_string(t.minute) + "," + std::to_string(t.second) + "," + userName_ + "," + text;
}

bool KeyManager::genPassCodeDefault(const std::string& text) {
    return records_.replace(workingFolder_ + "passcode.txt", encode(passCodeLine(text)) + "\n",
                            "KeyManager::genPassCodeDefault");
}

bool KeyManager::genPassCode(const std::string& file, const std::string& text,
                             const std::string& included) {
    std::string content = encode(passCodeLine(text)) + "\n";
    for (const std::string& line : Tarn::linesOf(included)) {
        content += encode(line) + "\n";
    }
    // The file holds one whole code, the latest, or keeps the one before.
    return records_.replace(file, std::move(content), "KeyManager::genPassCode(3)");
}
