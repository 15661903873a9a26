#pragma once

#include "platform/RegularFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FunctionParser;
struct KeyState;
struct PilotItf;
struct PilotItfCallbacks;

// The values a world hands to SimpleItf::eval at each control tick: one array per kind of
// expression, each holding the world's own variables in the order of that kind's variable list
// (the active context's, the pilot functions', the input scripts', the trigger equations', the
// displays' and the parabola's). The world owns the arrays; a null array reads as zeros.
struct SimpleVarVals {
    double* ctxVals = nullptr;
    double* funcVals = nullptr;
    double* inpVals = nullptr;
    double* trigVals = nullptr;
    double* dispVals = nullptr;
    double* pblaVals = nullptr;
};

// The student-equation interface. A world clears it, tells it which constants and variables
// each kind of expression may use and how many contexts there are, then parses its parse file;
// after a successful parse the world evaluates it at every control tick. Every message of the
// set-up operations is one line on standard output; the parse reports into "parseLog.txt" in
// the default folder.
class SimpleItf {
public:
    // The kinds of expression, each with its own variable list and constants.
    enum class Kind { Context, PilotFunction, Input, Trigger, Display, Parabola };

    static constexpr int funcsPerContext = 4;
    static constexpr int aliasGroupCount = 3;
    static constexpr int parabolaCoeffCount = 3;
    static constexpr int parabolaConstCount = 4;
    static constexpr int parabolaVarCount = 2;
    static constexpr int maxSettings = 16;
    static constexpr int buttonSlots = 17;
    static constexpr int defaultMaxDisplays = 8;
    // The most a parse file may hold: a larger one is refused unread, like an unreadable one, so
    // that a file a student replaced or let grow can neither exhaust the memory nor stall a
    // frame. A parse file holds a few kilobytes. The worlds that read a parse file of their own
    // take the same limit.
    static constexpr std::size_t kParseFileLimit = 1 << 20;
    // The stick axes and arrow keys every expression knows, right after its own variables.
    static constexpr int pilotVarCount = 16;
    static const char* const stickVarNames;
    static const char* const arrowVarNames;

    SimpleItf();
    ~SimpleItf();
    SimpleItf(const SimpleItf&) = delete;
    SimpleItf& operator=(const SimpleItf&) = delete;

    // Set-up, before parsing. clear frees everything the last world set up or parsed; the
    // folders, the time tag, the parsed text and the fallback notice stay.
    void clear();
    void initContexts(int count, const std::string& resultNames, bool contextFirst);
    void setCtxResultAliases(const std::string& aliasNames);
    void setActiveCtx(int context);

    void setConsts(int count, const std::string* names, const double* values);
    void setCtxConsts(int context, int count, const std::string* names, const double* values);
    void setFuncConsts(int count, const std::string* names, const double* values);
    void setTrigConsts(int count, const std::string* names, const double* values);
    void setDispConsts(int count, const std::string* names, const double* values);
    // Exactly parabolaConstCount names and values.
    void setPblaConsts(const std::string* names, const double* values);

    void setVars(int count, const std::string& list);
    void setCtxVars(int context, int count, const std::string& list);
    void setFuncVars(int count, const std::string& list);
    void setTrigVars(int count, const std::string& list);
    void setDispVars(int count, const std::string& list);
    // Exactly parabolaVarCount names.
    void setPblaVars(const std::string& list);

    // Both folders end with "/".
    void setFolders(const std::string& defaultFolder, const std::string& dataFolder);
    const std::string& defaultFolder() const { return defaultFolder_; }
    const std::string& dataFolder() const { return dataFolder_; }

    // Reads the parse file: the student's own in the data folder's "parseFiles/" when tryCustom
    // is set and it exists, else the default in the default folder's "parseDefaults/" (also in
    // place of an own file that cannot be read, with the fallback notice below). True when the
    // whole file was read, every count matched the world's and every expression parsed. Every
    // report in the parse log names the line of the file it is about.
    bool parse(const std::string& fileName, int nInputs, int nDiscreteInputs, bool tryCustom);

    // A parse file as a world's entry reads it ahead, off the frame loop (the data folder's
    // drive may be slow to answer): what parse reads, as it reads it, the student's own first,
    // then the default where the own one was not read.
    struct ReadAhead {
        std::vector<platform::FileRead> files;
    };
    // Reads the parse file of that name from the folders (as setFolders takes them) as parse
    // would with tryCustom set; on any thread: it touches nothing of a SimpleItf. answered (when
    // given) is called after each call the drive has answered.
    static ReadAhead readAhead(const std::string& defaultFolder, const std::string& dataFolder,
                               const std::string& fileName,
                               const std::function<void()>& answered = {});
    // The files read ahead for the next parse, which takes from them what it reads of the same
    // paths (and reads the others); an empty one forgets them.
    void takeReadAhead(ReadAhead files) { readAhead_ = std::move(files); }
    // Parses one expression of a kind over that kind's variable list, with the kind's constants
    // defined first; index is the pilot function's index, or the context's for a context
    // function. The expression parser's answer: -1 on success, else the error's position. A
    // text too long or too deeply nested to parse safely is refused at the first character past
    // the bound, without reaching the parser.
    int parseExpr(Kind kind, FunctionParser& parser, const std::string& expression, int index);
    // A trigger's condition as an expression that crosses zero, with its crossing direction.
    static std::string convertTriggerCondition(const std::string& condition, int& direction);

    bool isParsed() const { return parsed_; }
    // The text the last parse read, as the reader took it (a leading byte-order mark passed
    // over): the student's own file or the default, whichever flew, parsed or not; empty when
    // no file could be read. At most kParseFileLimit bytes. What the records copy of the
    // parse file, so that they hold what flew and never read the file a second time.
    const std::string& parsedText() const { return parsedText_; }
    // One line for the screen when the last parse flew the default because the student's own
    // file is there but cannot be read ("Your freeFall.txt cannot be read (it is a folder):
    // flying the default"); empty otherwise. It belongs to the world that parsed: the game
    // forgets it when it enters another world.
    const std::string& fallbackNotice() const { return fallbackNotice_; }
    void forgetFallbackNotice() { fallbackNotice_.clear(); }

    // What the world set up, as an expression of a kind reads it besides the sixteen pilot
    // variables: the world's own variables in the order of their list, then the kind's constants
    // (index: the context, for a context function; nothing for a context the world has not set
    // up). The parse-file guide names the same, world by world.
    std::vector<std::string> worldNames(Kind kind, int index = 0) const;
    int contextCount() const { return static_cast<int>(contexts_.size()); }
    // The names the context results go by: the result names, then the aliases when set.
    std::vector<std::string> contextResultNames() const;

    // A category input that the world sets by value (setDiscreteInputValue): each value it sets
    // and what the world does with it ("hold the line"). A file whose input has no category of
    // such a value still parses, and flies; at the end of a parse that succeeds the parse log
    // names the input's line and what the world cannot do, and the console says the same.
    struct CategoryUse {
        int value = 0;
        std::string does;
    };
    void expectCategoryValues(int discreteInput, std::vector<CategoryUse> uses);

    // Selections and results.
    void setScriptIdx(int input, int script);
    void setDiscreteInputActiveIdx(int discreteInput, int category);
    // Moves the discrete input to its first category of the value, as setDiscreteInputActiveIdx
    // does by index. False, and nothing changes, when it has no category of that value.
    bool setDiscreteInputValue(int discreteInput, int value);
    std::string getScriptName() const;
    // The active script of an input; -1 before a parse or for an input the file does not have.
    int getScriptIdx(int input) const;
    std::string getDisplayName(int display) const;
    double getDisplayVal(int display) const;
    double getCtxVal(int result) const;
    void getParabolaCoeffs(double coeffs[parabolaCoeffCount]) const;
    int getDiscreteSettings() const;
    // How many pilot functions, triggers and switches the file gave (0 before a parse).
    int pilotFunctionCount() const { return static_cast<int>(pilotFunctions_.size()); }
    int triggerCount() const { return static_cast<int>(triggers_.size()); }
    int switchCount() const { return static_cast<int>(switches_.size()); }

    // Evaluates every expression with the world's values and the pilot's sticks and arrows
    // (all 0 unless inputEnabled), handles button presses and triggers, and writes one result
    // per input and per discrete input. Result bits: 1 when a switch changed a script or
    // category, 2 when a trigger fired.
    int eval(const SimpleVarVals& values, double* inputResults, int* discreteResults,
             bool inputEnabled);
    // Retired forms: each only writes its line.
    int eval(double* inputResults, int* discreteResults);
    void evalDisplays();
    // Every input back on script 0, every discrete input on its default, every trigger disarmed.
    void resetInputs();

    // Buttons, switches and triggers. Button slots 1 to 8 are the pilot's buttons 1 to 8 and
    // slots 13 to 16 the hat's left, down, right and up; the others never press.
    bool pollButtons();
    bool applyButtonActions(int button);
    void armTriggers(int button);
    bool fireTriggers();
    // Re-derives the armed triggers' pending actions after an input (discrete false) or a
    // discrete input (discrete true) has taken a new value: an action that would set the same
    // value is no longer pending, and a trigger with nothing pending is disarmed.
    void updateTriggerArming(int input, int value, bool discrete);
    // Whether an armed trigger would fire with these values; changes nothing.
    bool testTriggers(const SimpleVarVals& values);
    bool anyTriggersArmed() const;
    // Names ("TrigA", "TrigB", ...) and current values of up to maxTriggerDisplays armed
    // triggers; answers how many were filled.
    static constexpr int maxTriggerDisplays = 8;
    int getArmedTriggerDisplays(std::string names[maxTriggerDisplays],
                                double values[maxTriggerDisplays]) const;
    static std::string triggerName(int trigger);

    // Shared with the whole program; set by the worlds before the first evaluation.
    KeyState* keyState = nullptr;
    PilotItf* pilotItf = nullptr;
    // How many display lines are parsed; a world may change it between clear and parse.
    int maxDisplays = defaultMaxDisplays;

    // Read by the worlds after parsing: the file's time tag, the number of displays parsed and
    // their values of the last evaluation (nDisplays of them).
    std::int32_t timeTag = 0;
    int nDisplays = 0;
    std::vector<double> displayValues;

    // The settings the file gave (at most maxSettings of each).
    int nCtsSettings = 0;
    std::array<double, maxSettings> ctsSettings{};
    int nDiscSettings = 0;
    std::array<int, maxSettings> discSettings{};
    int nPlots = 0;

private:
    struct Constants {
        std::vector<std::string> names;
        std::vector<double> values;
    };
    // A kind's own variables as the world gave them: the count it claims and the list.
    struct Variables {
        int count = 0;
        std::string list;
    };
    struct Context {
        Constants constants;
        Variables variables;
        std::array<std::unique_ptr<FunctionParser>, funcsPerContext> functions;
    };
    struct Input {
        std::string name;
        std::vector<std::string> scriptNames;
        std::vector<std::unique_ptr<FunctionParser>> scripts;
        int active = 0;
    };
    struct DiscreteInput {
        std::string name;
        std::vector<std::string> categoryNames;
        std::vector<int> categoryValues;
        int defaultCategory = 0;
        int active = 0;
        int line = 0; // the line of its NewCatInput in the file
    };
    // One action of a switch or trigger: the input (or discrete input) it sets and its action
    // value; a trigger also keeps the value it will set when it fires.
    struct Action {
        int target = 0;
        int value = 0;
        int pendingValue = 0;
        bool pending = false;
    };
    struct Trigger {
        int button = 0;
        bool armed = false;
        int direction = 0;
        std::unique_ptr<FunctionParser> equation;
        double current = 0.0;
        double previous = 0.0;
        std::vector<Action> scriptActions;
        std::vector<Action> categoryActions;
    };
    struct Switch {
        int button = 0;
        std::vector<Action> scriptActions;
        std::vector<Action> categoryActions;
    };
    // A kind's value array, laid out as its variable list: the world's own values, the sixteen
    // pilot variables, the context results (once per name group) and the pilot results.
    struct Buffer {
        std::vector<double> values;
        int ownSlots = 0;  // names in the kind's own list
        int copied = 0;    // world values copied in: the smaller of its count and ownSlots
        int pilotAt = 0;   // first of the sixteen pilot variables
        int contextAt = 0; // first context-result slot
        std::vector<int> contextResult; // for each context slot, the result it carries
        int pfAt = 0;                   // first pilot-function result
        int pfCount = 0;
    };

    class Reader;

    static std::string customPath(const std::string& dataFolder, const std::string& fileName);
    static std::string defaultPath(const std::string& defaultFolder, const std::string& fileName);
    // A file parse reads: from the files read ahead when they hold its path, else from its drive.
    static platform::WholeFile readFile(const ReadAhead& ahead, const std::string& path,
                                        std::string& text, std::string& reason);

    const PilotItfCallbacks* callbacks() const;
    void readPilotInputs(bool inputEnabled);
    void fill(Buffer& buffer, const double* worldValues) const;
    void evalContextsAndPilotFunctions(const SimpleVarVals& values);
    void evalActiveContext(const double* worldValues);
    void evalPilotFunctions(const double* worldValues);
    static int scriptAfter(int active, int value, int count);
    static int categoryAfter(int active, int defaultCategory, int value, int count);
    bool anyPending(const Trigger& trigger) const;
    static bool crosses(double before, double after, int direction);

    const Constants& constantsOf(Kind kind, int index) const;
    const Variables& variablesOf(Kind kind, int index) const;
    bool hasContexts() const { return !contexts_.empty(); }
    std::string contextNameList() const;
    Buffer makeBuffer(const Variables& own, bool withContexts, int pfCount) const;
    void makeBuffers();
    bool refusedAfterParse(const char* operation) const;
    // The parse log's and the console's notice of each category value the world sets a discrete
    // input to and the file's input lacks.
    void noteMissingCategories(const std::string& fileName);
    bool contextInRange(int context) const;
    static void setConstants(Constants& constants, int count, const std::string* names,
                             const double* values);
    static void setVariables(Variables& variables, int count, const std::string& list);

    bool parsed_ = false;
    ReadAhead readAhead_;
    std::ofstream log_;
    std::string parsedText_;
    std::string fallbackNotice_;
    // The message of parseExpr's last error: the expression parser's, or the bound's.
    std::string parseMessage_;
    std::string defaultFolder_ = "./";
    std::string dataFolder_ = "../zelNoDelete/";

    bool contextFirst_ = true;
    std::string resultNames_;
    int aliasGroups_ = 0;
    std::string aliasNames_;
    int activeContext_ = 0;
    std::vector<Context> contexts_;
    std::vector<double> contextResults_;

    Constants funcConstants_;
    Variables funcVariables_;
    std::vector<std::unique_ptr<FunctionParser>> pilotFunctions_;
    std::vector<double> pilotResults_;

    Constants inputConstants_;
    Variables inputVariables_;
    std::vector<Input> inputs_;
    std::vector<DiscreteInput> discreteInputs_;
    std::vector<std::vector<CategoryUse>> categoryUses_; // by discrete input

    Constants triggerConstants_;
    Variables triggerVariables_;
    std::vector<Trigger> triggers_;
    std::vector<Switch> switches_;

    Constants displayConstants_;
    Variables displayVariables_;
    std::vector<std::string> displayNames_;
    std::vector<std::unique_ptr<FunctionParser>> displays_;

    bool parabolaDefined_ = false;
    std::array<std::unique_ptr<FunctionParser>, parabolaCoeffCount> parabola_;
    std::array<double, parabolaCoeffCount> parabolaCoeffs_{};
    Constants parabolaConstants_;
    Variables parabolaVariables_;

    std::array<std::uint8_t, buttonSlots> buttons_{};
    std::array<std::uint8_t, buttonSlots> previousButtons_{};

    std::vector<Buffer> contextBuffers_;
    Buffer funcBuffer_;
    Buffer inputBuffer_;
    Buffer triggerBuffer_;
    Buffer displayBuffer_;
    Buffer parabolaBuffer_;
    std::array<double, 8> pilotInputs_{};
};
