#include "game/MileStone.h"

#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/KeyManager.h"
#include "platform/Calendar.h"
#include "toolkit/FieldList.h"
#include "toolkit/ReplaceFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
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

MileStone::FatalHandler& fatalHandler() {
    static MileStone::FatalHandler handler;
    return handler;
}

} // namespace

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

bool MileStone::expect(std::istream& in, const char* key, std::string& value) {
    std::string text;
    keys_->readCodedLine(in, text);
    // Cleared first, so a damaged or empty line fails the check instead of passing as a copy
    // of the line before.
    std::string found;
    value.clear();
    splitKeyValue(text, found, value);
    if (found != key) {
        fatalError(std::string("Expected ") + key + ", got " + found, true);
        return false;
    }
    return true;
}

bool MileStone::openStored(const std::string& path, std::istringstream& in, bool& missing) {
    std::string content;
    std::string reason;
    missing = false;
    switch (Tarn::readWholeFile(path, content, reason)) {
    case Tarn::WholeFile::Missing:
        missing = true;
        return false;
    case Tarn::WholeFile::Unreadable:
        // Progress that cannot be read now may be read later: the file is never replaced.
        fatalError("Cannot read " + path + ": " + reason, true);
        return false;
    case Tarn::WholeFile::Read:
        break;
    }
    in.str(content);
    return true;
}

bool MileStone::readStoredName(std::istream& in, const std::string& path, std::string& name) {
    // A first line that does not decipher is damage, not another user's name: the file is
    // kept, as for any other damaged line.
    if (keys_->readStoredLine(in, name) != KeyManager::StoredLine::Deciphered) {
        fatalError("Damaged user name line in " + path, true);
        return false;
    }
    return true;
}

void MileStone::startUp() {
    if (keys_ == nullptr) {
        consoleLine("MileStone::startUp: initTools has not been called.");
        return;
    }
    const std::string path = mainPath();
    std::istringstream in;
    bool missing = false;
    if (!openStored(path, in, missing)) {
        if (missing) {
            consoleLine("Making main persistence file.");
            writeMainPST();
        }
        return;
    }
    consoleLine("MileStone::startUp::User Name: " + userName());
    std::string stored;
    if (!readStoredName(in, path, stored)) {
        return;
    }
    if (stored != userName()) {
        consoleLine("MileStone::startUp: user name mismatch, creating new persistence file.");
        writeMainPST();
        return;
    }
    std::string value;
    if (!expect(in, "LastSurvey", value)) {
        return;
    }
    lastSurvey_ = Tarn::toInt(value);
    if (!expect(in, "nComplete", value)) {
        return;
    }
    // Records are taken as their lines are read; nothing is sized from the count.
    const int count = Tarn::toInt(value);
    for (int i = 0; i < count; ++i) {
        std::string text;
        keys_->readCodedLine(in, text);
        std::string key;
        std::string world;
        std::string level;
        splitColon3(text, key, world, level);
        if (key != "evComplete") {
            fatalError("Expected evComplete, got " + key, true);
            return;
        }
        const std::pair<int, int> record(Tarn::toInt(world), Tarn::toInt(level));
        if (std::find(completed_.begin(), completed_.end(), record) == completed_.end()) {
            completed_.push_back(record);
        }
    }
}

bool MileStone::writeMainPST() {
    if (keys_ == nullptr) {
        consoleLine("MileStone::writeMainPST: initTools has not been called.");
        return false;
    }
    std::ostringstream out;
    keys_->writeCodedLine(userName(), out);
    keys_->writeCodedLine("LastSurvey:" + std::to_string(lastSurvey_), out);
    keys_->writeCodedLine("nComplete:" + std::to_string(completed_.size()), out);
    for (const auto& [world, level] : completed_) {
        keys_->writeCodedLine("evComplete:" + std::to_string(world) + ":" + std::to_string(level),
                              out);
    }
    if (!Tarn::replaceFile(mainPath(), out.str())) {
        consoleLine("MileStone::writeMainPST: unable to open persistence file for writing.");
        consoleLine(mainPath());
        return false;
    }
    return true;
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
    consoleLine("fName = " + path);
    for (Milestone& milestone : milestones_) {
        milestone.achieved = 0;
        milestone.surveys = 0;
        milestone.surveyTime = 0;
        milestone.visitAchievements = 0;
    }
    locLastSurvey_ = 0;
    if (keys_ == nullptr) {
        consoleLine("MileStone::readLocData: initTools has not been called.");
        return;
    }

    std::istringstream in;
    bool missing = false;
    if (!openStored(path, in, missing)) {
        if (missing) {
            locPlayTimeTag_ = timeTag();
            secondsSincePrevious_ = 0;
            unsaved_ = true;
            writeLocData();
            consoleLine("Creating new local persistence data file: " + path);
        }
        return;
    }
    std::string stored;
    if (!readStoredName(in, path, stored)) {
        return;
    }
    if (stored != userName()) {
        consoleLine("MileStone::readLocData: user name mismatch, creating new persistence file.");
        // Another user's clock says nothing about this one's entries: this entry starts afresh.
        locPlayTimeTag_ = timeTag();
        secondsSincePrevious_ = 0;
        writeLocData();
        return;
    }

    std::string value;
    int* const header[] = {&locNPlay_, &locPlayTimeTag_, &locParseTimeTag_, &locPrevParseTimeTag_,
                           &locLastSurvey_};
    const char* const headerKeys[] = {"locNPlay", "locPlayTimeTag", "locParseTimeTag",
                                      "locPrevParseTimeTag", "locLastSurvey"};
    for (std::size_t i = 0; i < std::size(header); ++i) {
        if (!expect(in, headerKeys[i], value)) {
            return;
        }
        *header[i] = Tarn::toInt(value);
    }
    if (!expect(in, "nLocMS", value)) {
        return;
    }
    // Blocks beyond the world's milestones are read and checked, then dropped; a smaller
    // count leaves the later milestones out of range for this user.
    const int storedMilestones = std::max(Tarn::toInt(value), 0);
    for (int i = 0; i < storedMilestones; ++i) {
        std::string description;
        keys_->readCodedLine(in, description);
        int counts[3] = {0, 0, 0};
        const char* const blockKeys[] = {"locNAchieved", "locNSvy", "locSvyTime"};
        for (int k = 0; k < 3; ++k) {
            if (!expect(in, blockKeys[k], value)) {
                return;
            }
            counts[k] = Tarn::toInt(value);
        }
        if (static_cast<std::size_t>(i) < milestones_.size()) {
            Milestone& milestone = milestones_[static_cast<std::size_t>(i)];
            milestone.achieved = counts[0];
            milestone.surveys = counts[1];
            milestone.surveyTime = counts[2];
        }
    }
    if (static_cast<std::size_t>(storedMilestones) < milestones_.size()) {
        milestones_.resize(static_cast<std::size_t>(storedMilestones));
    }

    // The score section is optional: without it the world's initial scores stay. Only the
    // file's end leaves it out; a damaged or cut-short line there fails the key check.
    if (in.peek() == std::istringstream::traits_type::eof()) {
        return;
    }
    if (!expect(in, "nLocDScore", value)) {
        return;
    }
    const int storedReals = std::max(Tarn::toInt(value), 0);
    for (int i = 0; i < storedReals; ++i) {
        if (!expect(in, "val", value)) {
            return;
        }
        if (static_cast<std::size_t>(i) < realScores_.size()) {
            realScores_[static_cast<std::size_t>(i)] = Tarn::toReal(value);
        }
    }
    if (static_cast<std::size_t>(storedReals) < realScores_.size()) {
        realScores_.resize(static_cast<std::size_t>(storedReals));
    }
    if (!expect(in, "nLocIScore", value)) {
        return;
    }
    const int storedInts = std::max(Tarn::toInt(value), 0);
    for (int i = 0; i < storedInts; ++i) {
        if (!expect(in, "val", value)) {
            return;
        }
        if (static_cast<std::size_t>(i) < intScores_.size()) {
            intScores_[static_cast<std::size_t>(i)] = Tarn::toInt(value);
        }
    }
    if (static_cast<std::size_t>(storedInts) < intScores_.size()) {
        intScores_.resize(static_cast<std::size_t>(storedInts));
    }
}

void MileStone::writeLocData() {
    if (!unsaved_) {
        return;
    }
    if (keys_ == nullptr) {
        consoleLine("MileStone::writeLocData: initTools has not been called.");
        return;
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
    if (!Tarn::replaceFile(locPath_, out.str())) {
        consoleLine("MileStone::writeLocData: unable to open persistence file for writing.");
        return;
    }
    unsaved_ = false;
}

void MileStone::addLocPlay() {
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
    readLocData(dataFolder_ + "persistence/" + world.fileName);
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

void MileStone::fatalError(const std::string& text, bool quit) {
    if (keys_ != nullptr) {
        keys_->writeLogEntries();
    }
    consoleLine("MileStone Error: " + text);
    if (!quit) {
        return;
    }
    consoleLine("  Press q to quit.");
    if (fatalHandler()) {
        fatalHandler()(text);
        return;
    }
    int c = 0;
    do {
        c = std::getchar();
    } while (c != EOF && std::isspace(c));
    std::exit(1);
}

void MileStone::setFatalHandler(FatalHandler handler) {
    fatalHandler() = std::move(handler);
}
