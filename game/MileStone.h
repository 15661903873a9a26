#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class KeyManager;
class Random;
namespace Tarn {
class Mouse;
}

// Each user's progress between runs. The main file "persistence/main.zvp" in the data folder
// keeps the last survey and the completed (world, level) records; the file of the world being
// played keeps its play count and time, parse time tags, milestones (achieved and survey
// counts) and scores. Both begin with the user name; a file of another user is replaced. Every
// line goes through the key manager's coded lines, and every file is replaced whole (written
// beside it, then renamed), so a killed run leaves the old file or the new one.
//
// A file whose keys are not the expected ones ends the program through fatalError. Messages
// go to standard output. Main thread only.
class MileStone {
public:
    // One milestone of the world being played, referred to by its number from 0.
    struct Milestone {
        std::string name;
        int achieved = 0;
        int surveys = 0;
        int surveyTime = 0;
        int visitAchievements = 0; // this visit only, not stored
    };

    // What a world that keeps progress hands over at its init (see enterWorld).
    struct WorldProgress {
        std::vector<std::string> milestones;
        std::vector<double> realScores;
        std::vector<int> intScores;
        std::string fileName; // below the data folder's "persistence/", e.g. "drop.zvp"
    };

    MileStone() = default;
    MileStone(const MileStone&) = delete;
    MileStone& operator=(const MileStone&) = delete;

    // The tools, set once at load complete; the screen height is 0.75 times the width.
    // Folders end in a separator.
    void initTools(Tarn::Mouse* mouse, Random* random, KeyManager* keys, float screenWidth,
                   const std::string& programFolder, const std::string& dataFolder);
    // Reads the main file, or creates it from the state in memory.
    void startUp();
    // Writes the main file from memory; false (after its message) when it cannot be written.
    bool writeMainPST();
    // Adds the record if it is new and writes the main file.
    void addEvComplete(int world, int level);
    int getCompletionCount() const { return static_cast<int>(completed_.size()); }
    int getCompletionIdx(int index) const;
    int getCompletionLevel(int index) const;
    int getLastSurvey() const { return lastSurvey_; }

    // Seconds since 00:00:00, 1 January 2011 in local time, every year counted as 366 days,
    // from the calendar; wraps round 32 bits.
    static std::int32_t timeTag();

    // The world's set-up, in this order (enterWorld makes the calls for a world).
    void clearLoc();
    void setLocMilestones(const std::vector<std::string>& names);
    void setLocScores(const std::vector<double>& realScores, const std::vector<int>& intScores);
    void readLocData(const std::string& path);
    void addLocPlay();
    // clearLoc, setLocMilestones, setLocScores, readLocData with the data folder's
    // "persistence/" and the file name, then addLocPlay.
    void enterWorld(const WorldProgress& world);

    // Writes the world's file when something is unsaved; a failed write keeps it unsaved.
    void writeLocData();
    void addLocAchievement(int index);
    // Stores the parse file's time tag; true (and milestone index counted, when it is one)
    // when it differs from the stored one. Writes the world's file.
    bool setParseTimeTag(int index, int tag);
    double getLocDScore(int index) const;
    int getLocIScore(int index) const;
    void setLocDScore(int index, double value);
    void setLocIScore(int index, int value);
    // Credits a completed survey to the milestone and writes both files.
    void addLocSvyComplete(int index);

    // Prints "MileStone Error: " and the text after writing the research log's pending
    // entries; with quit, "  Press q to quit.", waits for one non-blank character (the end
    // of the input counts as one) and ends the program with exit code 1.
    void fatalError(const std::string& text, bool quit);
    // For tests and fuzzing: with a handler installed, a fatal error with quit calls it in
    // place of waiting and ending the program, and the reader that failed stops reading.
    using FatalHandler = std::function<void(const std::string& text)>;
    static void setFatalHandler(FatalHandler handler);

    // What the worlds and the survey minders read.
    const std::string& getLocPath() const { return locPath_; }
    int getLocNPlay() const { return locNPlay_; }
    int getLocPlayTimeTag() const { return locPlayTimeTag_; }
    int getSecondsSincePrevious() const { return secondsSincePrevious_; }
    int getLocParseTimeTag() const { return locParseTimeTag_; }
    int getLocPrevParseTimeTag() const { return locPrevParseTimeTag_; }
    int getLocLastSurvey() const { return locLastSurvey_; }
    const std::vector<Milestone>& getMilestones() const { return milestones_; }
    int getLocNDScore() const { return static_cast<int>(realScores_.size()); }
    int getLocNIScore() const { return static_cast<int>(intScores_.size()); }
    bool hasUnsavedChanges() const { return unsaved_; }
    float getScreenWidth() const { return screenWidth_; }
    float getScreenHeight() const { return screenHeight_; }
    Random* getRandom() const { return random_; }
    Tarn::Mouse* getMouse() const { return mouse_; }

    // The survey state the world's set-up clears; the surveys fill it.
    struct SurveyState {
        std::vector<std::string> questionTexts;
        std::vector<int> questions;
        std::vector<int> answers;
        bool active = false;
        int page = 0;
        int questionCount = 0;
        bool workOrPlay = false;
    };
    const SurveyState& survey() const { return survey_; }

private:
    std::string mainPath() const;
    std::string userName() const;
    // Reads the next line's key and value (both cleared first); false after a fatal error when
    // the key is not the expected one.
    bool expect(std::istream& in, const char* key, std::string& value);

    Tarn::Mouse* mouse_ = nullptr;
    Random* random_ = nullptr;
    KeyManager* keys_ = nullptr;
    float screenWidth_ = 0.0f;
    float screenHeight_ = 0.0f;
    std::string programFolder_;
    std::string dataFolder_;

    int lastSurvey_ = 0;
    std::vector<std::pair<int, int>> completed_;

    std::string locPath_;
    int locNPlay_ = 0;
    int locPlayTimeTag_ = -1;
    int secondsSincePrevious_ = -1;
    int locParseTimeTag_ = 0;
    int locPrevParseTimeTag_ = 0;
    int locLastSurvey_ = 0;
    std::vector<Milestone> milestones_;
    std::vector<double> realScores_;
    std::vector<int> intScores_;
    bool unsaved_ = false;

    SurveyState survey_;
};
