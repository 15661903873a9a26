// The parse-file reader. The file is read strictly, section by section in a fixed order; the
// first line that does not fit ends the parse with a report in "parseLog.txt". Counts read from
// the file never size anything in advance: inputs, categories, triggers, switches and displays
// are added as their lines are read, so a damaged count fails at the next line that is not
// there, in bounded memory.
#include "equations/SimpleItf.h"
#include "framework/PlainText.h"
#include "framework/TextNumbers.h"
#include "platform/Calendar.h"
#include "platform/RegularFile.h"
#include "toolkit/FieldList.h"

#include <algorithm>
#include <cstdio>
#include <fparser.hh>
#include <iostream>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <utility>

using Tarn::toInt;
using Tarn::toReal;

namespace {

// The value split a second time at its own colon, into outputs that start empty: a value
// without that colon gives two empty texts, never what an earlier line held.
void splitInner(const std::string& value, std::string& first, std::string& second) {
    first.clear();
    second.clear();
    splitKeyValue(value, first, second);
}

// The C library's asctime form of a moment ("Mon Dec 14 09:05:03 2026"), ending with its line
// break.
std::string asctimeText(const platform::CalendarTime& t) {
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n",
                  weekdays[std::clamp(t.weekday, 0, 6)], months[std::clamp(t.month, 0, 11)],
                  t.dayOfMonth, t.hour, t.minute, t.second, t.year);
    return text;
}

std::string indexed(const char* key, int index) {
    return key + std::to_string(index);
}

} // namespace

class SimpleItf::Reader {
public:
    Reader(SimpleItf& itf, std::istream& in) : itf_(itf), in_(in), log_(itf.log_) {}

    bool read(int nInputs, int nDiscreteInputs) {
        return timeTag() && order() && contexts() && pilotFunctions() &&
               counts(nInputs, nDiscreteInputs) && inputs() && discreteInputs() && triggers() &&
               switches() && displays() && plots() && parabola() && settings();
    }

private:
    // Reads the next line: its text up to the line feed, a carriage return before it dropped.
    // atEnd_ tells that the read reached the end of the file (the last line had no line feed,
    // or nothing was left); pastEnd_ that nothing was left, and the line is empty. A line that
    // is no line of a parse file ends the parse with a report naming it, and false: one holding
    // a NUL byte (the expression reader would end the line there, so it would run cut short),
    // one holding a carriage return before its end (a file whose lines end with CR alone reads
    // as one line), and an empty one.
    bool next() {
        line_.clear();
        pastEnd_ = !std::getline(in_, line_);
        atEnd_ = pastEnd_ || in_.eof();
        if (pastEnd_) {
            return true;
        }
        ++lineNumber_;
        if (!line_.empty() && line_.back() == '\r') {
            line_.pop_back();
        }
        if (line_.find('\0') != std::string::npos) {
            log_ << "PARSE ERROR: line " << lineNumber_
                 << " holds a NUL byte; a parse file is plain text.\n";
            return false;
        }
        const std::size_t carriageReturn = line_.find('\r');
        if (carriageReturn != std::string::npos) {
            log_ << "PARSE ERROR: line " << lineNumber_ << ", "
                 << shown(line_.substr(0, carriageReturn))
                 << ", ends with a carriage return alone (CR); a parse file's lines end with a "
                    "line feed (LF, or CR LF).\n";
            return false;
        }
        if (line_.empty()) {
            log_ << "PARSE ERROR: line " << lineNumber_
                 << " is empty: a parse file has no empty lines.\n";
            return false;
        }
        return true;
    }

    // The start of a line as a report shows it: quoted, cut after 40 characters.
    static std::string shown(const std::string& text) {
        constexpr std::size_t kShown = 40;
        return "\"" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "\"";
    }

    // The place of a report in the student's file: the line just read, or past the end the line
    // that is not there.
    std::string where() const {
        return "line " + std::to_string(pastEnd_ ? lineNumber_ + 1 : lineNumber_) + ": ";
    }

    void internalError(const std::string& got, const std::string& expected) {
        log_ << "INTERNAL ERROR: " << where() << "got " << got << "; expected " << expected << "\n";
    }

    // Splits a line that must hold a key into key_ and value_. A line without a colon, or with
    // nothing before its first one, has no key: it ends the parse with a report that shows the
    // line's start and what was expected there, and false.
    bool split(const std::string& expected) {
        if (pastEnd_) {
            internalError("end of file", expected);
            return false;
        }
        const std::size_t colon = line_.find(':');
        if (colon == std::string::npos || colon == 0) {
            log_ << "PARSE ERROR: line " << lineNumber_
                 << (colon == 0 ? " starts with its colon: " : " has no colon: ") << shown(line_)
                 << "; expected " << expected << "\n";
            return false;
        }
        splitKeyValue(line_, key_, value_);
        return true;
    }

    // A keyed line split into key_ and value_; true when its key is one of the expected ones.
    bool keyed(const std::string& expected, const std::string& alternative,
               const std::string& report) {
        if (!next() || !split(report)) {
            return false;
        }
        if (key_ != expected && key_ != alternative) {
            // Blanks round the key cannot be seen in "got nScripts ; expected nScripts".
            const std::string_view bare = Tarn::withoutBlankEnds(key_);
            if (bare != key_ && (bare == expected || bare == alternative)) {
                log_ << "PARSE ERROR: " << where() << "the key " << shown(key_)
                     << " holds blanks; nothing may stand before the key or between it and its "
                        "colon.\n";
                return false;
            }
            internalError(key_, report);
            return false;
        }
        return true;
    }
    bool keyed(const std::string& expected) { return keyed(expected, expected, expected); }

    // A line that closes a block, compared whole. What follows its colon is named: blanks there
    // cannot be seen in the report of the whole line.
    bool closing(const std::string& expected) {
        if (!next()) {
            return false;
        }
        if (pastEnd_) {
            internalError("end of file", expected);
            return false;
        }
        if (line_ == expected) {
            return true;
        }
        if (line_.compare(0, expected.size(), expected) == 0) {
            const std::string rest = line_.substr(expected.size());
            const bool onlyBlanks = rest.find_first_not_of(" \t") == std::string::npos;
            const std::string follows = !onlyBlanks ? shown(rest)
                                                    : std::to_string(rest.size()) +
                                                          (rest.size() == 1 ? " blank" : " blanks");
            log_ << "PARSE ERROR: " << where() << expected << " is followed by " << follows
                 << "; nothing may follow the colon.\n";
            return false;
        }
        internalError(line_, expected);
        return false;
    }

    // A line whose key is not checked (pilot functions, displays).
    bool anyKey(const std::string& expected) { return next() && split(expected); }

    // Parses an expression of a kind; on an error writes the three-line report, the caret
    // under the offending character.
    // label is null where the report has none.
    bool expression(Kind kind, FunctionParser& parser, const std::string& text, int index,
                    const std::string* label) {
        const int at = itf_.parseExpr(kind, parser, text, index);
        if (at < 0) {
            return true;
        }
        log_ << "PARSE ERROR: " << where() << (label != nullptr ? *label + ": " : "")
             << itf_.parseMessage_ << "\n";
        log_ << "   " << text << "\n";
        const std::size_t column = std::min(static_cast<std::size_t>(at), text.size() + 1);
        log_ << "   " << std::string(column, ' ') << "^\n";
        return false;
    }

    bool timeTag() {
        if (!keyed("timeTag")) {
            return false;
        }
        itf_.timeTag = toInt(value_);
        log_ << "Successfully retreived time tag.\n\n";
        return true;
    }

    bool order() {
        if (!keyed("ctxFirst")) {
            return false;
        }
        const bool contextFirst = value_ != "N";
        log_ << (contextFirst
                     ? "Context-specific functions to be evaluated before pilot functions."
                     : "Pilot functions to be evaluated before context-specific functions.")
             << "\n";
        if (contextFirst != itf_.contextFirst_) {
            internalError("Mismatch", "ctxFirst");
            return false;
        }
        return true;
    }

    bool contexts() {
        if (!keyed("nFunctionContexts")) {
            return false;
        }
        const int count = toInt(value_);
        log_ << "Number of contexts = " << count << "\n";
        const int worldCount = static_cast<int>(itf_.contexts_.size());
        if (count != worldCount) {
            internalError(std::to_string(count), "nFunctionContexts mismatch");
            return false;
        }
        if (worldCount == 0) {
            return true;
        }
        if (!keyed("nFunctionPerContext")) {
            return false;
        }
        const int perContext = toInt(value_);
        log_ << "Number of functions per context = " << perContext << "\n";
        if (perContext != funcsPerContext) {
            internalError(std::to_string(perContext), "nFuncsPerCtx mismatch");
            return false;
        }
        for (int c = 0; c < worldCount; ++c) {
            for (int f = 0; f < funcsPerContext; ++f) {
                const std::string key = "ctxFunc" + std::to_string(c) + std::to_string(f);
                if (!keyed(key)) {
                    return false;
                }
                auto& parser = *itf_.contexts_[static_cast<std::size_t>(c)]
                                    .functions[static_cast<std::size_t>(f)];
                if (!expression(Kind::Context, parser, value_, c, &key)) {
                    return false;
                }
                log_ << "Parse success: " << key << "\n";
            }
        }
        return true;
    }

    bool pilotFunctions() {
        if (!keyed("nPilotFuncs")) {
            return false;
        }
        const int count = toInt(value_);
        log_ << "Number of pilot functions = " << count << "\n";
        for (int i = 0; i < count; ++i) {
            if (!anyKey("pilot function " + std::to_string(i))) {
                return false;
            }
            itf_.pilotFunctions_.push_back(std::make_unique<FunctionParser>());
            if (!expression(Kind::PilotFunction, *itf_.pilotFunctions_.back(), value_, i, &key_)) {
                return false;
            }
            log_ << "Parse success: " << key_ << "\n";
        }
        log_ << "\n";
        return true;
    }

    bool counts(int nInputs, int nDiscreteInputs) {
        if (!keyed("nInputs")) {
            return false;
        }
        inputCount_ = toInt(value_);
        log_ << "Number of Inputs = " << inputCount_ << "\n";
        if (inputCount_ != nInputs) {
            log_ << "ERROR: " << where()
                 << "Number of inputs in parse file does not match that requested by world.\n";
            return false;
        }
        if (!keyed("nBoolInputs", "nCatInputs", "(nBoolInputs||nCatInputs)")) {
            return false;
        }
        discreteCount_ = toInt(value_);
        log_ << "Number of discrete inputs = " << discreteCount_ << "\n";
        if (discreteCount_ != nDiscreteInputs) {
            log_ << "ERROR: " << where()
                 << "Number of discrete inputs in parse file does not match that requested.\n";
            return false;
        }
        return true;
    }

    bool inputs() {
        for (int w = 0; w < inputCount_; ++w) {
            if (!keyed(indexed("NewInput", w))) {
                return false;
            }
            itf_.inputs_.emplace_back();
            Input& input = itf_.inputs_.back();
            input.name = value_;
            log_ << "\nInput" << w << ": " << input.name << "\n";
            if (!keyed("nScripts")) {
                return false;
            }
            const int scripts = toInt(value_);
            log_ << "Number of scripts = " << scripts << "\n";
            for (int a = 0; a < scripts; ++a) {
                if (!keyed(indexed("NewScript", a))) {
                    return false;
                }
                input.scriptNames.push_back(value_);
                log_ << "Script" << a << ": " << value_ << "\n";
                if (!keyed(indexed("inp", w))) {
                    return false;
                }
                input.scripts.push_back(std::make_unique<FunctionParser>());
                if (!expression(Kind::Input, *input.scripts.back(), value_, 0, nullptr)) {
                    return false;
                }
                log_ << "Parse success. \n";
                if (!closing(indexed("EndScript", a) + ":")) {
                    return false;
                }
            }
            if (!closing(indexed("EndInput", w) + ":")) {
                return false;
            }
        }
        return true;
    }

    bool discreteInputs() {
        for (int w = 0; w < discreteCount_; ++w) {
            if (!keyed(indexed("NewCatInput", w))) {
                return false;
            }
            itf_.discreteInputs_.emplace_back();
            DiscreteInput& input = itf_.discreteInputs_.back();
            input.name = value_;
            input.line = lineNumber_;
            log_ << "\nDiscrete Input" << w << ": " << input.name << "\n";
            if (!keyed("nCats")) {
                return false;
            }
            const int categories = toInt(value_);
            for (int j = 0; j < categories; ++j) {
                if (!keyed(indexed("cat", j))) {
                    return false;
                }
                std::string key;
                std::string name;
                int number = 0;
                parseNameIntRest(line_, key, number, name);
                input.categoryNames.push_back(name);
                input.categoryValues.push_back(number);
                log_ << "Category" << j << ": " << name << ": val = " << number << "\n";
            }
            if (!keyed("default")) {
                return false;
            }
            input.defaultCategory = toInt(value_);
            input.active = input.defaultCategory;
        }
        return true;
    }

    // "nActions:a" or "nActionsByType:a:c".
    bool actionCount(const std::string& report, int& scriptCount, int& categoryCount) {
        if (!keyed("nActions", "nActionsByType", report)) {
            return false;
        }
        if (key_ == "nActions") {
            scriptCount = toInt(value_);
            categoryCount = 0;
        } else {
            std::string first;
            std::string second;
            splitInner(value_, first, second);
            scriptCount = toInt(first);
            categoryCount = toInt(second);
        }
        return true;
    }

    bool actions(std::vector<Action>& list, int count, bool discrete) {
        for (int k = 0; k < count; ++k) {
            if (!keyed(indexed(discrete ? "catAction" : "action", k))) {
                return false;
            }
            std::string target;
            std::string value;
            splitInner(value_, target, value);
            Action action;
            action.target = toInt(target);
            action.value = toInt(value);
            list.push_back(action);
            log_ << (discrete ? "Processed Discrete Action on input "
                              : "Processed Action on input ")
                 << action.target << " of type " << action.value << "\n";
        }
        return true;
    }

    bool triggers() {
        if (!keyed("nTriggers")) {
            return false;
        }
        const int count = toInt(value_);
        log_ << "\nNumber of triggers = " << count << "\n";
        for (int i = 0; i < count; ++i) {
            if (!keyed(indexed("NewTrigger", i))) {
                return false;
            }
            itf_.triggers_.emplace_back();
            Trigger& trigger = itf_.triggers_.back();
            trigger.button = toInt(value_);
            log_ << "Trigger " << i << "\n";
            if (!keyed("eqn")) {
                return false;
            }
            std::string label;
            std::string condition;
            splitInner(value_, label, condition);
            const std::string equation =
                SimpleItf::convertTriggerCondition(condition, trigger.direction);
            trigger.equation = std::make_unique<FunctionParser>();
            if (!expression(Kind::Trigger, *trigger.equation, equation, 0, nullptr)) {
                return false;
            }
            log_ << "eqn:" << trigger.direction << ": Parse success. \n";
            int scriptCount = 0;
            int categoryCount = 0;
            if (!actionCount("(nActions||nActionsByType", scriptCount, categoryCount) ||
                !actions(trigger.scriptActions, scriptCount, false) ||
                !actions(trigger.categoryActions, categoryCount, true) ||
                !closing(indexed("EndTrigger", i) + ":")) {
                return false;
            }
        }
        return true;
    }

    bool switches() {
        if (!keyed("nSwitches")) {
            return false;
        }
        const int count = toInt(value_);
        log_ << "\nNumber of switches = " << count << "\n";
        for (int i = 0; i < count; ++i) {
            if (!keyed(indexed("NewSwitch", i))) {
                return false;
            }
            itf_.switches_.emplace_back();
            Switch& button = itf_.switches_.back();
            button.button = toInt(value_);
            int scriptCount = 0;
            int categoryCount = 0;
            if (!actionCount("(nActions||nActionsByType)", scriptCount, categoryCount)) {
                return false;
            }
            log_ << "Switch " << i << " with "
                 << static_cast<long long>(scriptCount) + static_cast<long long>(categoryCount)
                 << " actions.\n";
            if (!actions(button.scriptActions, scriptCount, false) ||
                !actions(button.categoryActions, categoryCount, true) ||
                !closing(indexed("EndSwitch", i) + ":")) {
                return false;
            }
        }
        return true;
    }

    bool displays() {
        if (!keyed("nDisplays")) {
            return false;
        }
        const int count = toInt(value_);
        log_ << "\nNumber of displays = " << count << "\n";
        const int maximum = std::max(itf_.maxDisplays, 0);
        for (int i = 0; i < count; ++i) {
            if (!anyKey("Display")) {
                return false;
            }
            if (key_ != "Display") {
                internalError(key_, "Display");
                return false;
            }
            std::string name;
            std::string text;
            splitInner(value_, name, text);
            itf_.displayNames_.push_back(name);
            if (i >= maximum) {
                log_ << name << ": Maximum number of displays reached, ignoring.\n";
                continue;
            }
            itf_.displays_.push_back(std::make_unique<FunctionParser>());
            if (!expression(Kind::Display, *itf_.displays_.back(), text, 0, &name)) {
                return false;
            }
            log_ << name << ": Parse success. \n";
        }
        itf_.nDisplays = static_cast<int>(itf_.displays_.size());
        return true;
    }

    bool plots() {
        if (!keyed("nPlots")) {
            return false;
        }
        itf_.nPlots = toInt(value_);
        log_ << "\nNumber of plots = " << itf_.nPlots << "\n";
        return true;
    }

    bool parabola() {
        if (!keyed("defParabola", "nParabolas", "defParabola or nParabolas")) {
            return false;
        }
        itf_.parabolaDefined_ = value_ == "Y" || value_ == "1";
        log_ << "\n" << (itf_.parabolaDefined_ ? "Parabola Defined" : "No parabola") << "\n";
        if (!itf_.parabolaDefined_) {
            return true;
        }
        for (int k = 0; k < parabolaCoeffCount; ++k) {
            if (!keyed(indexed("pblaCoeff0", k))) {
                return false;
            }
            auto& coefficient = itf_.parabola_[static_cast<std::size_t>(k)];
            coefficient = std::make_unique<FunctionParser>();
            if (!expression(Kind::Parabola, *coefficient, value_, 0, &value_)) {
                return false;
            }
            log_ << value_ << ": Parse success. \n";
        }
        return true;
    }

    // One group of settings: its count, then its lines; values past the room are logged and
    // dropped; stored tells how many were kept.
    template <typename T>
    bool settingGroup(const char* title, const char* lineKey, std::array<T, maxSettings>& values,
                      int& stored) {
        const int count = toInt(value_);
        log_ << "\nNumber of " << title << " settings = " << count << "\n";
        stored = 0;
        for (int i = 0; i < count; ++i) {
            if (!keyed(indexed(lineKey, i))) {
                return false;
            }
            if (i >= maxSettings) {
                log_ << key_ << ": Maximum number of settings reached, ignoring.\n";
                continue;
            }
            T& value = values[static_cast<std::size_t>(i)];
            if constexpr (std::is_same_v<T, double>) {
                value = toReal(value_);
            } else {
                value = toInt(value_);
            }
            log_ << key_ << ":" << value << "\n";
            stored = i + 1;
        }
        return true;
    }

    // Present only when the parabola section is not the end of the file.
    bool settings() {
        if (!next()) {
            return false;
        }
        if (atEnd_) {
            return true;
        }
        if (!split("nCtsSettings")) {
            return false;
        }
        if (key_ != "nCtsSettings") {
            internalError(key_, "nCtsSettings");
            return false;
        }
        if (!settingGroup("continuous", "ctsSetting", itf_.ctsSettings, itf_.nCtsSettings)) {
            return false;
        }
        if (!keyed("nDiscSettings")) {
            return false;
        }
        return settingGroup("discrete", "discSetting", itf_.discSettings, itf_.nDiscSettings) &&
               fileEnds();
    }

    // After the settings the file ends. A further line is checked as a line anywhere else is:
    // an empty one is reported as empty, any other as a line the reader did not expect.
    bool fileEnds() {
        if (!next()) {
            return false;
        }
        if (pastEnd_) {
            return true;
        }
        const std::string expected = "the end of the file";
        if (split(expected)) {
            internalError(key_, expected);
        }
        return false;
    }

    SimpleItf& itf_;
    std::istream& in_;
    std::ofstream& log_;
    std::string line_;
    std::string key_;
    std::string value_;
    bool atEnd_ = false;
    bool pastEnd_ = false;
    int lineNumber_ = 0;
    int inputCount_ = 0;
    int discreteCount_ = 0;
};

std::string SimpleItf::convertTriggerCondition(const std::string& condition, int& direction) {
    for (const auto& [sign, crossing] :
         {std::pair{'=', 0}, std::pair{'>', 1}, std::pair{'<', -1}}) {
        const std::size_t at = condition.find(sign);
        if (at != std::string::npos) {
            direction = crossing;
            return condition.substr(0, at) + " - (" + condition.substr(at + 1) + ")";
        }
    }
    direction = 0;
    return condition;
}

void SimpleItf::noteMissingCategories(const std::string& fileName) {
    const std::size_t count = std::min(categoryUses_.size(), discreteInputs_.size());
    for (std::size_t w = 0; w < count; ++w) {
        const DiscreteInput& input = discreteInputs_[w];
        for (const CategoryUse& use : categoryUses_[w]) {
            if (std::find(input.categoryValues.begin(), input.categoryValues.end(), use.value) !=
                input.categoryValues.end()) {
                continue;
            }
            const std::string what = "line " + std::to_string(input.line) + ": category input " +
                                     std::to_string(w) + " (\"" + input.name +
                                     "\") has no category of value " + std::to_string(use.value) +
                                     "; the world cannot set it to " + std::to_string(use.value) +
                                     " to " + use.does + ".";
            log_ << "NOTICE: " << what << "\n";
            std::cout << fileName << ", " << what << std::endl;
        }
    }
}

bool SimpleItf::parse(const std::string& fileName, int nInputs, int nDiscreteInputs,
                      bool tryCustom) {
    // What an earlier parse read goes; the world's set-up stays.
    parsed_ = false;
    timeTag = 0;
    for (Context& context : contexts_) {
        for (auto& function : context.functions) {
            function = std::make_unique<FunctionParser>();
        }
    }
    pilotFunctions_.clear();
    inputs_.clear();
    discreteInputs_.clear();
    triggers_.clear();
    switches_.clear();
    displayNames_.clear();
    displays_.clear();
    nDisplays = 0;
    nPlots = 0;
    parabolaDefined_ = false;
    for (auto& coefficient : parabola_) {
        coefficient.reset();
    }
    nCtsSettings = 0;
    nDiscSettings = 0;
    parsedText_.clear();
    fallbackNotice_.clear();
    // What the entry read ahead serves this parse only: a later one reads the file as it is then.
    const ReadAhead ahead = std::exchange(readAhead_, {});

    const std::string logPath = defaultFolder_ + "parseLog.txt";
    log_.open(logPath, std::ios::out | std::ios::trunc);
    if (!log_.is_open()) {
        std::cout << "SimpleItf::parse: unable to open parse log: " << logPath << std::endl;
    }
    log_ << "Log file created: " << asctimeText(platform::calendar().now()) << "\n";

    // The file is read whole first: only a regular file is opened (a named pipe in its place
    // would hang the game), and one that cannot be read is named in the log.
    std::string text;
    std::string reason;
    std::string unreadable;
    bool found = false;
    if (tryCustom) {
        const std::string custom = customPath(dataFolder_, fileName);
        switch (readFile(ahead, custom, text, reason)) {
        case platform::WholeFile::Read:
            found = true;
            log_ << "Custom parse file found: " << custom << "\n";
            log_ << "It is a computer-generated file. Do not edit it directly.\n";
            break;
        case platform::WholeFile::Unreadable:
            log_ << "Custom parse file " << custom << " cannot be read: " << reason << ".\n";
            unreadable = reason;
            [[fallthrough]];
        case platform::WholeFile::Missing:
            log_ << "No custom parse file found.  Looking for default\n";
            break;
        }
    }
    if (!found) {
        const std::string fallback = defaultPath(defaultFolder_, fileName);
        switch (readFile(ahead, fallback, text, reason)) {
        case platform::WholeFile::Read:
            break;
        case platform::WholeFile::Unreadable:
            log_ << "Unable to read default parse file: " << fallback << ": " << reason << "\n";
            log_.close();
            return false;
        case platform::WholeFile::Missing:
            log_ << "Unable to find default parse file: " << fallback << "\n";
            log_.close();
            return false;
        }
        log_ << "Using default parse file.\n";
    }
    // The mark some editors put before UTF-8 text is no text: it is passed over, as a carriage
    // return before a line feed is.
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
        text.erase(0, kByteOrderMark.size());
        log_ << "The file starts with a UTF-8 byte-order mark, which is no text: passed over.\n";
    }
    parsedText_ = std::move(text);

    std::istringstream file(parsedText_);
    Reader reader(*this, file);
    if (!reader.read(nInputs, nDiscreteInputs)) {
        log_.close();
        return false;
    }
    noteMissingCategories(fileName);
    log_ << "\nPARSE FILE PROCESSED SUCCESSFULLY\n";
    log_.close();
    if (!unreadable.empty()) {
        fallbackNotice_ =
            "Your " + fileName + " cannot be read (" + unreadable + "): flying the default";
    }

    makeBuffers();
    resetInputs();
    for (Trigger& trigger : triggers_) {
        for (Action& action : trigger.scriptActions) {
            action.pending = false;
        }
        for (Action& action : trigger.categoryActions) {
            action.pending = false;
        }
    }
    parsed_ = true;
    return true;
}

std::string SimpleItf::customPath(const std::string& dataFolder, const std::string& fileName) {
    return dataFolder + "parseFiles/" + fileName;
}

std::string SimpleItf::defaultPath(const std::string& defaultFolder, const std::string& fileName) {
    return defaultFolder + "parseDefaults/" + fileName;
}

SimpleItf::ReadAhead SimpleItf::readAhead(const std::string& defaultFolder,
                                          const std::string& dataFolder,
                                          const std::string& fileName,
                                          const std::function<void()>& answered) {
    ReadAhead ahead;
    for (const std::string& path :
         {customPath(dataFolder, fileName), defaultPath(defaultFolder, fileName)}) {
        ahead.files.push_back(platform::readWholeFile(path, kParseFileLimit, answered));
        if (ahead.files.back().outcome == platform::WholeFile::Read) {
            break;
        }
    }
    return ahead;
}

platform::WholeFile SimpleItf::readFile(const ReadAhead& ahead, const std::string& path,
                                        std::string& text, std::string& reason) {
    for (const platform::FileRead& file : ahead.files) {
        if (file.path == path) {
            text = file.content;
            reason = file.reason;
            return file.outcome;
        }
    }
    return platform::readWholeFile(path, text, reason, kParseFileLimit);
}
