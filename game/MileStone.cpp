#include "game/MileStone.h"

#include "framework/PersistenceLayer.h"
#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/DataFolder.h"
#include "game/DataFolderPresence.h"
#include "game/GameConstants.h"
#include "game/KeyManager.h"
#include "game/RunEnd.h"
#include "game/StopSignals.h"
#include "platform/Calendar.h"
#include "platform/RegularFile.h"
#include "platform/Thread.h"
#include "toolkit/FieldList.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <sstream>
#include <utility>

namespace {

// Counts read from a file may be anything: they wrap instead of overflowing.
void countOnce(int& count) {
    count = static_cast<int>(static_cast<unsigned>(count) + 1u);
}

int difference(int later, int earlier) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(later) - earlier));
}

// A file's whole read as a read ahead holds it.
MileStone::ReadAhead::Outcome outcomeOf(platform::WholeFile read) {
    switch (read) {
    case platform::WholeFile::Read:
        return MileStone::ReadAhead::Outcome::Read;
    case platform::WholeFile::Missing:
        return MileStone::ReadAhead::Outcome::Missing;
    case platform::WholeFile::Unreadable:
        break;
    }
    return MileStone::ReadAhead::Outcome::Unreadable;
}

// What the run's end found of the data folder and of the held visits' files.
struct HeldFiles {
    DataFolderPresence::Seen seen;
    std::map<std::string, MileStone::ReadAhead> files; // by path, read where the folder is there
};

// How often a wait at the end asks whether to give up.
constexpr std::chrono::milliseconds kGiveUpPoll{10};

MileStone::FatalHandler& fatalHandler() {
    static MileStone::FatalHandler handler;
    return handler;
}

} // namespace

void MileStone::watchDataFolder(DataFolderPresence* presence) {
    presence_ = presence;
}

bool MileStone::dataFolderThere() {
    if (presence_ == nullptr || aheadSaidThere_) {
        return true;
    }
    const DataFolderPresence::Seen seen = presence_->look();
    if (seen.state == DataFolderPresence::State::There ||
        seen.state == DataFolderPresence::State::OtherCopy) {
        return true;
    }
    // Nothing is written against a folder that is not there: the world's file is neither made
    // nor written in this visit, so the student's own file is what the folder holds when it
    // comes back. The visit's play is counted in it then.
    locHeld_ = true;
    consoleLine("MileStone::readLocData: " + presence_->notThere(seen) + " This visit is " +
                "counted in " + locPath_ + " once it can be read.");
    return false;
}

void MileStone::countHeldVisits(const std::string& path) {
    const auto held = heldVisits_.find(path);
    if (held == heldVisits_.end()) {
        return;
    }
    for (int i = 0; i < held->second.plays; ++i) {
        countOnce(locNPlay_);
    }
    locPlayTimeTag_ = held->second.playTimeTag;
    unsaved_ = true;
    heldVisits_.erase(held);
}

void MileStone::countHeldVisitsAtTheEnd(std::chrono::steady_clock::time_point until,
                                        const std::function<bool()>& giveUp) {
    if (endCounted_ || heldVisits_.empty() || keys_ == nullptr) {
        return;
    }
    endCounted_ = true;
    std::vector<std::string> paths;
    for (const auto& [path, held] : heldVisits_) {
        paths.push_back(path);
    }
    // The look and the reads as a world entry makes them, on a thread the end leaves to a drive
    // that does not answer: it holds only what it reads.
    DataFolderPresence::Examiner look =
        presence_ != nullptr ? presence_->examiner() : [](const std::function<void()>&) {
            return DataFolderPresence::Seen{};
        };
    std::future<HeldFiles> answer = platform::callOnItsOwnThread<HeldFiles>([look, paths] {
        HeldFiles found;
        found.seen = look({});
        if (found.seen.state != DataFolderPresence::State::There &&
            found.seen.state != DataFolderPresence::State::OtherCopy) {
            return found;
        }
        for (const std::string& path : paths) {
            ReadAhead& file = found.files[path];
            file.path = path;
            file.outcome = outcomeOf(
                platform::readWholeFile(path, file.content, file.reason, Tarn::kRecordFileLimit));
        }
        return found;
    });
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < until && !(giveUp && giveUp())) {
        answered =
            answer.wait_until(std::min(until, std::chrono::steady_clock::now() + kGiveUpPoll)) ==
            std::future_status::ready;
    }
    const std::string folder = presence_ != nullptr ? presence_->folder() : dataFolder_;
    if (!answered) {
        for (auto& [path, held] : heldVisits_) {
            held.why = "the data folder " + folder + " did not answer before the run's end";
        }
        return;
    }
    HeldFiles found = answer.get();
    if (found.seen.state != DataFolderPresence::State::There &&
        found.seen.state != DataFolderPresence::State::OtherCopy) {
        for (auto& [path, held] : heldVisits_) {
            held.why = presence_->whyNotThere(found.seen);
        }
        return;
    }
    if (presence_ != nullptr) {
        presence_->noted(found.seen);
    }
    // What a fatal error met below (a damaged file) leaves held, ending the run.
    for (auto& [path, held] : heldVisits_) {
        held.why = "the run ended before they could be counted";
    }
    for (const std::string& path : paths) {
        ReadAhead& file = found.files[path];
        if (file.outcome == ReadAhead::Outcome::Unreadable) {
            heldVisits_[path].why = path + " cannot be read (" + file.reason + ")";
            continue;
        }
        const HeldVisits world = heldVisits_[path];
        clearLoc();
        setLocMilestones(world.milestones);
        setLocScores(world.realScores, world.intScores);
        takeReadAhead(std::move(file));
        // Counts the held visits where the file is the user's (made where it is missing).
        readLocData(path);
        // One of another user has been set aside: the held visits begin the file made anew.
        countHeldVisits(path);
        writeLocData();
    }
}

std::vector<HeldPlays> MileStone::heldPlays() const {
    std::vector<HeldPlays> held;
    for (const auto& [path, visits] : heldVisits_) {
        held.push_back({path, visits.plays, visits.playTimeTag, visits.why});
    }
    return held;
}

MileStone::ReadAhead MileStone::readAhead(const std::string& path, const RecordFiles& records,
                                          const std::function<void()>& answered) {
    ReadAhead file;
    file.path = path;
    // What waits for the file is newer than what the drive holds; once nothing waits, nothing
    // more is handed over for it while the entry reads (the world being left stands still).
    if (std::optional<std::string> waiting = records.waitingContent(path)) {
        file.outcome = ReadAhead::Outcome::Read;
        file.content = std::move(*waiting);
        return file;
    }
    file.outcome = outcomeOf(
        platform::readWholeFile(path, file.content, file.reason, Tarn::kRecordFileLimit, answered));
    return file;
}

void MileStone::takeReadAhead(ReadAhead file) {
    readAhead_ = std::move(file);
}

void MileStone::initTools(Tarn::Mouse* mouse, Random* random, KeyManager* keys, float screenWidth,
                          const std::string& programFolder, const std::string& dataFolder) {
    mouse_ = mouse;
    random_ = random;
    keys_ = keys;
    screenWidth_ = screenWidth;
    screenHeight_ = 0.75f * screenWidth;
    programFolder_ = programFolder;
    dataFolder_ = dataFolder;
}

std::string MileStone::worldFilePath(const std::string& fileName) const {
    return dataFolder_ + "persistence/" + fileName;
}

std::string MileStone::mainPath() const {
    return dataFolder_ + "persistence/main.zvp";
}

std::string MileStone::userName() const {
    return keys_ == nullptr ? std::string() : keys_->getUserName();
}

std::int32_t MileStone::timeTag() {
    const platform::CalendarTime t = platform::calendar().now();
    const std::int64_t days = (static_cast<std::int64_t>(t.year) - 2011) * 366 + t.dayOfYear;
    const std::int64_t tag = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(tag));
}

struct MileStone::StoredLines {
    std::string path;
    std::istringstream in;
    int line = 0; // lines read so far
    KeyManager::StoredLine last = KeyManager::StoredLine::End;
};

bool MileStone::openStored(const std::string& path, StoredLines& file, bool& missing,
                           bool worldFile) {
    std::string content;
    std::string reason;
    missing = false;
    file.path = path;
    aheadSaidThere_ = false;
    // What could not be written yet is the record: the file still holds what came before it.
    if (const std::optional<std::string> waiting = keys_->records().waitingContent(path)) {
        file.in.str(*waiting);
        return true;
    }
    // A world's file the entry read ahead, off the frame loop, just after a look found the
    // folder there. It serves every read of the file until the entry ends or the file is written
    // (a world may read its file twice as it sets up): nothing else changes the file meanwhile.
    platform::WholeFile outcome = platform::WholeFile::Missing;
    if (worldFile && !readAhead_.path.empty() && readAhead_.path == path) {
        const ReadAhead& ahead = readAhead_;
        aheadSaidThere_ = true;
        content = ahead.content;
        reason = ahead.reason;
        outcome = ahead.outcome == ReadAhead::Outcome::Read      ? platform::WholeFile::Read
                  : ahead.outcome == ReadAhead::Outcome::Missing ? platform::WholeFile::Missing
                                                                 : platform::WholeFile::Unreadable;
    } else {
        outcome = platform::readWholeFile(path, content, reason, Tarn::kRecordFileLimit);
    }
    switch (outcome) {
    case platform::WholeFile::Missing:
        missing = true;
        return false;
    case platform::WholeFile::Unreadable:
        // A folder that went away (a drive pulled mid-run) is no damage to the file: it is said,
        // and nothing is read or written for it.
        if (worldFile && !dataFolderThere()) {
            return false;
        }
        // Progress that cannot be read now may be read later: the file is never replaced.
        fatalError("Cannot read " + path + ": " + reason, true);
        return false;
    case platform::WholeFile::Read:
        break;
    }
    file.in.str(content);
    return true;
}

KeyManager::StoredLine MileStone::nextLine(StoredLines& file, std::string& text) {
    file.last = keys_->readStoredLine(file.in, text);
    if (file.last != KeyManager::StoredLine::End) {
        ++file.line;
    }
    return file.last;
}

void MileStone::formatError(const StoredLines& file, const std::string& text) {
    const std::string line = std::to_string(file.line);
    std::string where;
    switch (file.last) {
    case KeyManager::StoredLine::Deciphered:
        where = " (" + file.path + ", line " + line + ")";
        break;
    case KeyManager::StoredLine::Damaged:
        where = " (" + file.path + ", line " + line + " does not decipher)";
        break;
    case KeyManager::StoredLine::CutShort:
        where = " (" + file.path + ", line " + line + " is cut short)";
        break;
    case KeyManager::StoredLine::End:
        where = " (" + file.path + " ends before line " + std::to_string(file.line + 1) + ")";
        break;
    }
    fatalError(text + where, true);
}

bool MileStone::readStoredName(StoredLines& file, std::string& name) {
    // A first line that does not decipher is damage, not another user's name: the file is
    // kept, as for any other damaged line.
    if (nextLine(file, name) != KeyManager::StoredLine::Deciphered) {
        formatError(file, "Damaged user name line");
        return false;
    }
    return true;
}

bool MileStone::expect(StoredLines& file, const char* key, std::string& value) {
    std::string text;
    const KeyManager::StoredLine read = nextLine(file, text);
    // Cleared first, so a damaged or empty line fails the check instead of passing as a copy
    // of the line before.
    std::string found;
    value.clear();
    splitKeyValue(text, found, value);
    if (read != KeyManager::StoredLine::Deciphered || found != key) {
        formatError(file, std::string("Expected ") + key + ", got " + found);
        return false;
    }
    return true;
}

// A value that is not a number would read as 0 and be written back so at the next write: damage
// that deciphers (a changed digit of the stored line) must stop the reader as a damaged line
// does, or the records it stands for are lost.
bool MileStone::expectWhole(StoredLines& file, const char* key, int& number) {
    std::string value;
    if (!expect(file, key, value)) {
        return false;
    }
    if (!Tarn::isWholeNumber(value)) {
        formatError(file, std::string(key) + ":" + value + " is not a whole number");
        return false;
    }
    number = Tarn::toInt(value);
    return true;
}

bool MileStone::expectCount(StoredLines& file, const char* key, int& count) {
    if (!expectWhole(file, key, count)) {
        return false;
    }
    if (count < 0) {
        formatError(file, std::string(key) + ":" + std::to_string(count) + " is not a count");
        return false;
    }
    return true;
}

bool MileStone::expectReal(StoredLines& file, const char* key, double& number) {
    std::string value;
    if (!expect(file, key, value)) {
        return false;
    }
    if (!Tarn::isRealNumber(value)) {
        formatError(file, std::string(key) + ":" + value + " is not a number");
        return false;
    }
    number = Tarn::toReal(value);
    return true;
}

bool MileStone::skipLine(StoredLines& file, const char* key) {
    std::string text;
    if (nextLine(file, text) != KeyManager::StoredLine::Deciphered) {
        formatError(file, std::string("Damaged ") + key + " line");
        return false;
    }
    return true;
}

bool MileStone::expectEnd(StoredLines& file, const std::string& countLine) {
    std::string text;
    if (nextLine(file, text) == KeyManager::StoredLine::End) {
        return true;
    }
    formatError(file, "More lines than " + countLine + " counts");
    return false;
}

namespace {

// The user's name as part of a file name: letters, digits, '-', '_' and '.' kept, any other
// character made '_', at most 40 of them.
std::string fileNamePart(const std::string& name) {
    std::string part;
    for (const char c : name.substr(0, 40)) {
        const bool kept =
            std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
        part.push_back(kept ? c : '_');
    }
    return part.empty() ? "_" : part;
}

} // namespace

bool MileStone::keepAside(const std::string& path, const std::string& storedName,
                          const char* method) {
    const platform::CalendarTime t = platform::calendar().now();
    char moment[32];
    std::snprintf(moment, sizeof moment, "%04d%02d%02d-%02d%02d%02d", t.year, t.month + 1,
                  t.dayOfMonth, t.hour, t.minute, t.second);
    const std::string stem = path + "." + fileNamePart(storedName) + "." + moment;
    // A file kept earlier under the same name (the same user set aside twice in one second)
    // is never replaced: the next number is taken.
    std::string kept;
    int error = EEXIST;
    for (int n = 1; n <= 99 && error == EEXIST; ++n) {
        kept = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".kept";
        error = platform::renameNoReplace(path, kept, kDataFolderMoves) ? 0 : errno;
    }
    if (error != 0) {
        fatalError("Cannot set " + path + " of user \"" + storedName + "\" aside as " + kept +
                       ": " + std::strerror(error),
                   true);
        return false;
    }
    consoleLine(std::string("MileStone::") + method + ": " + path + " names another user, \"" +
                storedName + "\"; it is kept as " + kept);
    return true;
}

void MileStone::startUp() {
    startUp({});
}

void MileStone::startUp(ReadAhead mainFile) {
    if (keys_ == nullptr) {
        consoleLine("MileStone::startUp: initTools has not been called.");
        return;
    }
    StoredLines file;
    bool missing = false;
    // The main file as the start read it, off the frame loop, where nothing waits for it (what
    // waits is newer); else as the drive holds it now.
    const bool readAtStart =
        mainFile.path == mainPath() && !keys_->records().waitingContent(mainPath());
    bool opened = false;
    if (!readAtStart) {
        opened = openStored(mainPath(), file, missing, false);
    } else if (mainFile.outcome == ReadAhead::Outcome::Read) {
        file.path = mainFile.path;
        file.in.str(mainFile.content);
        opened = true;
    } else if (mainFile.outcome == ReadAhead::Outcome::Missing) {
        missing = true;
    } else {
        // Progress that cannot be read now may be read later: the file is never replaced.
        fatalError("Cannot read " + mainFile.path + ": " + mainFile.reason, true);
    }
    if (!opened) {
        if (missing) {
            consoleLine("Making main persistence file.");
            keys_->records().makeNew(mainPath(), mainContent(), "MileStone::writeMainPST");
        }
        return;
    }
    consoleLine("MileStone::startUp::User Name: " + userName());
    std::string stored;
    if (!readStoredName(file, stored)) {
        return;
    }
    if (stored != userName()) {
        if (!keepAside(file.path, stored, "startUp")) {
            return;
        }
        consoleLine("MileStone::startUp: user name mismatch, creating new persistence file.");
        writeMainPST();
        return;
    }
    int lastSurvey = 0;
    int count = 0;
    if (!expectWhole(file, "LastSurvey", lastSurvey) || !expectCount(file, "nComplete", count)) {
        return;
    }
    // The records are kept only once the whole file has read: a file refused halfway leaves
    // nothing of it in memory that a later write could put in its place.
    std::vector<std::pair<int, int>> records;
    for (int i = 0; i < count; ++i) {
        std::string text;
        const KeyManager::StoredLine read = nextLine(file, text);
        std::string key;
        std::string world;
        std::string level;
        splitColon3(text, key, world, level);
        if (read != KeyManager::StoredLine::Deciphered || key != "evComplete") {
            formatError(file, "Expected evComplete, got " + key);
            return;
        }
        if (!Tarn::isWholeNumber(world) || !Tarn::isWholeNumber(level)) {
            formatError(file, text + " is not a world and a level number");
            return;
        }
        const std::pair<int, int> record(Tarn::toInt(world), Tarn::toInt(level));
        if (std::find(records.begin(), records.end(), record) == records.end()) {
            records.push_back(record);
        }
    }
    if (!expectEnd(file, "nComplete:" + std::to_string(count))) {
        return;
    }
    lastSurvey_ = lastSurvey;
    completed_ = std::move(records);
}

bool MileStone::writeMainPST() {
    if (keys_ == nullptr) {
        consoleLine("MileStone::writeMainPST: initTools has not been called.");
        return false;
    }
    return keys_->records().replace(mainPath(), mainContent(), "MileStone::writeMainPST");
}

std::string MileStone::mainContent() {
    std::ostringstream out;
    keys_->writeCodedLine(userName(), out);
    keys_->writeCodedLine("LastSurvey:" + std::to_string(lastSurvey_), out);
    keys_->writeCodedLine("nComplete:" + std::to_string(completed_.size()), out);
    for (const auto& [world, level] : completed_) {
        keys_->writeCodedLine("evComplete:" + std::to_string(world) + ":" + std::to_string(level),
                              out);
    }
    return out.str();
}

void MileStone::addEvComplete(int world, int level) {
    const std::pair<int, int> record(world, level);
    if (std::find(completed_.begin(), completed_.end(), record) != completed_.end()) {
        return;
    }
    completed_.push_back(record);
    writeMainPST();
}

int MileStone::getCompletionIdx(int index) const {
    if (index < 0 || index >= getCompletionCount()) {
        consoleLine("MileStone::getCompletionIdx: index out of range.");
        return 0;
    }
    return completed_[static_cast<std::size_t>(index)].first;
}

int MileStone::getCompletionLevel(int index) const {
    if (index < 0 || index >= getCompletionCount()) {
        consoleLine("MileStone::getCompletionLevel: index out of range.");
        return 0;
    }
    return completed_[static_cast<std::size_t>(index)].second;
}

void MileStone::clearLoc() {
    milestones_.clear();
    realScores_.clear();
    intScores_.clear();
    locNPlay_ = 0;
    locParseTimeTag_ = 0;
    locPrevParseTimeTag_ = 0;
    locLastSurvey_ = 0;
    unsaved_ = false;
    locHeld_ = false;
    // The survey ends without an entry or credit; the minder and the mouse button's state stay.
    SurveyState cleared;
    cleared.buttonWasDown = survey_.buttonWasDown;
    cleared.buttonDown = survey_.buttonDown;
    survey_ = std::move(cleared);
}

void MileStone::setLocMilestones(const std::vector<std::string>& names) {
    milestones_.clear();
    for (const std::string& name : names) {
        Milestone milestone;
        milestone.name = name;
        milestones_.push_back(milestone);
    }
}

void MileStone::setLocScores(const std::vector<double>& realScores,
                             const std::vector<int>& intScores) {
    realScores_ = realScores;
    intScores_ = intScores;
}

void MileStone::readLocData(const std::string& path) {
    locPath_ = path;
    locRead_ = path;
    consoleLine("fName = " + path);
    for (Milestone& milestone : milestones_) {
        milestone.achieved = 0;
        milestone.surveys = 0;
        milestone.surveyTime = 0;
        milestone.visitAchievements = 0;
    }
    locLastSurvey_ = 0;
    locHeld_ = false;
    if (keys_ == nullptr) {
        consoleLine("MileStone::readLocData: initTools has not been called.");
        return;
    }

    StoredLines file;
    bool missing = false;
    if (!openStored(path, file, missing, true)) {
        // Made only where the folder is there and the file really is missing, and made new-only:
        // never in the place of a file that comes back meanwhile.
        if (missing && dataFolderThere()) {
            locPlayTimeTag_ = timeTag();
            secondsSincePrevious_ = 0;
            unsaved_ = true;
            // Said before the file is handed to the records: a failure to write it follows.
            consoleLine("Creating new local persistence data file: " + path);
            countHeldVisits(path);
            writeLoc(true);
        }
        return;
    }
    std::string stored;
    if (!readStoredName(file, stored)) {
        return;
    }
    if (stored != userName()) {
        // Set aside now rather than at the write that replaces it: nothing of it is read.
        if (!keepAside(path, stored, "readLocData")) {
            return;
        }
        consoleLine("MileStone::readLocData: user name mismatch, creating new persistence file.");
        // Another user's clock says nothing about this one's entries: this entry starts afresh.
        locPlayTimeTag_ = timeTag();
        secondsSincePrevious_ = 0;
        writeLocData();
        return;
    }

    // What the file holds is kept only once the whole file has read, as startUp keeps the main
    // file's: a file refused halfway leaves nothing of it in memory.
    int nPlay = 0;
    int playTimeTag = 0;
    int parseTimeTag = 0;
    int prevParseTimeTag = 0;
    int lastSurvey = 0;
    int* const header[] = {&nPlay, &playTimeTag, &parseTimeTag, &prevParseTimeTag, &lastSurvey};
    const char* const headerKeys[] = {"locNPlay", "locPlayTimeTag", "locParseTimeTag",
                                      "locPrevParseTimeTag", "locLastSurvey"};
    for (std::size_t i = 0; i < std::size(header); ++i) {
        if (!expectWhole(file, headerKeys[i], *header[i])) {
            return;
        }
    }
    int storedMilestones = 0;
    if (!expectCount(file, "nLocMS", storedMilestones)) {
        return;
    }
    // Blocks beyond the world's milestones are read and checked, then dropped; a smaller
    // count leaves the later milestones out of range for this user.
    std::vector<Milestone> milestones = milestones_;
    for (int i = 0; i < storedMilestones; ++i) {
        if (!skipLine(file, "locDescr")) {
            return;
        }
        int counts[3] = {0, 0, 0};
        const char* const blockKeys[] = {"locNAchieved", "locNSvy", "locSvyTime"};
        for (int k = 0; k < 3; ++k) {
            if (!expectWhole(file, blockKeys[k], counts[k])) {
                return;
            }
        }
        if (static_cast<std::size_t>(i) < milestones.size()) {
            Milestone& milestone = milestones[static_cast<std::size_t>(i)];
            milestone.achieved = counts[0];
            milestone.surveys = counts[1];
            milestone.surveyTime = counts[2];
        }
    }
    if (static_cast<std::size_t>(storedMilestones) < milestones.size()) {
        milestones.resize(static_cast<std::size_t>(storedMilestones));
    }

    // The score section is optional: without it the world's initial scores stay. Only the
    // file's end leaves it out; a damaged or cut-short line there fails the key check.
    std::vector<double> realScores = realScores_;
    std::vector<int> intScores = intScores_;
    if (file.in.peek() != std::istringstream::traits_type::eof() &&
        !readLocScores(file, realScores, intScores)) {
        return;
    }
    locNPlay_ = nPlay;
    locPlayTimeTag_ = playTimeTag;
    locParseTimeTag_ = parseTimeTag;
    locPrevParseTimeTag_ = prevParseTimeTag;
    locLastSurvey_ = lastSurvey;
    milestones_ = std::move(milestones);
    realScores_ = std::move(realScores);
    intScores_ = std::move(intScores);
    countHeldVisits(path);
}

bool MileStone::readLocScores(StoredLines& file, std::vector<double>& realScores,
                              std::vector<int>& intScores) {
    int storedReals = 0;
    if (!expectCount(file, "nLocDScore", storedReals)) {
        return false;
    }
    for (int i = 0; i < storedReals; ++i) {
        double score = 0.0;
        if (!expectReal(file, "val", score)) {
            return false;
        }
        if (static_cast<std::size_t>(i) < realScores.size()) {
            realScores[static_cast<std::size_t>(i)] = score;
        }
    }
    if (static_cast<std::size_t>(storedReals) < realScores.size()) {
        realScores.resize(static_cast<std::size_t>(storedReals));
    }
    int storedInts = 0;
    if (!expectCount(file, "nLocIScore", storedInts)) {
        return false;
    }
    for (int i = 0; i < storedInts; ++i) {
        int score = 0;
        if (!expectWhole(file, "val", score)) {
            return false;
        }
        if (static_cast<std::size_t>(i) < intScores.size()) {
            intScores[static_cast<std::size_t>(i)] = score;
        }
    }
    if (static_cast<std::size_t>(storedInts) < intScores.size()) {
        intScores.resize(static_cast<std::size_t>(storedInts));
    }
    return expectEnd(file, "nLocIScore:" + std::to_string(storedInts));
}

void MileStone::writeLocData() {
    writeLoc(false);
}

void MileStone::writeLoc(bool makeNew) {
    if (!unsaved_ || locHeld_) {
        return;
    }
    if (keys_ == nullptr) {
        consoleLine("MileStone::writeLocData: initTools has not been called.");
        return;
    }
    // What was read ahead of the file is older than this.
    if (readAhead_.path == locPath_) {
        readAhead_ = {};
    }
    std::ostringstream out;
    keys_->writeCodedLine(userName(), out);
    keys_->writeCodedLine("locNPlay:" + std::to_string(locNPlay_), out);
    keys_->writeCodedLine("locPlayTimeTag: " + std::to_string(locPlayTimeTag_), out);
    keys_->writeCodedLine("locParseTimeTag:" + std::to_string(locParseTimeTag_), out);
    keys_->writeCodedLine("locPrevParseTimeTag:" + std::to_string(locPrevParseTimeTag_), out);
    keys_->writeCodedLine("locLastSurvey:" + std::to_string(locLastSurvey_), out);
    keys_->writeCodedLine("nLocMS:" + std::to_string(milestones_.size()), out);
    for (std::size_t i = 0; i < milestones_.size(); ++i) {
        const Milestone& milestone = milestones_[i];
        keys_->writeCodedLine("locDescr:" + std::to_string(i) + ":" + milestone.name, out);
        keys_->writeCodedLine("locNAchieved:" + std::to_string(milestone.achieved), out);
        keys_->writeCodedLine("locNSvy:" + std::to_string(milestone.surveys), out);
        keys_->writeCodedLine("locSvyTime:" + std::to_string(milestone.surveyTime), out);
    }
    keys_->writeCodedLine("nLocDScore:" + std::to_string(realScores_.size()), out);
    for (const double score : realScores_) {
        keys_->writeCodedLine("val:" + Tarn::realText(score), out);
    }
    keys_->writeCodedLine("nLocIScore:" + std::to_string(intScores_.size()), out);
    for (const int score : intScores_) {
        keys_->writeCodedLine("val:" + std::to_string(score), out);
    }
    // One that cannot be written now waits in the records and stays unsaved here: the next
    // write writes it from memory again.
    RecordFiles& records = keys_->records();
    if (!(makeNew ? records.makeNew(locPath_, out.str(), "MileStone::writeLocData")
                  : records.replace(locPath_, out.str(), "MileStone::writeLocData"))) {
        return;
    }
    unsaved_ = false;
}

void MileStone::addLocPlay() {
    if (locHeld_) {
        HeldVisits& held = heldVisits_[locPath_];
        countOnce(held.plays);
        held.playTimeTag = timeTag();
        // Nothing of the file was read: the world's own set-up, to read or make it with later.
        held.milestones.clear();
        for (const Milestone& milestone : milestones_) {
            held.milestones.push_back(milestone.name);
        }
        held.realScores = realScores_;
        held.intScores = intScores_;
        return;
    }
    countOnce(locNPlay_);
    unsaved_ = true;
    const int now = timeTag();
    secondsSincePrevious_ = difference(now, locPlayTimeTag_);
    locPlayTimeTag_ = now;
    writeLocData();
}

void MileStone::enterWorld(const WorldProgress& world) {
    clearLoc();
    setLocMilestones(world.milestones);
    setLocScores(world.realScores, world.intScores);
    readLocData(worldFilePath(world.fileName));
    setSurveyQuestions(world.surveyQuestions);
    setSurveyMinder(world.surveyMinder);
    addLocPlay();
}

void MileStone::addLocAchievement(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= milestones_.size()) {
        consoleLine("MileStone::addLocAchievement: index (" + std::to_string(index) +
                    ") out of range.");
        consoleLine("           Maximum = " + std::to_string(milestones_.size()));
        return;
    }
    Milestone& milestone = milestones_[static_cast<std::size_t>(index)];
    countOnce(milestone.achieved);
    countOnce(milestone.visitAchievements);
    consoleLine("*** addLocAchievement: " + std::to_string(index));
    unsaved_ = true;
}

bool MileStone::setParseTimeTag(int index, int tag) {
    const int replaced = locParseTimeTag_;
    locPrevParseTimeTag_ = locParseTimeTag_;
    locParseTimeTag_ = tag;
    bool changed = false;
    if (tag != replaced) {
        if (index >= 0 && static_cast<std::size_t>(index) < milestones_.size()) {
            Milestone& milestone = milestones_[static_cast<std::size_t>(index)];
            countOnce(milestone.achieved);
            countOnce(milestone.visitAchievements);
        }
        unsaved_ = true;
        changed = true;
    }
    writeLocData();
    return changed;
}

double MileStone::getLocDScore(int index) const {
    if (index < 0 || index >= getLocNDScore()) {
        consoleLine("MileStone::getLocDScore: index out of range");
        return 0.0;
    }
    return realScores_[static_cast<std::size_t>(index)];
}

int MileStone::getLocIScore(int index) const {
    if (index < 0 || index >= getLocNIScore()) {
        consoleLine("MileStone::getLocIScore: index out of range");
        return 0;
    }
    return intScores_[static_cast<std::size_t>(index)];
}

void MileStone::setLocDScore(int index, double value) {
    if (index < 0 || index >= getLocNDScore()) {
        consoleLine("MileStone::setLocDScore: index out of range");
        return;
    }
    realScores_[static_cast<std::size_t>(index)] = value;
    unsaved_ = true;
}

void MileStone::setLocIScore(int index, int value) {
    if (index < 0 || index >= getLocNIScore()) {
        consoleLine("MileStone::setLocIScore: index out of range");
        return;
    }
    intScores_[static_cast<std::size_t>(index)] = value;
    unsaved_ = true;
}

void MileStone::addLocSvyComplete(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= milestones_.size()) {
        consoleLine("MileStone::addLocSvyComplete: index (" + std::to_string(index) +
                    ") out of range.");
        return;
    }
    Milestone& milestone = milestones_[static_cast<std::size_t>(index)];
    countOnce(milestone.surveys);
    const int now = timeTag();
    milestone.surveyTime = now;
    locLastSurvey_ = now;
    lastSurvey_ = now;
    unsaved_ = true;
    writeLocData();
    writeMainPST();
}

namespace {

// The key that ends a fatal error's prompt: one non-blank character (the end of the input counts
// as one).
void waitForNonBlank() {
    int c = 0;
    do {
        c = std::getchar();
    } while (c != EOF && std::isspace(c));
}

} // namespace

void MileStone::fatalError(const std::string& text, bool quit) {
    if (quit && !fatalHandler()) {
        endRunFatally(keys_, {"MileStone Error: " + text, "  Press q to quit."}, waitForNonBlank,
                      this);
    }
    if (keys_ != nullptr) {
        keys_->writeAllRecords(std::chrono::steady_clock::now() + kEndWaitsForRecords,
                               stopSignalledAgain);
    }
    consoleLine("MileStone Error: " + text);
    if (!quit) {
        return;
    }
    consoleLine("  Press q to quit.");
    fatalHandler()(text);
}

void MileStone::setFatalHandler(FatalHandler handler) {
    fatalHandler() = std::move(handler);
}
