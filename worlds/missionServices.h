#pragma once

#include "equations/SimpleItf.h"
#include "game/Submenu.h"
#include "worlds/missionFrame.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class DataPlot;
class KeyManager;
class Random;
class RecordFiles;
class Rotator;
class SoundPlayer;
class Sparkler;
struct KeyState;
struct SimpleVarVals;

namespace Tarn {
class Graphics;
} // namespace Tarn

// The services the mission worlds add to their frame (worlds/missionFrame.h): the level submenu
// with its second-stage init, the interface loader and the equation step, the parse-error
// overlay, the survey page and the survey minder, pass codes, data dumps on the right shoulder,
// the "Data from Pilot" panel and the published key flags. Each is a pattern a world fills with
// its own values.
namespace mission {

// ---- Level submenu ----

struct LevelChoice {
    std::string text;
    int value = 0;
    bool enabled = true;
};
struct LevelCategory {
    std::string heading;
    std::vector<LevelChoice> choices;
    double columnX = -1.0; // screen fraction; below 0 keeps the widget's own column
    double cursorX = -1.0; // screen fraction of the cursor beside the selected row
    int scoreIndex = 0;    // the milestone integer score that keeps the choice
};
struct LevelMenu {
    std::vector<LevelCategory> categories;
    int cursorImage = 0;                  // image slot of the cursor
    FrameLengths lengths;                 // the frame's lengths while the submenu shows
    std::function<void(Submenu&)> badges; // adds the world's badges (Submenu::addBadge)
};

// The world's submenu and whether it shows.
struct LevelMenuState {
    Submenu menu;
    bool active = false;
};

// Sets the submenu up from the description: categories and choices, the tools, animation, the
// cursor and columns, badges, the stored choices selected (a stored value no choice has selects
// choice 0), the submenu made active; then the frame defaults with the menu's lengths and
// selectOnEntry cleared.
void setUpLevelMenu(Zelvane& game, LevelMenuState& state, const LevelMenu& description);

// One Update while the submenu shows: state 1 becomes 2 at once; on a choice each category's
// value is stored as its milestone integer score, the file written, the submenu made inactive and
// the second-stage init run; without one a quit or a selection-menu request leaves for the hub
// (restart cleared; the selection menu also clears selectOnEntry); the fade-out runs as in the
// frame. Answers whether a choice was made.
bool runLevelStep(Zelvane& game, LevelMenuState& state, const LevelMenu& description, double step,
                  const std::function<void()>& secondStageInit);

// ---- Interface loader and equation step ----

struct InterfaceSection {
    enum Kind { Main, Functions, Triggers, Displays };
    Kind kind = Main;
    std::string variables; // comma-separated names
    int variableCount = 0;
};
// A category input the world sets by value, and the values it sets with what each does: a file
// lacking one is named when it loads.
struct CategoryValues {
    int discreteInput = 0;
    std::vector<SimpleItf::CategoryUse> uses;
};
struct Interface {
    std::string parseFile;
    std::vector<std::string> constantNames; // given to every section listed
    std::vector<double> constantValues;
    std::vector<InterfaceSection> sections;
    int maxDisplays = 4;
    int inputs = 1;
    int discreteInputs = 0;
    std::vector<CategoryValues> categoryValues;
    bool customFirst = true;
    bool logParseError = false;                            // the R entry on a failed parse
    std::string failureLine = "Unable to load interface."; // printed on failure when not empty
    std::string successLine;                               // printed on success when not empty
};

// Clears the interface, gives each section its constants and variables, the pilot record, the
// display maximum and the category values the world sets; reads no file and leaves the parse-OK
// flag alone.
void prepareInterface(Zelvane& game, const Interface& description);
// Clears the interface, gives it what prepareInterface gives, parses the file, and keeps the
// answer in the parse-OK flag. On failure prints the failure line (and writes the R entry where
// the world asks). Answers the flag.
bool loadInterface(Zelvane& game, const Interface& description);

// The equation step: with the parse-OK flag set, evaluates with the world's values and writes the
// results; with it clear leaves them as they are and prints idleLine when it is not empty.
// Answers eval's result bits (0 when not evaluated).
int equationStep(Zelvane& game, const SimpleVarVals& values, double* results, int* discrete,
                 bool inputEnabled, const std::string& idleLine = "");

// ---- Texts on the screen ----

struct ScreenText {
    std::string text;
    std::string font;
    double x = 0.5; // screen fractions, y from the bottom; centred on x
    double y = 0.5;
    double scale = 1.0;
};

// The parse-error overlay's texts; a world gives its own y positions where it moves them.
std::vector<ScreenText> parseErrorTexts(double headingY = 0.75, double firstLineY = 0.7,
                                        double pitch = 0.04);
// Draws the texts centred with the game's screen writer (skipped without fonts).
void drawTexts(Zelvane& game, Tarn::Graphics& graphics, const std::vector<ScreenText>& texts);
// Draws the texts with the game's screen writer, each starting at its x.
void writeLeftAligned(Zelvane& game, Tarn::Graphics& graphics,
                      const std::vector<ScreenText>& texts);

// While a survey shows: the plot (when given), then the survey page; answers true so the world's
// Draw returns without its scene.
bool drawSurveyPage(Zelvane& game, Tarn::Graphics& graphics, DataPlot* plot);

// ---- Survey minder ----

struct MinderFacts {
    int plays = 0;
    int secondsSinceSurvey = 0;
    std::vector<int> achieved; // per event
    std::vector<int> surveys;  // per event
};
enum class SurveyAsked { None, Short, Full };
using MinderDecision = std::function<SurveyAsked(int event, const MinderFacts&, Random&)>;

// Prints "NPlay = " and "Time since last survey = ", returns while the play counter is below
// minPlays, else asks the world's decision and starts the survey it names. Answers what started.
SurveyAsked runSurveyMinder(Zelvane& game, int event, int minPlays, const MinderDecision& decide);

// ---- Pass codes ----

// Writes the data folder's file (for example "passcodes/passZag.txt") with the text; answers
// whether the records took it to be written (KeyManager::genPassCode): false where its file is
// known not to be written now. A write that fails later is said as every record's is.
bool writePassCode(Zelvane& game, const std::string& file, const std::string& text);
// The overlay line: "Pass Code File: " and the short name, or "Pass Code File: not written".
std::string passCodeLine(const std::string& file, bool written);
// The text of a scored mission's pass code: "Event,Success,Score,", the score as the standard
// stream writes a real (Tarn::realText, as every record the game keeps writes its reals),
// ",ShowPerf," and "Yes" or "No".
std::string scorePassCodeText(double score, bool showPerformance);

// ---- Data dumps ----

struct DumpRecord {
    char letter = 'a';
    bool buttonDown = false;
};
constexpr int kDumpButton = 6; // the right shoulder of controller 0

// The first free name, from the letter given to "z", of the pattern (with %i for the level and
// %c for the letter) in the data folder, with its letter: neither there nor waiting in the
// records (RecordFiles::nameTaken); none when every letter is taken. later holds the names of
// the letters after it, in order, which the dump takes in turn where the first is taken by the
// time the file is really written (DataPlot::dumpNamed).
struct DumpName {
    std::string path;
    char letter;
    std::vector<std::string> later;
};
std::optional<DumpName> freeDumpName(const std::string& dataFolder, const std::string& pattern,
                                     int level, char from, const RecordFiles& records);
// Reads the dump button; on its press writes the plot's current run with its header to the next
// free name ("Dump Data: " and the path on the console), advancing the letter past it even when
// the write fails. Answers whether a dump was handed to the records to be written.
bool runDumpButton(Zelvane& game, DumpRecord& record, DataPlot& plot, const std::string& pattern,
                   int level);
// The dump itself, for a world that also dumps on a key: the plot's current run with its header
// to the next free name, as runDumpButton writes it on a press.
bool writeNextDump(Zelvane& game, DumpRecord& record, DataPlot& plot, const std::string& pattern,
                   int level);

// ---- The "Data from Pilot" panel ----

// Display slots 0 to 3 whose type is 1.
int pilotDisplayCount(const Zelvane& game);
struct PilotPanel {
    double headingX = 0.8;
    double headingY = 0.5;
    double headingScale = 1.0;
    double labelX = 0.8;
    double firstLabelY = 0.46;
    double labelScale = 1.0;
    double labelPitch = 0.032; // of the screen height, from one label to the next
};
// The heading and the label of every slot of type 1, each the pitch lower than the one before.
std::vector<ScreenText> pilotPanelTexts(const Zelvane& game, const PilotPanel& panel);

// ---- Keys for the pilot module ----

// Flags 59 to 63 of a block's array (1 or 0) from the held Space, Left, Right, Down and Up.
void writeHeldKeys(const KeyState& keys, unsigned char* flags);
// sensorFlags 59 to 63 of craft 0's block from the held keys (writeHeldKeys).
void publishKeys(Zelvane& game);

// ---- The docking arm of the shaft missions ----

// The arm's stages before the craft is released, tested in order so that one frame may pass
// several: 0 waits open for the pad to be occupied and closes; 1 closes, opens again when the
// pad is left, and on closing zaps (stage 3, stamped at t); 2 opens and closes again when the pad
// is taken; 3 starts the sparkler 0.3 s after the zap (stage 4, stamped again); 4 carries the
// sparkler along the arm for 4 s, then opens the arm (stage 5), halves the sparkler's loop and
// logs event 1. Leaving the pad in stage 4 stops the sparkler and opens the arm (stage 2). The
// hydraulics run while the arm moves. Answers true on the frame that enters stage 5, so that the
// world shows its own words then.
bool runArmStages(int& stage, double& stageStart, double t, bool occupied, Rotator& arm,
                  SoundPlayer& sound, Sparkler& spark, KeyManager& keys);

} // namespace mission
