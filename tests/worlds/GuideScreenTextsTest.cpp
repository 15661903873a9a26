// Every text a world of the parse-file guide shows on screen stands in that world's section of the
// guide (docs/parse-files.md, "## Swingline" and so on), in double quotes, as the code writes it.
//
// The texts are gathered from the worlds' source files statically: every string literal of a
// world's own files in worlds/ (adjacent literals joined), and of the functions of another
// world's file that it shows as its own, less those the filter (offScreenRules, a short list of
// kinds with why) tells apart as console lines, records, file names, resources and names for the
// program. A literal that a format call fills in ("length: %.3f m") is split at its conversions
// into fixed parts, and a quoted text of the section must hold them in their order
// ("length: 10.000 m"); a literal joined to a value with "+" is checked part by part. A text
// without a letter ("%s: %.2f", "-----") names nothing and is not checked. The shared texts the
// guide gives before its worlds (the parse-error notice, the default file's notice) are not the
// worlds' own literals and are not asked of each section.
//
// A world's section is checked once it is written to that standard: kCheckedWorlds lists them,
// and whoever finishes a section adds its heading there. A world not listed is still read (its
// files must exist and their functions named), so that listing it is all it takes. A failure
// names the section, then each text it misses with its file and line.
#include "support/TempDir.h"
#include "toolkit/ScreenWriter.h"
#include "worlds/WorldNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- The worlds and their sources ----

// A function of a file that another world owns, whose texts the world shows as its own.
struct SharedFunction {
    std::string file; // under worlds/
    std::string function;
};

struct GuideWorld {
    std::string section;              // the guide's heading, after "## "
    std::vector<int> registryIndices; // the registry's indices of the world
    std::vector<std::string> registryNames;
    std::string files; // the world's own files in worlds/, as a pattern of their names
    std::vector<SharedFunction> shared = {};
};

const std::vector<GuideWorld>& guideWorlds() {
    static const std::vector<GuideWorld> worlds = {
        {"The practice squares", {3, 4}, {"prSquare", "prHPokey"}, "wPrSquare\\..*"},
        {"Rollo Practice",
         {11},
         {"rollPractice"},
         "wRolloP\\..*",
         {{"wRollo.cpp", "panelTexts"}, {"wRollo.cpp", "drawPanel"}}},
        {"Swingline", {12}, {"swing2"}, "wSwing2.*"},
        {"Landing", {13}, {"freeFallS11"}, "wFFallS11.*"},
        {"The swing practice course", {14}, {"swingPractice"}, "wSwingPractice.*"},
        {"Spiro", {15}, {"spiro"}, "wSpiro.*"},
        {"Pump", {17}, {"Pump"}, "wPump\\..*"},
        {"Pump2", {21}, {"Pump2"}, "wPump2\\..*", {{"wPump.cpp", "drawFrameTexts"}}},
        {"Drop", {23}, {"Drop"}, "wDrop.*"},
        {"Lift", {24}, {"Lift"}, "wLift.*"},
        {"Espoo", {26}, {"Tarzan"}, "wTarzan.*"},
    };
    return worlds;
}

// The sections written to the standard, whose texts the test checks. Add a world's section here
// when it names every text of the world.
const std::set<std::string> kCheckedWorlds = {
    "The practice squares",
    "Rollo Practice",
    "Landing",
    "Pump",
    "Pump2",
    "Drop",
    "Lift",
    "Espoo",
    "Swingline",
    "The swing practice course",
    "Spiro",
};

// ---- String literals of a source file ----

struct Literal {
    std::string text;
    int line = 0;
    std::string function;             // the function it stands in; empty outside any
    std::vector<std::string> callers; // the calls and braced lists round it, outermost first
    std::string assignee;             // the name its statement assigns to, if any
    std::string buffer; // what it is written into: a stream ("line << ...") or snprintf's buffer
    std::set<std::string> bufferCalls; // the calls of its function that take that buffer
};

bool identStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// A literal's escapes undone, as far as the worlds' texts use them.
char unescaped(char c) {
    switch (c) {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    default:
        return c;
    }
}

// The string literals of a C++ source, each with where it stands: the enclosing function (the
// braces after a parameter list outside any function), the calls and braced lists it is an
// argument of, its statement's assignee, and what it is written into and where that goes.
// Comments, character literals and preprocessor lines are passed over.
std::vector<Literal> literalsOf(const std::string& src) {
    struct Opener {
        char kind; // '(' or '{'
        std::string name;
        bool function = false;
        bool nameSpace = false;
        bool block = false;        // a block of statements (a function's too)
        std::string firstArgument; // a call's first token, when an identifier
        bool empty = true;         // no token inside yet
    };
    struct CallArgument {
        std::string function, call, identifier;
    };
    std::vector<Opener> open;
    std::vector<Literal> out;
    std::vector<CallArgument> arguments;
    std::string previous;       // the previous token: an identifier, or its first character
    std::string lastIdent;      // the last identifier
    std::string pendingName;    // the name before the last parameter list outside a function
    std::string assignee;       // the identifier before the statement's first "="
    std::string statementFirst; // the statement's first identifier ("std" passed over)
    bool streaming = false;     // the statement has had a "<<"
    bool namespaceSeen = false; // the statement began with "namespace"
    std::string function;
    bool joinNext = false; // the previous token was a literal: the next one joins it
    int line = 1;
    const auto inFunction = [&open] {
        return std::any_of(open.begin(), open.end(), [](const Opener& o) { return o.function; });
    };
    const auto inParentheses = [&open] {
        return std::any_of(open.begin(), open.end(), [](const Opener& o) { return o.kind == '('; });
    };
    const auto endStatement = [&] {
        assignee.clear();
        statementFirst.clear();
        streaming = false;
        namespaceSeen = false;
    };
    const auto token = [&](const std::string& t) {
        if (!open.empty() && open.back().empty) {
            open.back().empty = false;
            if (identStart(t[0])) {
                open.back().firstArgument = t;
            }
        }
        previous = t;
    };
    std::size_t i = 0;
    const std::size_t n = src.size();
    bool lineStart = true;
    while (i < n) {
        const char c = src[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') { // a preprocessor line, with its continuations
            while (i < n && src[i] != '\n') {
                if (src[i] == '\\' && i + 1 < n && src[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (src.compare(i, 2, "//") == 0) {
            while (i < n && src[i] != '\n') {
                ++i;
            }
            continue;
        }
        if (src.compare(i, 2, "/*") == 0) {
            const std::size_t end = src.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? n : end + 2;
            line += static_cast<int>(std::count(src.begin() + static_cast<long>(i),
                                                src.begin() + static_cast<long>(stop), '\n'));
            i = stop;
            continue;
        }
        if (c == '"') {
            const int at = line;
            std::string text;
            for (++i; i < n && src[i] != '"'; ++i) {
                if (src[i] == '\\' && i + 1 < n) {
                    text += unescaped(src[++i]);
                } else {
                    text += src[i];
                }
            }
            ++i;
            if (joinNext) {
                out.back().text += text;
                continue;
            }
            Literal literal;
            literal.text = text;
            literal.line = at;
            literal.function = function;
            const Opener* call = nullptr;
            for (const Opener& o : open) {
                if (!o.block) {
                    literal.callers.push_back(o.name);
                    if (o.kind == '(' && !o.name.empty()) {
                        call = &o;
                    }
                }
            }
            literal.assignee = assignee;
            if (streaming) {
                literal.buffer = statementFirst;
            } else if (call != nullptr && (call->name == "snprintf" || call->name == "sprintf")) {
                literal.buffer = call->firstArgument;
            }
            out.push_back(literal);
            token("\"");
            joinNext = true;
            continue;
        }
        joinNext = false;
        if (c == '\'') { // a character literal
            for (++i; i < n && src[i] != '\''; ++i) {
                if (src[i] == '\\') {
                    ++i;
                }
            }
            ++i;
            token("'");
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) != 0) { // a number, digit separators too
            while (i < n && (identChar(src[i]) || src[i] == '.' || src[i] == '\'' ||
                             ((src[i] == '+' || src[i] == '-') &&
                              (src[i - 1] == 'e' || src[i - 1] == 'E')))) {
                ++i;
            }
            token("0");
            continue;
        }
        if (identStart(c)) {
            const std::size_t start = i;
            while (i < n && identChar(src[i])) {
                ++i;
            }
            const std::string word = src.substr(start, i - start);
            if (statementFirst.empty() && word != "std") {
                statementFirst = word;
            }
            namespaceSeen = namespaceSeen || word == "namespace";
            for (const Opener& o : open) {
                if (o.kind == '(' && !o.name.empty()) {
                    arguments.push_back({function, o.name, word});
                }
            }
            lastIdent = word;
            token(word);
            continue;
        }
        if (src.compare(i, 2, "<<") == 0) {
            streaming = true;
            token("<");
            i += 2;
            continue;
        }
        const std::string before = previous;
        token(std::string(1, c));
        ++i;
        switch (c) {
        case '(': {
            const std::string name = identStart(before[0]) ? before : std::string();
            if (!inFunction() && !inParentheses()) {
                pendingName = name;
            }
            open.push_back({'(', name, false, false, false, {}, true});
            break;
        }
        case '{': {
            Opener o{'{', "", false, false, false, {}, true};
            if (namespaceSeen && !inParentheses()) {
                o.nameSpace = true;
            } else if (!inFunction() && (before == ")" || before == "const" ||
                                         before == "override" || before == "noexcept")) {
                o.function = true;
                function = pendingName;
            } else if (before == ")" || before == ";" || before == "{" || before == "}" ||
                       before == "else" || before == "do" || before == "try" || before == ":") {
                o.block = true;
            } else if (identStart(before[0])) {
                o.name = before;
            } else if (before == "=") {
                o.name = assignee;
            }
            o.block = o.block || o.function || o.nameSpace;
            open.push_back(o);
            if (o.block) {
                endStatement();
            }
            break;
        }
        case ')':
        case '}':
            if (!open.empty()) {
                const Opener closed = open.back();
                open.pop_back();
                if (closed.function) {
                    function.clear();
                }
                if (closed.block) {
                    endStatement();
                }
            }
            break;
        case ';':
            endStatement();
            break;
        case '=':
            if (i < n && src[i] == '=') {
                ++i; // "=="
            } else if (before != "<" && before != ">" && before != "!" && before != "=" &&
                       assignee.empty()) {
                assignee = lastIdent;
            }
            break;
        default:
            break;
        }
    }
    for (Literal& l : out) {
        for (const CallArgument& a : arguments) {
            if (!l.buffer.empty() && a.function == l.function && a.identifier == l.buffer) {
                l.bufferCalls.insert(a.call);
            }
        }
    }
    return out;
}

// ---- The filter: which literals reach the window ----

// A kind of literal that never reaches the window, told by where it stands: each pattern names
// what such a literal is argument of (a call or a braced list, or the call that prints the
// stream or the buffer it is written into, or that stream itself), the function it stands in,
// the name its statement assigns, or the literal's own text. An empty pattern tells nothing.
struct Rule {
    const char* what; // the kind, and why it is not on screen
    std::regex calls;
    std::regex functions;
    std::regex assignees;
    std::regex texts;

    bool matches(const Literal& l) const {
        const auto match = [](const std::string& s, const std::regex& r) {
            return !s.empty() && std::regex_match(s, r);
        };
        const auto call = [&](const std::string& c) { return match(c, calls); };
        return std::any_of(l.callers.begin(), l.callers.end(), call) ||
               std::any_of(l.bufferCalls.begin(), l.bufferCalls.end(), call) ||
               match(l.buffer, calls) || match(l.function, functions) ||
               match(l.assignee, assignees) || match(l.text, texts);
    }
};

// The font names of the screen writer, as a pattern.
std::string fontNames() {
    std::string names;
    for (const char* name : ScreenWriter::kFontNames) {
        names += (names.empty() ? "" : "|") + std::string(name);
    }
    return names;
}

// The filter: a literal that no rule matches is taken as an on-screen text.
const std::vector<Rule>& offScreenRules() {
    static const std::vector<Rule> rules = {
        {"a console line: printed by the console writers or a standard stream, ended on by a "
         "fatal error, the loading or failure line a mission service prints, a line a survey "
         "minder's decision prints",
         std::regex("consoleLine|console|printf|fprintf|puts|print|cout|cerr|clog|fatalError|"
                    "endRunFatally|loadWorldGroup|destroyMission|readBoundary|readCraft|"
                    "equationStep"),
         std::regex("minderDecision"), std::regex("failureLine|successLine|k[A-Za-z]*Failure"),
         std::regex("")},
        {"a record of the research log or the milestones: an entry, an event's name, a pass "
         "code's fields, fields joined by commas without a blank (\"Event,LandBigPad\", the "
         "equations' names \"xG,yG,vGx\")",
         std::regex("createLogEntry|addFileToLog|genPassCode|writePassCode|addLocAchievement"),
         std::regex("eventNames|newWorldEntry"), std::regex(""),
         std::regex("[A-Za-z0-9_.]*(,[A-Za-z0-9_.]*)+")},
        {"a file's name or path, read or written, never shown: a name with a file's suffix, or a "
         "path in one of the game's folders",
         std::regex(""), std::regex(""), std::regex(""),
         std::regex("[^ ]*\\.(txt|bnd|ttm|png|ogg|zvp|dat|xml)|(\\./)?(res|data|persistence|"
                    "passcodes|parseFiles|parseDefaults|lib)/[^ ]*")},
        {"a resource: a sound the sound player plays (or a list or a function of sounds), a "
         "resource group, an id of the manifest (capitals joined by underscores: IMAGE_...), a "
         "font of the screen writer",
         std::regex("play|stop|loopMusic|setSpecVolume|isPlaying|sound|sounds|startRamp|runRamp"),
         std::regex("levelSong"), std::regex("k?[Gg]roup"),
         std::regex("[A-Z][A-Z0-9]*(_[A-Za-z0-9]+)+|" + fontNames())},
        {"a name for the program: the equations' names and constants, the world's names that "
         "pilot modules and the registry use",
         std::regex("setVars|setFuncVars|setTrigVars|setDispVars|setConsts|setWorldNames|"
                    "constantNames"),
         std::regex(".*LoadItf|loadInterface|interfaceDescription|.*[Cc]onstants"), std::regex(""),
         std::regex("")},
    };
    return rules;
}

bool onScreen(const Literal& l) {
    const auto& rules = offScreenRules();
    return std::none_of(rules.begin(), rules.end(), [&l](const Rule& r) { return r.matches(l); });
}

// ---- Fixed parts ----

bool anyCaller(const Literal& l, const std::regex& names) {
    return std::any_of(l.callers.begin(), l.callers.end(),
                       [&names](const std::string& c) { return std::regex_match(c, names); });
}

bool hasLetter(const std::string& s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\n");
    if (first == std::string::npos) {
        return "";
    }
    return s.substr(first, s.find_last_not_of(" \t\n") - first + 1);
}

// The fixed parts of a literal: a format call's conversions cut it ("%%" stands for "%"); the
// ends of the whole are trimmed and empty parts dropped.
std::vector<std::string> fixedParts(const Literal& l) {
    static const std::regex formats("format.*|.*printf");
    std::vector<std::string> parts;
    if (!anyCaller(l, formats)) {
        parts.push_back(l.text);
    } else {
        static const std::regex conversion("%[-+ #0]*[0-9*]*(\\.[0-9*]+)?(hh|h|ll|l|L|z)?"
                                           "[diouxXfFeEgGcsp]|%%");
        std::string part;
        std::size_t at = 0;
        for (std::sregex_iterator m(l.text.begin(), l.text.end(), conversion), end; m != end; ++m) {
            part += l.text.substr(at, static_cast<std::size_t>(m->position()) - at);
            at = static_cast<std::size_t>(m->position() + m->length());
            if (m->str() == "%%") {
                part += '%';
            } else {
                parts.push_back(part);
                part.clear();
            }
        }
        parts.push_back(part + l.text.substr(at));
    }
    std::string& first = parts.front();
    first.erase(0, std::min(first.size(), first.find_first_not_of(" \t\n")));
    std::string& last = parts.back();
    last.erase(last.find_last_not_of(" \t\n") + 1);
    std::vector<std::string> kept;
    for (const std::string& p : parts) {
        if (!p.empty()) {
            kept.push_back(p);
        }
    }
    return kept;
}

// ---- The guide's sections and their quoted texts ----

// The section's text under "## HEADING", up to the next "## " heading.
std::vector<std::string> sectionLines(const std::string& heading) {
    const std::vector<std::string> lines =
        zeltest::linesOf(zeltest::readFile(std::string(ZEL_SOURCE_DIR) + "/docs/parse-files.md"));
    std::vector<std::string> section;
    bool in = false;
    for (const std::string& line : lines) {
        if (line.rfind("## ", 0) == 0) {
            in = line == "## " + heading;
            continue;
        }
        if (in) {
            section.push_back(line);
        }
    }
    return section;
}

// A quoted text with Markdown's backslash escapes undone ("\*" is "*", "\|" is "|").
std::string markdownUnescaped(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() &&
            std::ispunct(static_cast<unsigned char>(s[i + 1]))) {
            ++i;
        }
        out += s[i];
    }
    return out;
}

struct Quotes {
    std::vector<std::string> texts;
    std::vector<std::string> unpaired; // paragraphs with an odd number of quotation marks
};

// The double-quoted texts of the section, paragraph by paragraph (a table row is one), a line
// break inside a quotation read as a blank; fenced blocks are passed over.
Quotes quotedTexts(const std::vector<std::string>& lines) {
    Quotes quotes;
    std::vector<std::string> paragraphs;
    std::string paragraph;
    bool fenced = false;
    const auto flush = [&] {
        if (!paragraph.empty()) {
            paragraphs.push_back(paragraph);
        }
        paragraph.clear();
    };
    for (const std::string& line : lines) {
        if (line.rfind("```", 0) == 0) {
            flush();
            fenced = !fenced;
            continue;
        }
        if (fenced) {
            continue;
        }
        if (trimmed(line).empty() || line.rfind("|", 0) == 0) {
            flush();
        }
        if (!trimmed(line).empty()) {
            paragraph += (paragraph.empty() ? "" : " ") + trimmed(line);
        }
        if (line.rfind("|", 0) == 0) {
            flush();
        }
    }
    flush();
    for (const std::string& p : paragraphs) {
        std::vector<std::size_t> marks;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (p[i] == '"' && (i == 0 || p[i - 1] != '\\')) {
                marks.push_back(i);
            }
        }
        if (marks.size() % 2 != 0) {
            quotes.unpaired.push_back(p);
            continue;
        }
        for (std::size_t k = 0; k < marks.size(); k += 2) {
            quotes.texts.push_back(
                markdownUnescaped(p.substr(marks[k] + 1, marks[k + 1] - marks[k] - 1)));
        }
    }
    return quotes;
}

// Whether the parts stand in the text in their order, apart.
bool holdsInOrder(const std::string& text, const std::vector<std::string>& parts) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::size_t found = text.find(parts[k], at);
        if (found == std::string::npos) {
            return false;
        }
        at = found + parts[k].size();
    }
    return true;
}

// ---- A world's on-screen texts ----

struct ScreenText {
    std::string file;
    int line = 0;
    std::string text;
    std::vector<std::string> parts;
};

// The world's texts: every on-screen literal of its own files, and of the shared functions it
// shows.
std::vector<ScreenText> screenTexts(const GuideWorld& world) {
    const std::filesystem::path folder = std::filesystem::path(ZEL_SOURCE_DIR) / "worlds";
    std::vector<std::pair<std::string, std::string>> sources; // file, function (empty: all)
    const std::regex own(world.files);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, own)) {
            sources.emplace_back(name, "");
        }
    }
    std::sort(sources.begin(), sources.end());
    EXPECT_FALSE(sources.empty()) << world.section << ": no file in worlds/ is " << world.files;
    for (const SharedFunction& f : world.shared) {
        sources.emplace_back(f.file, f.function);
    }
    std::vector<ScreenText> texts;
    for (const auto& [file, function] : sources) {
        bool found = function.empty();
        for (const Literal& l : literalsOf(zeltest::readFile((folder / file).string()))) {
            if (!function.empty() && l.function != function) {
                continue;
            }
            found = true;
            const std::vector<std::string> parts = fixedParts(l);
            if (onScreen(l) && std::any_of(parts.begin(), parts.end(), hasLetter)) {
                texts.push_back({"worlds/" + file, l.line, l.text, parts});
            }
        }
        EXPECT_TRUE(found) << world.section << ": worlds/" << file << " has no text in a function "
                           << function << " (renamed or moved? the world's list names it)";
    }
    return texts;
}

std::string shown(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

// The world's texts that its section does not quote, one line each.
std::vector<std::string> missingTexts(const GuideWorld& world) {
    const Quotes quotes = quotedTexts(sectionLines(world.section));
    std::vector<std::string> missing;
    for (const std::string& p : quotes.unpaired) {
        missing.push_back("a paragraph with an unpaired quotation mark: " + p.substr(0, 80));
    }
    for (const ScreenText& t : screenTexts(world)) {
        const bool quoted =
            std::any_of(quotes.texts.begin(), quotes.texts.end(),
                        [&t](const std::string& q) { return holdsInOrder(q, t.parts); });
        if (!quoted) {
            missing.push_back(t.file + ":" + std::to_string(t.line) + ": \"" + shown(t.text) +
                              "\"");
        }
    }
    return missing;
}

// ---- The tests ----

// The gathering on a world's lines of each kind: what reaches the window is kept, in its fixed
// parts; each rule of the filter drops the literals of its kind (console lines directly and
// through a stream, records, files, resources, names for the program); comments and a character
// literal holding a quotation mark do not upset the reading.
TEST(GuideScreenTexts, TheGatheringKeepsWhatReachesTheWindow) {
    const std::string source = R"src(namespace demo {
const char* const kHint = "Use " "it."; // "a comment"
} // namespace demo
void Zelvane::wDemoDraw(Tarn::Graphics& g) {
    const char quote = '"';
    screenWriter.write(g, "Shown", 0.1f, 0.2f, 1.0f);
    /* "a block comment" */ consoleLine("Console only");
    hud.format("Speed: %.2f m/s (%i%%)", v, p);
    if (v > 1.0) {
        std::ostringstream line;
        line << "Built for the console " << v;
        consoleLine(line.str());
    }
    keyManager.createLogEntry("Event,Demo");
    mission::readCraft(*this, "res/demo/craft.ttm", 0.0, 0.0, 0.0, "wDemoInit: no craft.");
    imageManager.setImage(0, "IMAGE_BG_DEMO", 1.0, 2.0);
    soundPlayer.play("Cheer", 1.0f);
    setWorldNames({"Demo", "demo"});
    board.addToMessage(v > 1.0 ? "Fast" : "Slow", 0, 0, 1.0, 2.0, 1.0);
}
)src";
    std::vector<std::string> kept;
    std::vector<int> dropped(offScreenRules().size(), 0);
    for (const Literal& l : literalsOf(source)) {
        for (std::size_t r = 0; r < offScreenRules().size(); ++r) {
            dropped[r] += offScreenRules()[r].matches(l) ? 1 : 0;
        }
        if (!onScreen(l)) {
            continue;
        }
        std::string parts = std::to_string(l.line) + ":";
        for (const std::string& p : fixedParts(l)) {
            parts += "[" + p + "]";
        }
        kept.push_back(parts);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"2:[Use it.]", "6:[Shown]", "8:[Speed: ][ m/s (][%)]",
                                              "19:[Fast]", "19:[Slow]"}));
    for (std::size_t r = 0; r < offScreenRules().size(); ++r) {
        EXPECT_GT(dropped[r], 0) << "no literal of the example is " << offScreenRules()[r].what;
    }
}

// A quoted text of the guide holds a text when it holds its fixed parts in their order; a
// quotation may run over a line break, and a table row is a paragraph of its own.
TEST(GuideScreenTexts, QuotedTextsHoldTheFixedPartsInOrder) {
    const Quotes quotes =
        quotedTexts({"The panel shows \"Speed: 12.50 m/s", "(3%)\" and \"Shown\".", "",
                     "| \"Fast\" | the craft is fast |", "| \"Slow | or slow |"});
    EXPECT_EQ(quotes.texts, (std::vector<std::string>{"Speed: 12.50 m/s (3%)", "Shown", "Fast"}));
    EXPECT_EQ(quotes.unpaired, (std::vector<std::string>{"| \"Slow | or slow |"}));
    EXPECT_TRUE(holdsInOrder(quotes.texts[0], {"Speed: ", " m/s (", "%)"}));
    EXPECT_FALSE(holdsInOrder("m/s (3%) Speed: 12", {"Speed: ", " m/s (", "%)"}));
}

TEST(GuideScreenTexts, EachWorldIsTheRegistrysAndItsGuideSectionExists) {
    for (const GuideWorld& world : guideWorlds()) {
        ASSERT_EQ(world.registryIndices.size(), world.registryNames.size()) << world.section;
        for (std::size_t k = 0; k < world.registryIndices.size(); ++k) {
            EXPECT_STREQ(worldRegistryName(world.registryIndices[k]),
                         world.registryNames[k].c_str())
                << world.section;
        }
        EXPECT_FALSE(sectionLines(world.section).empty())
            << "docs/parse-files.md has no section \"## " << world.section << "\"";
        screenTexts(world); // its sources exist, and so do the functions named
    }
    for (const std::string& checked : kCheckedWorlds) {
        EXPECT_TRUE(std::any_of(guideWorlds().begin(), guideWorlds().end(),
                                [&checked](const GuideWorld& w) { return w.section == checked; }))
            << checked;
    }
}

TEST(GuideScreenTexts, EveryTextAWorldShowsIsQuotedInItsSection) {
    for (const GuideWorld& world : guideWorlds()) {
        if (kCheckedWorlds.count(world.section) == 0) {
            continue;
        }
        std::ostringstream list;
        const std::vector<std::string> missing = missingTexts(world);
        for (const std::string& m : missing) {
            list << "\n  " << m;
        }
        EXPECT_TRUE(missing.empty())
            << "\"## " << world.section << "\" of docs/parse-files.md "
            << "does not quote " << missing.size() << " text(s) the world shows:" << list.str();
    }
}

} // namespace
