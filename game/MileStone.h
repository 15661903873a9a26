#pragma once

#include "game/KeyManager.h"
#include "game/Recovery.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

class DataFolderPresence;
class Random;
class RecordFiles;
class ScreenWriter;
namespace Tarn {
class Graphics;
class Mouse;
} // namespace Tarn

// Each user's progress between runs. The main file "persistence/main.zvp" in the data folder
// keeps the last survey and the completed (world, level) records; the file of the world being
// played keeps its play count and time, parse time tags, milestones (achieved and survey
// counts) and scores. Both begin with the user name; a file of another user is set aside. Every
// line goes through the key manager's coded lines, and every file is replaced whole through the
// key manager's records (written beside it, then renamed), so a killed run leaves the old file
// or the new one. A file that cannot be written waits there, in memory, until it can; a reader
// of the file meanwhile reads what waits.
//
// It also runs the surveys: short questionnaires answered by mouse clicks in the middle of play.
// A world installs its question texts and its survey minder (a function the world calls after
// its events that decides whether a survey starts now); while a survey is active the world
// draws its pages with drawSurvey in place of its scene, and the game's running time stands
// still. The finished survey goes to the research log as one V entry and is credited to the
// milestone that triggered it, unless the user refused consent.
//
// A file that is there but cannot be read, or whose lines do not decipher, hold other keys than
// the expected ones, values that are not numbers, or counts that do not match the lines that
// follow, ends the program through fatalError, naming the file and the line, and is never
// replaced; nothing of it is kept in memory. A missing file is made, new-only, and a world's
// file only where the data folder is there (DataFolderPresence): a world entered while the
// folder is away (a drive pulled mid-run) is said, and writes nothing, so the file that comes
// back with the folder is the student's own; the visit's play and its time are kept in memory and
// counted in that file at the next entry that reads it, or at the run's end where it reads then
// (countHeldVisitsAtTheEnd); those still held are kept for recovery. A file of another user is
// moved aside (kept beside it as "<file>.<user>.<date and time>.kept") before a fresh one replaces
// it, so no file is lost. Messages go to standard output. Main thread only.
class MileStone {
public:
    // The world's survey minder: called with the milestones and an event number (a milestone
    // number); it may start a survey.
    using SurveyMinder = std::function<void(MileStone& milestones, int event)>;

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
        // The survey set-up: the question texts and the minder (none: a world without surveys).
        std::vector<std::string> surveyQuestions{};
        SurveyMinder surveyMinder{};
    };

    MileStone() = default;
    MileStone(const MileStone&) = delete;
    MileStone& operator=(const MileStone&) = delete;

    // The tools, set once at load complete; the screen height is 0.75 times the width.
    // Folders end in a separator.
    void initTools(Tarn::Mouse* mouse, Random* random, KeyManager* keys, float screenWidth,
                   const std::string& programFolder, const std::string& dataFolder);
    // The data folder's presence, looked at before the world's file is made new, or when it
    // cannot be read; none (the default) takes the folder as there.
    void watchDataFolder(DataFolderPresence* presence);

    // A world's file as a world entry read it ahead, off the frame loop (the drive may be slow):
    // what waits in the records for it, else what the drive held.
    struct ReadAhead {
        std::string path; // none read when empty
        enum class Outcome { Read, Missing, Unreadable } outcome = Outcome::Missing;
        std::string content; // Read: the file's bytes
        std::string reason;  // Unreadable: why
    };
    // Reads the file at the path as readLocData would read it, on any thread: it touches nothing
    // of a MileStone.
    // answered (when given) is called after each call the drive has answered.
    static ReadAhead readAhead(const std::string& path, const RecordFiles& records,
                               const std::function<void()>& answered = {});
    // Reads the main file, or makes it new-only from the state in memory. The file as the start
    // read it ahead (its path the main file's) is taken in place of a read, unless a record
    // waits for it.
    void startUp();
    void startUp(ReadAhead mainFile);
    // The path of a world's file of that name (WorldProgress::fileName).
    std::string worldFilePath(const std::string& fileName) const;
    // The file read ahead for the readLocData calls of its path that follow, made just after a
    // look that found the data folder there; an empty one forgets it, as a write of the file
    // does.
    void takeReadAhead(ReadAhead file);
    // The world's file read since the last call (by readLocData), or empty; forgotten.
    std::string takeLocRead() { return std::exchange(locRead_, {}); }
    // Writes the main file from memory, through the records (which write on a thread of their
    // own): false where its write is known to fail now (RecordFiles::replace); a failure found
    // later is said on the console, and the content waits in the records.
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
    // "persistence/" and the file name, the survey set-up (setSurveyQuestions and
    // setSurveyMinder), then addLocPlay.
    void enterWorld(const WorldProgress& world);

    // Writes the world's file when something is unsaved: handed to the records, it is saved
    // here, and waits there until written; one known to fail now stays unsaved here too.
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

    // At the run's end, before its records are written for the last time (endRunStatus): each
    // visit still held is counted in its world's file where the data folder is the run's and the
    // file reads now, as an entry would count it (a missing file made, one of another user set
    // aside first), and the file written as any replacement is (writeLocData). The look at the
    // folder and the files' reads are made on a thread of their own, waited for until the time or
    // until giveUp (when given, asked every few milliseconds) answers true. The world being
    // played is left set up with the last file counted. Once a run: a fatal error met meanwhile (a
    // damaged file) ends the run with the visits not counted still held.
    void countHeldVisitsAtTheEnd(std::chrono::steady_clock::time_point until,
                                 const std::function<bool()>& giveUp = {});
    // The visits held and not counted, one entry per world's file, with why (once the end has
    // looked).
    std::vector<HeldPlays> heldPlays() const;

    // Prints "MileStone Error: " and the text after writing every record that waits
    // (KeyManager::writeAllRecords, waiting for them as the run's end does); with quit,
    // "  Press q to quit.", waits for one non-blank character (the end of the input counts as
    // one) and ends the program (endRunFatally): exit code 1, or kRecordsNotSavedStatus when
    // records are lost.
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

    // Surveys.
    //
    // Pages: 0 to Q - 1 ask the survey's questions in order, Q is the work-or-play page, Q + 1
    // the who page and Q + 2 the consent page. Answer codes: a question 0 "Not at all" to
    // 4 "Very much"; work or play 0 WORK, 1 PLAY, 2 both, 3 neither; who kUserRow or 0 "Someone
    // Else"; consent 1 "YES.", 0 "No.".
    static constexpr int kUserRow = 999999;
    // The V entry's answer slots: one per question number 0 to 7, then the work-or-play answer.
    static constexpr int kSurveySlots = 9;
    static constexpr int kWorkPlaySlot = 8;
    static constexpr int kShortSurvey = 1;
    static constexpr int kFullSurvey = 2;

    struct SurveyState {
        std::vector<std::string>
            questionTexts;          // the world's list; a question's number is its place
        std::vector<int> questions; // the question numbers asked, in order (Q of them)
        std::vector<int> answers;   // one slot per page; room for the list plus 3
        bool active = false;
        int trigger = 0; // the milestone credited at the end
        int page = 0;
        int questionCount = 0;
        bool workOrPlay = false;
        // The mouse's left button at the previous drawSurvey and now; a click is a release.
        bool buttonWasDown = false;
        bool buttonDown = false;
    };
    const SurveyState& survey() const { return survey_; }
    // Read by the game and the world every frame.
    bool isSurveyActive() const { return survey_.active; }

    // The eight questions every standard survey asks, numbers 0 to 7.
    static const std::vector<std::string>& standardSurveyQuestions();

    // Stores the world's question list and sizes the answers to its length plus 3.
    void setSurveyQuestions(const std::vector<std::string>& texts);
    // Installs the world's minder; an empty one does nothing. It stays installed until the
    // next world installs its own.
    void setSurveyMinder(SurveyMinder minder);
    // Runs the installed minder with the event number.
    void surveyMinder(int event);

    // Starts a survey of the question numbers (in the order asked), with or without the
    // work-or-play page, and writes the research log's L entry with the kind (kShortSurvey or
    // kFullSurvey). Earlier answers and the button state are kept. A question number that is
    // not in the world's list, or more questions than the list holds, prints
    // "MileStone::startSurvey: question index out of range." and starts nothing: false.
    bool startSurvey(int trigger, const std::vector<int>& questions, bool workOrPlay, int kind);
    // The two standard shapes, over the standard questions. Short: questions 0, 1, 2 or 3, 4, 5
    // without the work-or-play page, or 6, 7 with it, one of the three chosen with equal chance
    // by the game's random generator; kind 1. Full: 0 to 7 with the work-or-play page; kind 2.
    bool startShortSurvey(int trigger);
    bool startFullSurvey(int trigger);

    // Once per frame while the survey is active: reads a click (on the release of the left
    // button, at the mouse position) and answers the page, then draws the page now current,
    // centred texts in "WhiteOnBlack26", leaving "WhiteOnBlack18" selected. After the consent
    // page the survey is recorded and ends, and nothing is drawn. Without a mouse or a text
    // writer it prints one line and does nothing.
    void drawSurvey(Tarn::Graphics& graphics, ScreenWriter* writer);
    // One text of a survey page: centred on x, at y (screen fractions, y from the bottom),
    // the font's size times scale.
    struct SurveyText {
        std::string text;
        double x;
        double y;
        double scale;
    };
    // What drawSurvey draws for the page now current; nothing while no survey is active.
    std::vector<SurveyText> surveyPage() const;
    // Writes the V entry of the finished survey and, unless consent was refused, credits the
    // trigger (addLocSvyComplete). Answers to question numbers of 8 and above have no slot
    // and are left out.
    void recordSurvey();

    // The answer code at (x, y) in screen fractions (y from the bottom), or -1: each choice is
    // an open box of fixed fractions of the screen.
    static int hitLikertChoice(double x, double y);
    static int hitWorkPlayChoice(double x, double y);
    static int hitWhoChoice(double x, double y);
    static int hitConsentChoice(double x, double y);

private:
    std::string mainPath() const;
    std::string userName() const;

    // One stored file as its reader goes through it, its lines counted, so that a format error
    // names the file and the line.
    struct StoredLines;
    // Reads a stored file whole. False with missing set when there is none; false after a fatal
    // error when it is there but cannot be read, unless it is the world's file and the data
    // folder is not there (dataFolderThere).
    bool openStored(const std::string& path, StoredLines& file, bool& missing, bool worldFile);
    // Whether the data folder is there for the world's file (the look of the entry that read the
    // file ahead, else DataFolderPresence::look, when watched). When it is not, it is said, and
    // the visit is held: nothing of it is written, and its play and time wait in heldVisits_.
    bool dataFolderThere();
    // The held visits of the world's file just read (or made), counted in it.
    void countHeldVisits(const std::string& path);
    // The main file's stored lines.
    std::string mainContent();
    // Writes the world's file when something is unsaved and the visit is not held; made
    // new-only (RecordFiles::makeNew) when asked, replaced otherwise.
    void writeLoc(bool makeNew);
    // The next line's text, and what reading it found.
    KeyManager::StoredLine nextLine(StoredLines& file, std::string& text);
    // Reads the first line, the stored user name; false after a fatal error when the line is
    // missing or does not decipher.
    bool readStoredName(StoredLines& file, std::string& name);
    // Reads the next line's key and value (both cleared first); false after a fatal error when
    // the line does not decipher or its key is not the expected one.
    bool expect(StoredLines& file, const char* key, std::string& value);
    // expect, and the value must be a whole number (a count, also not negative) or a real.
    bool expectWhole(StoredLines& file, const char* key, int& number);
    bool expectCount(StoredLines& file, const char* key, int& count);
    bool expectReal(StoredLines& file, const char* key, double& number);
    // A line kept for the file's readers and not read back: any text, but it must decipher.
    bool skipLine(StoredLines& file, const char* key);
    // The score section of a world's file, into the lists given (the world's initial scores),
    // to the file's end; false after a fatal error.
    bool readLocScores(StoredLines& file, std::vector<double>& realScores,
                       std::vector<int>& intScores);
    // The file must end here; a further line means that the count line (its text given)
    // counts fewer lines than follow it.
    bool expectEnd(StoredLines& file, const std::string& countLine);
    // Ends the program through fatalError: the text, then the file and the line.
    void formatError(const StoredLines& file, const std::string& text);
    // Moves a file that names another user aside, beside it and under a name no other file has,
    // before a fresh file of this user replaces it. False after a fatal error when it cannot be
    // moved.
    bool keepAside(const std::string& path, const std::string& storedName, const char* method);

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
    // The world's file could not be read for the data folder was not there: this visit writes
    // nothing in it; its play and time wait in heldVisits_.
    bool locHeld_ = false;
    // The visits held, by their world's file: how many, and the time tag of the latest; the
    // world's milestones and initial scores, which the file is read (or made) with; and, once
    // the end has looked, why they are not counted.
    struct HeldVisits {
        int plays = 0;
        int playTimeTag = 0;
        std::vector<std::string> milestones;
        std::vector<double> realScores;
        std::vector<int> intScores;
        std::string why;
    };
    std::map<std::string, HeldVisits> heldVisits_;
    bool endCounted_ = false; // the end has counted what it could (countHeldVisitsAtTheEnd)
    ReadAhead readAhead_;
    bool aheadSaidThere_ = false; // the file in hand was read ahead after a look found the folder
    std::string locRead_;
    DataFolderPresence* presence_ = nullptr;

    SurveyState survey_;
    SurveyMinder minder_;
};
