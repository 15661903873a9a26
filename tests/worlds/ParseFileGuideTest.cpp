// The parse-file guide, docs/parse-files.md, read as a student reads it: every example file and
// expression in it goes through the game's own reader, each world's lists of names are the ones
// the world hands its equations, and each change it suggests is flown in the headless game and
// does what the guide says it does.
//
// The guide marks what the test reads without showing it: "<!-- world N ... FILE -->" opens a
// world's part, "<!-- names: KINDS -->" stands before a table whose first column names what
// those kinds of equation can read, and fenced blocks carry an info string: "parse" (a whole
// file, or with excerpt=FILE lines found as they stand in that shipped default), "diff
// example=NAME" (a change to the world's default file), "log example=NAME" (the end of the parse
// log that change writes), "expression world=N" (expressions, one a line, each maybe followed
// by "gives VALUE"; "fails" when none of them may parse), "sh example=NAME" (a command line) and
// "text example=NAME" (a line as the game writes it).
//
// The figures its prose gives (heights, speeds, masses, tolerances) are read from the text by the
// words before them, and checked against what the game's own files hold and its flights do, to
// the figure's last digit.
#include "equations/SimpleItf.h"
#include "framework/Keyboard.h"
#include "framework/PlainText.h"
#include "framework/TextNumbers.h"
#include "framework/windows/WinEnvironment.h"
#include "game/GameConstants.h"
#include "game/Zelvane.h"
#include "physics/BdyChainClosed.h"
#include "physics/BoundaryDef.h"
#include "physics/TinkerToy.h"
#include "support/DropFiles.h"
#include "support/FakePadCallbacks.h"
#include "support/RecordingGraphics.h"
#include "support/ScopedCalendar.h"
#include "support/ScriptedRandom.h"
#include "support/ShellRun.h"
#include "support/TempDir.h"
#include "support/TestFonts.h"
#include "worlds/MissionGame.h"
#include "worlds/wDrop.h"
#include "worlds/wFFallS11.h"
#include "worlds/wLift.h"
#include "worlds/wLiftRules.h"
#include "worlds/wPump.h"
#include "worlds/wSpiro.h"
#include "worlds/wSwing2.h"
#include "worlds/wTarzan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fparser.hh>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kind = SimpleItf::Kind;

// ---- The guide as the test reads it ----

struct Block {
    std::string kind; // the info string's first word
    std::map<std::string, std::string> attributes;
    std::set<std::string> flags;
    std::vector<std::string> lines;
};

struct NameTable {
    std::vector<std::string> kinds;
    std::vector<std::string> names;
};

struct WorldPart {
    std::vector<int> worlds;
    std::string file;
    std::vector<NameTable> tables;
    std::vector<Block> blocks;
};

struct Guide {
    std::vector<Block> blocks; // outside the worlds' parts
    std::vector<WorldPart> worlds;
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

// The text of an HTML comment line "<!-- TEXT -->", or empty.
std::string commentText(const std::string& line) {
    const std::string open = "<!-- ";
    const std::string close = " -->";
    if (line.rfind(open, 0) != 0 || line.size() < open.size() + close.size() ||
        line.compare(line.size() - close.size(), close.size(), close) != 0) {
        return "";
    }
    return line.substr(open.size(), line.size() - open.size() - close.size());
}

// The backticked names of a table row's first cell.
std::vector<std::string> firstCellNames(const std::string& row) {
    const std::size_t start = row.find('|');
    const std::size_t end = row.find('|', start + 1);
    const std::string cell = row.substr(start + 1, end - start - 1);
    std::vector<std::string> names;
    for (std::size_t at = cell.find('`'); at != std::string::npos;) {
        const std::size_t close = cell.find('`', at + 1);
        names.push_back(cell.substr(at + 1, close - at - 1));
        at = cell.find('`', close + 1);
    }
    return names;
}

Guide readGuide() {
    std::ifstream in(std::string(ZEL_SOURCE_DIR) + "/docs/parse-files.md");
    EXPECT_TRUE(in.is_open());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    Guide guide;
    WorldPart* part = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string comment = commentText(line);
        if (line.rfind("## ", 0) == 0) {
            part = nullptr;
        } else if (comment.rfind("world ", 0) == 0) {
            guide.worlds.emplace_back();
            part = &guide.worlds.back();
            for (const std::string& word : words(comment.substr(6))) {
                if (std::isdigit(static_cast<unsigned char>(word[0])) != 0) {
                    part->worlds.push_back(std::stoi(word));
                } else {
                    part->file = word;
                }
            }
        } else if (comment.rfind("names: ", 0) == 0 && part != nullptr) {
            NameTable table;
            table.kinds = words(comment.substr(7));
            std::size_t row = i + 3; // past the header and its rule
            for (; row < lines.size() && lines[row].rfind("|", 0) == 0; ++row) {
                for (const std::string& name : firstCellNames(lines[row])) {
                    table.names.push_back(name);
                }
            }
            part->tables.push_back(table);
            i = row - 1;
        } else if (line.rfind("```", 0) == 0 && line.size() > 3) {
            Block block;
            const std::vector<std::string> info = words(line.substr(3));
            block.kind = info.front();
            for (std::size_t w = 1; w < info.size(); ++w) {
                const std::size_t eq = info[w].find('=');
                if (eq == std::string::npos) {
                    block.flags.insert(info[w]);
                } else {
                    block.attributes[info[w].substr(0, eq)] = info[w].substr(eq + 1);
                }
            }
            for (++i; i < lines.size() && lines[i] != "```"; ++i) {
                block.lines.push_back(lines[i]);
            }
            (part != nullptr ? part->blocks : guide.blocks).push_back(block);
        }
    }
    return guide;
}

const Guide& guide() {
    static const Guide read = readGuide();
    return read;
}

const WorldPart* partOf(int world) {
    for (const WorldPart& part : guide().worlds) {
        if (std::count(part.worlds.begin(), part.worlds.end(), world) != 0) {
            return &part;
        }
    }
    return nullptr;
}

// ---- The figures of the guide's prose ----

// The guide's text on one line: its lines joined by blanks, each run of blanks made one, the
// minus sign written as "-".
const std::string& guideText() {
    static const std::string text = [] {
        std::string joinedText;
        for (const std::string& line : zeltest::linesOf(
                 zeltest::readFile(std::string(ZEL_SOURCE_DIR) + "/docs/parse-files.md"))) {
            joinedText += line + " ";
        }
        std::string out;
        for (std::size_t i = 0; i < joinedText.size(); ++i) {
            if (joinedText.compare(i, 3, "\u2212") == 0) {
                out += '-';
                i += 2;
            } else if (joinedText[i] != ' ' || out.empty() || out.back() != ' ') {
                out += joinedText[i];
            }
        }
        return out;
    }();
    return text;
}

// A figure as the guide writes it, and half a unit of its last digit: the measured value the
// figure stands for lies within that of it.
struct Figure {
    double value = 0.0;
    double rounding = 0.0;
};

// The first `count` numbers the guide writes after the words, which stand once in it.
std::vector<Figure> figures(const std::string& words, std::size_t count) {
    const std::string& text = guideText();
    const std::size_t at = text.find(words);
    EXPECT_NE(at, std::string::npos) << "the guide no longer says \"" << words << "\"";
    if (at == std::string::npos) {
        return std::vector<Figure>(count);
    }
    EXPECT_EQ(text.find(words, at + 1), std::string::npos) << "twice in the guide: " << words;
    std::vector<Figure> found;
    const auto digit = [&](std::size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    };
    for (std::size_t i = at + words.size(); i < text.size() && found.size() < count;) {
        const bool negative = text[i] == '-' && digit(i + 1);
        if (!negative && !digit(i)) {
            ++i;
            continue;
        }
        std::size_t end = negative ? i + 1 : i;
        while (digit(end)) {
            ++end;
        }
        double unit = 1.0;
        if (end + 1 < text.size() && text[end] == '.' && digit(end + 1)) {
            for (++end; digit(end); ++end) {
                unit /= 10.0;
            }
        }
        found.push_back({std::stod(text.substr(i, end - i)), unit / 2.0});
        i = end;
    }
    EXPECT_EQ(found.size(), count) << "figures after \"" << words << "\"";
    found.resize(count);
    return found;
}
Figure figure(const std::string& words) {
    return figures(words, 1).front();
}

// The measured value is the guide's figure, as far as its digits go.
void expectFigure(double measured, const Figure& written, const std::string& what) {
    EXPECT_NEAR(measured, written.value, written.rounding + 1e-9) << what;
}

std::string shippedDefault(const std::string& file) {
    return zeltest::readFile(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/" + file);
}

using zeltest::linesOf;

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The change applied to the file, read from the top: a line marked " " is kept and a line
// marked "-" is left out, each the file's next line when the diff's line before was one of
// those two, else the first such line further on; a line marked "+" is put in. Empty when a
// line is not found.
std::string applied(const std::string& file, const std::vector<std::string>& diff) {
    const std::vector<std::string> lines = linesOf(file);
    std::vector<std::string> out;
    std::size_t next = 0;
    bool adjacent = false;
    for (const std::string& line : diff) {
        const std::string rest = line.substr(1);
        if (line[0] == '+') {
            out.push_back(rest);
            adjacent = false;
            continue;
        }
        std::size_t at = next;
        if (!adjacent) {
            while (at < lines.size() && lines[at] != rest) {
                ++at;
            }
        }
        if (at >= lines.size() || lines[at] != rest) {
            return "";
        }
        out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(next),
                   lines.begin() + static_cast<std::ptrdiff_t>(line[0] == '-' ? at : at + 1));
        next = at + 1;
        adjacent = true;
    }
    out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(next), lines.end());
    return joined(out);
}

// ---- The headless game with the guide's files ----

class ParseFileGuide : public zeltest::MissionGame {
protected:
    // The world entered on the student's file, from the top of its first level, as a student's
    // first entry makes it. The shipped defaults are in the program folder.
    Zelvane& enter(int index, const std::string& file, const std::string& text) {
        if (!game_) {
            loadGame();
            const std::filesystem::path defaults = game_->programFolder + "parseDefaults";
            std::filesystem::create_directories(defaults);
            for (const auto& entry : std::filesystem::directory_iterator(
                     std::string(ZEL_PROGRAM_DIR) + "/parseDefaults")) {
                std::filesystem::copy_file(entry.path(), defaults / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
            }
            std::filesystem::create_directories(game_->dataFolder + "parseFiles");
        }
        std::ofstream(game_->dataFolder + "parseFiles/" + file) << text;
        game_->selectOnEntry = false;
        return enterWorld(index);
    }
    Zelvane& game() { return *game_; }
    SimpleItf& itf() { return game_->simpleItf; }
    TinkerToy& craft() { return *game_->crafts[0]; }
    MassMotion mass(int m) { return craft().getMassMotion(0, m); }
    // How far the craft's lowest and highest masses lie from the given one, along y.
    std::pair<double, double> spanAbout(int reference) {
        double lowest = 1e9;
        double highest = -1e9;
        for (int m = 0; m < craft().nMasses; ++m) {
            lowest = std::min(lowest, mass(m).y - mass(reference).y);
            highest = std::max(highest, mass(m).y - mass(reference).y);
        }
        return {lowest, highest};
    }

    // Frames until the world runs (its fade-in over), then the time it has run.
    void untilRunning() {
        runUntil([&] { return game_->worldState == 2; }, 3000);
    }
    // Frames for the seconds, 5 ms each; the test looks after every step of 50 ms.
    void fly(double seconds, const std::function<void()>& look = {}) {
        const int steps = static_cast<int>(std::lround(seconds / 0.05));
        for (int s = 0; s < steps; ++s) {
            frame(10);
            if (look) {
                look();
            }
        }
    }
    static void hold(int key) { Tarn::env().getKeyboard(0)->keyDown(0, key, 0); }
    static void letGo(int key) { Tarn::env().getKeyboard(0)->keyUp(0, key, 0); }
    // An expression of the world's names on values the world hands its equations.
    double evaluate(const std::string& expression, const double* values) {
        FunctionParser parser;
        EXPECT_LT(itf().parseExpr(Kind::Display, parser, expression, 0), 0) << expression;
        return parser.Eval(values);
    }

    // The world entered on the guide's change of its default, and run until its fade-in is over.
    void runExample(int index, const std::string& example) {
        const WorldPart* part = partOf(index);
        ASSERT_NE(part, nullptr);
        enter(index, part->file, changed(index, example));
        ASSERT_TRUE(game().parseOk) << example;
        untilRunning();
    }
    // A mass before and after a key is held for the seconds.
    struct Held {
        MassMotion before;
        MassMotion after;
    };
    Held holding(int key, double seconds, int m) {
        Held held;
        held.before = mass(m);
        hold(key);
        fly(seconds);
        letGo(key);
        held.after = mass(m);
        return held;
    }

    // The names each kind of equation reads, from the world's tables of the guide, against
    // those the world set up: each difference is named.
    void expectTheGuidesNames(const WorldPart& part, int index) {
        std::map<std::string, std::set<std::string>> guideNames;
        for (const NameTable& table : part.tables) {
            for (const std::string& kind : table.kinds) {
                guideNames[kind].insert(table.names.begin(), table.names.end());
            }
        }
        const auto compare = [&](const std::string& kind, const std::vector<std::string>& code) {
            const std::set<std::string> handed(code.begin(), code.end());
            const std::set<std::string>& listed = guideNames[kind];
            for (const std::string& name : listed) {
                EXPECT_EQ(handed.count(name), 1u)
                    << "world " << index << ", " << kind << ": the guide lists " << name
                    << ", which the world does not hand its equations";
            }
            for (const std::string& name : handed) {
                EXPECT_EQ(listed.count(name), 1u)
                    << "world " << index << ", " << kind << ": the world hands " << name
                    << ", which the guide does not list";
            }
        };
        const std::pair<const char*, Kind> kinds[] = {
            {"inputs", Kind::Input},      {"pilot-functions", Kind::PilotFunction},
            {"triggers", Kind::Trigger},  {"displays", Kind::Display},
            {"parabola", Kind::Parabola},
        };
        std::set<std::string> known = {"context-results"};
        for (const auto& [name, kind] : kinds) {
            compare(name, itf().worldNames(kind));
            known.insert(name);
        }
        for (int c = 0; c < std::max(itf().contextCount(), 3); ++c) {
            const std::string name = "context-" + std::to_string(c);
            compare(name, itf().worldNames(Kind::Context, c));
            known.insert(name);
        }
        compare("context-results", itf().contextResultNames());
        for (const auto& [kind, names] : guideNames) {
            EXPECT_EQ(known.count(kind), 1u)
                << "world " << index << ": a table marked \"" << kind << "\"";
        }
    }

    // The guide's part of the world and the changed file of its example.
    static const Block* example(const WorldPart& part, const std::string& name,
                                const char* kind = "diff") {
        for (const Block& block : part.blocks) {
            if (block.kind == kind && block.attributes.count("example") != 0 &&
                block.attributes.at("example") == name) {
                return &block;
            }
        }
        return nullptr;
    }
    std::string changed(int index, const std::string& name) {
        const WorldPart* part = partOf(index);
        EXPECT_NE(part, nullptr) << index;
        if (part == nullptr) {
            return "";
        }
        const Block* block = example(*part, name);
        EXPECT_NE(block, nullptr) << name;
        if (block == nullptr) {
            return "";
        }
        const std::string text = applied(shippedDefault(part->file), block->lines);
        EXPECT_FALSE(text.empty()) << name << ": its lines are not in " << part->file;
        return text;
    }

    // Every part of the world: the names, its whole files and excerpts, and each of its
    // examples, which must all have a check here.
    void checkWorld(int index, const std::map<std::string, std::function<void()>>& checks) {
        const WorldPart* part = partOf(index);
        ASSERT_NE(part, nullptr) << "the guide has no part for world " << index;
        Zelvane& entered = enter(index, part->file, shippedDefault(part->file));
        EXPECT_TRUE(entered.parseOk) << "the shipped default";
        expectTheGuidesNames(*part, index);
        for (const Block& block : part->blocks) {
            if (block.kind == "parse") {
                enter(index, part->file, joined(block.lines));
                EXPECT_TRUE(game().parseOk) << joined(block.lines);
            } else if (block.kind == "diff") {
                const std::string name =
                    block.attributes.count("example") != 0 ? block.attributes.at("example") : "";
                EXPECT_EQ(checks.count(name), 1u) << "no check for the example \"" << name << "\"";
            }
        }
        for (const auto& [name, check] : checks) {
            SCOPED_TRACE(name);
            check();
        }
    }
};

// ---- Landing's flights ----

// The keyboard pilot of the landing flights, in the file's only script: while Down is held the
// thrust brakes along the curve that reaches the next place to land on (the bridge's top, y 232.5,
// while above y 200, else the pad, y 0) at the touchdown speed, with the share of the craft's
// greatest deceleration, 120 N / m - g, and it is cut once the feet are there; without Down it is
// `otherwise`.
std::string keyboardPilot(double touchdown, double share, const std::string& otherwise) {
    char law[512];
    std::snprintf(law, sizeof law,
                  "inp0:if(arrowDown,if(y>if(y>200,232.5,0),m*(g+%.4g*(maxThrust/m-g)+4*(-sqrt("
                  "%.4g+2*%.4g*(maxThrust/m-g)*(y-if(y>200,232.5,0)))-vy)),0),%s)",
                  share, touchdown * touchdown, share, otherwise.c_str());
    return applied(shippedDefault("freeFall.txt"),
                   {"-inp0:m*g*(1+stickVR+0.5*(arrowUp-arrowDown))", std::string("+") + law});
}
// What the pilot does without Down: hover at the height y (coming at 5 m/s at most), or hold
// still where the craft is.
std::string hoverAt(double y) {
    return "m*(g+2*(max(-5,min(5,0.5*(" + Tarn::realText(y) + "-y)))-vy))";
}
constexpr const char* kHoldStill = "m*(g-3*vy)";

// The uniform draw that makes a landing craft of m kg (17.2 to 26.2).
float drawFor(double m) {
    return static_cast<float>((m - landing::totalMass(landing::bodyMass(0.0f))) / 9.0);
}

// What a landing flight came to.
struct Flight {
    double touchdown = 0.0; // the feet's mean speed, downwards, as they first touched
    double standing = 0.0;  // y once the craft had settled
    bool broke = false;     // a rod broke
    bool bodyLost = false;  // the body was taken off while the feet were still there
    bool destroyed = false; // the craft was destroyed and the world faded out
    int stage = 0;
};

class ParseFileGuideLanding : public ParseFileGuide {
protected:
    // Landing entered on the file from the start, its craft's mass drawn as near m as the entry's
    // first draw comes (within 0.02 kg).
    Zelvane& enterLanding(const std::string& text, landing::StartLocation start, double m) {
        enter(13, "freeFall.txt", text);
        game().mileStone.setLocIScore(0, start);
        game().mileStone.writeLocData();
        const float u = drawFor(m);
        game().random.reseed(zeltest::scriptedRandom([u](Random& r) {
                                 return std::fabs(r.uniform() - u) < 0.002f;
                             }).seed);
        Zelvane& entered = enter(13, "freeFall.txt", text);
        EXPECT_TRUE(entered.parseOk) << console;
        EXPECT_NEAR(entered.landingMission.totalMass, m, 0.02);
        untilRunning();
        return entered;
    }
    double y() { return game().landingMission.vars[0]; }
    int stage() { return game().playClock.phase; }

    // Flies until the stage is reached, the craft is destroyed or the seconds are over; Down is
    // held from `down` seconds of the run on.
    Flight flyUntil(int until, double seconds, double down = -1.0) {
        Flight flight;
        const int frames = static_cast<int>(seconds / 0.005);
        bool airborne = false;
        bool touched = false;
        for (int i = 0; i < frames && stage() < until; ++i) {
            if (down >= 0.0 && game().playClock.playTime >= down) {
                hold(Tarn::Keyboard::kDown);
                down = -1.0;
            }
            const double vy = game().landingMission.vars[1];
            frame();
            if (game().worldState != 2) {
                flight.destroyed = true;
                break;
            }
            // The first touch after the craft was in the air (from the bridge, it stands there
            // until the bridge opens).
            const bool landed = craft().nLandContacts > 0;
            if (landed && airborne && !touched) {
                touched = true;
                flight.touchdown = -vy;
            }
            airborne = airborne || !landed;
            flight.broke = flight.broke || game().playClock.damageLatch != 0;
            flight.bodyLost =
                flight.bodyLost || (!craft().checkMassActive(1) && craft().checkMassActive(4) &&
                                    craft().checkMassActive(5));
        }
        letGo(Tarn::Keyboard::kDown);
        flight.standing = y();
        flight.stage = stage();
        return flight;
    }
    // From the top, on a keyboard pilot that hovers in the spark patch: waits for the spark,
    // then holds Down and lands on the bridge (stage 8: settled there).
    Flight toTheBridge() {
        EXPECT_EQ(flyUntil(5, 60.0).stage, 5) << "no spark";
        return flyUntil(8, 60.0, game().playClock.playTime);
    }
};

// ---- The general parts ----

// The first file is the landing mission's shipped default, and with nothing touched its craft
// hovers: the height holds within a centimetre for 20 s.
TEST_F(ParseFileGuide, TheFirstFileIsTheLandingDefaultAndHovers) {
    const Block* first = nullptr;
    for (const Block& block : guide().blocks) {
        if (block.kind == "parse" && block.attributes.count("excerpt") == 0) {
            first = &block;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(joined(first->lines), shippedDefault("freeFall.txt"));

    enter(13, "freeFall.txt", joined(first->lines));
    ASSERT_TRUE(game().parseOk) << console;
    untilRunning();
    const double y0 = mass(4).y;
    double most = 0.0;
    fly(20.0, [&] { most = std::max(most, std::fabs(mass(4).y - y0)); });
    EXPECT_LT(most, 0.01);
}

// Each excerpt stands as it is in the shipped default it names.
TEST_F(ParseFileGuide, TheExcerptsAreLinesOfTheShippedDefaults) {
    int excerpts = 0;
    for (const Block& block : guide().blocks) {
        if (block.kind != "parse" || block.attributes.count("excerpt") == 0) {
            continue;
        }
        ++excerpts;
        const std::vector<std::string> lines =
            linesOf(shippedDefault(block.attributes.at("excerpt")));
        EXPECT_NE(std::search(lines.begin(), lines.end(), block.lines.begin(), block.lines.end()),
                  lines.end())
            << joined(block.lines);
    }
    EXPECT_GE(excerpts, 5);
}

// The expressions parse (or, in a "fails" block, do not) over the world's input names, and
// those with a value give it, every variable 0.
TEST_F(ParseFileGuide, TheExpressionsParseAndGiveTheirValues) {
    int expressions = 0;
    for (const Block& block : guide().blocks) {
        if (block.kind != "expression") {
            continue;
        }
        const int index = std::stoi(block.attributes.at("world"));
        if (!game_ || game().currentWorld != index) {
            enter(index, partOf(index)->file, shippedDefault(partOf(index)->file));
        }
        const bool fails = block.flags.count("fails") != 0;
        for (const std::string& line : block.lines) {
            ++expressions;
            std::string expression = line;
            std::string value;
            const std::size_t gives = line.find("  gives ");
            if (gives != std::string::npos) {
                expression = line.substr(0, line.find_last_not_of(' ', gives) + 1);
                value = line.substr(gives + 8);
            }
            FunctionParser parser;
            const int at = itf().parseExpr(Kind::Input, parser, expression, 0);
            EXPECT_EQ(at < 0, !fails) << expression << ": " << parser.ErrorMsg();
            if (at < 0 && !value.empty()) {
                const std::vector<double> zeros(256, 0.0);
                EXPECT_NEAR(parser.Eval(zeros.data()), std::stod(value), 1e-12) << expression;
            }
        }
    }
    EXPECT_GE(expressions, 30);
}

// The guide's misspelt name fails to parse, and the parse log ends as the guide shows it.
TEST_F(ParseFileGuide, TheParseErrorEndsTheLogAsShown) {
    const Block* log = nullptr;
    for (const Block& block : guide().blocks) {
        if (block.kind == "log") {
            log = &block;
        }
    }
    ASSERT_NE(log, nullptr);
    const std::string name = log->attributes.at("example");
    const Block* change = nullptr;
    for (const Block& block : guide().blocks) {
        if (block.kind == "diff" && block.attributes.at("example") == name) {
            change = &block;
        }
    }
    ASSERT_NE(change, nullptr);
    const std::string text = applied(shippedDefault("freeFall.txt"), change->lines);
    ASSERT_FALSE(text.empty());
    enter(13, "freeFall.txt", text);
    EXPECT_FALSE(game().parseOk);
    const std::string shown = joined(log->lines);
    const std::string all = zeltest::readFile(game().programFolder + "parseLog.txt");
    ASSERT_GE(all.size(), shown.size()) << all;
    EXPECT_EQ(all.substr(all.size() - shown.size()), shown) << all;
}

// Rules of the reader that the guide states, over the landing mission's set-up: a blank line,
// even at the end, is an error, after the settings as after the parabola section, and so is any
// line after the settings; "ctxFirst:N" is refused; a trigger condition with ">=" is split
// at its "="; "nBoolInputs" and "nParabolas" stand for "nCatInputs" and "defParabola"; a closing
// line takes nothing after its colon; a count is read from its first digits.
TEST_F(ParseFileGuide, TheReadersRulesHold) {
    const std::string plain = shippedDefault("freeFall.txt");
    enter(13, "freeFall.txt", plain);
    ASSERT_TRUE(game().parseOk);
    const auto parses = [&](const std::string& text) {
        std::ofstream(game().dataFolder + "parseFiles/freeFall.txt") << text;
        return itf().parse("freeFall.txt", 1, 0, true);
    };
    const auto swapped = [&](const std::string& from, const std::string& to) {
        std::string text = plain;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    EXPECT_TRUE(parses(plain));
    EXPECT_FALSE(parses(plain + "\n"));
    const std::string settings = plain + "nCtsSettings:0\nnDiscSettings:1\ndiscSetting0:1\n";
    EXPECT_TRUE(parses(settings));
    EXPECT_FALSE(parses(settings + "\n"));
    EXPECT_FALSE(parses(settings + "discSetting1:1\n"));
    EXPECT_TRUE(parses(plain + "anything"));
    EXPECT_FALSE(parses(swapped("ctxFirst:Y", "ctxFirst:N")));
    int direction = 9;
    EXPECT_EQ(SimpleItf::convertTriggerCondition("y>=20", direction), "y> - (20)");
    EXPECT_EQ(direction, 0);
    EXPECT_TRUE(parses(swapped("eqn:nearPad:y<20", "eqn:nearPad:y>20")));
    EXPECT_TRUE(parses(swapped("nCatInputs:0", "nBoolInputs:0")));
    EXPECT_TRUE(parses(swapped("defParabola:N", "nParabolas:N")));
    EXPECT_FALSE(parses(swapped("EndInput0:", "EndInput0: ")));
    EXPECT_TRUE(parses(swapped("nScripts:2", "nScripts:2x")));
}

// The pass code's first line as the guide shows it: written by the game's own writer at the
// guide's date and time with the world's text of the example, it is the example's line with the
// profile's name in field 9, and each row of the guide's table names its field's text in that
// line. The fields counted from 0 are 0 on 1 January 2023, a Sunday, at midnight, and the day
// of the month is 1.
TEST_F(ParseFileGuide, ThePassCodesFirstLine) {
    const Block* shown = nullptr;
    for (const Block& block : guide().blocks) {
        if (block.kind == "text" && block.attributes.count("example") != 0 &&
            block.attributes.at("example") == "pass-code-line") {
            shown = &block;
        }
    }
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->lines.size(), 1u);
    const std::vector<std::string> fields = Tarn::fieldsOf(shown->lines[0]);
    ASSERT_GE(fields.size(), 10u);
    std::string recorded;
    for (std::size_t f = 9; f < fields.size(); ++f) {
        recorded += (f > 9 ? "," : "") + fields[f];
    }

    // The date and time of the example, as the guide words it.
    const std::vector<Figure> when = figures("For a landing at", 5);
    const char* const months[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
    int month = 0;
    for (int m = 0; m < 12; ++m) {
        const std::string named = " " + std::to_string(static_cast<int>(when[3].value)) + " " +
                                  months[m] + " " + std::to_string(static_cast<int>(when[4].value));
        month = guideText().find(named) != std::string::npos ? m + 1 : month;
    }
    ASSERT_NE(month, 0) << "no month named in the guide's example";
    enter(landing::kWorld, "freeFall.txt", shippedDefault("freeFall.txt"));
    const auto written = [&](int year, int mon, int day, int hour, int minute, int second) {
        zeltest::ScopedCalendar calendar{year, mon, day, hour, minute, second};
        EXPECT_TRUE(
            game().keyManager.genPassCode(game().dataFolder + "passGuide.txt", recorded, ""));
        const std::vector<std::string> lines = storedRecord("passGuide.txt");
        return lines.empty() ? std::string() : lines[0];
    };
    std::vector<std::string> expected = fields;
    expected[8] = game().keyManager.getUserName();
    std::string line;
    for (std::size_t f = 0; f < expected.size(); ++f) {
        line += (f > 0 ? "," : "") + expected[f];
    }
    EXPECT_EQ(written(static_cast<int>(when[4].value), month, static_cast<int>(when[3].value),
                      static_cast<int>(when[0].value), static_cast<int>(when[1].value),
                      static_cast<int>(when[2].value)),
              line);

    // The table's rows, in order: field k's text, and the rest of the line in the last.
    std::vector<std::string> rows;
    bool inTable = false;
    for (const std::string& text :
         linesOf(zeltest::readFile(std::string(ZEL_SOURCE_DIR) + "/docs/parse-files.md"))) {
        if (text == "| field | here | what it is |") {
            inTable = true;
        } else if (inTable && text.rfind("| ", 0) == 0) {
            rows.push_back(firstCellNames("|" + text.substr(text.find('|', 1) + 1)).front());
        } else if (inTable && text.rfind("|---", 0) != 0) {
            inTable = false;
        }
    }
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t f = 0; f < 9; ++f) {
        EXPECT_EQ(rows[f], fields[f]) << "field " << f + 1;
    }
    EXPECT_EQ(rows[9], recorded);

    EXPECT_EQ(written(2023, 1, 1, 0, 0, 0).rfind("0,2023,0,1,0,0,0,0,", 0), 0u);
}

// What counts as an entry, as the README says it: flying in through the door, a crash's restart
// and Esc's menu each count one more in the world's play count. Each world's minder, asked at an
// event at which a first survey is due, asks nothing on the README's first entries and asks at
// the next, which a crash brings about. Espoo's crashes ask only at the sixth since its last
// completed challenge or crash survey.
TEST_F(ParseFileGuide, WhatCountsAsAnEntry) {
    std::string readme;
    for (const std::string& text :
         linesOf(zeltest::readFile(std::string(ZEL_SOURCE_DIR) + "/README.md"))) {
        readme += text + " ";
    }
    for (const char* said :
         {"Every start of a world counts as an entry into it: flying in through its door, and each "
          "time it starts again, after a crash or a miss and when Esc brings up its menu.",
          "Landing, Drop, Lift and Swingline never ask on your first entry, Spiro not on your "
          "first two, so the first survey can come right after the first crash of your first "
          "visit.",
          "Espoo counts its crashes instead: it asks after a crash only once six have come since "
          "its last completed challenge or crash survey."}) {
        EXPECT_NE(readme.find(said), std::string::npos) << said;
    }
    const auto crash = [&] {
        craft().destroyCraft();
        runUntil([&] { return game().worldState != 2; }, 4000);
        runUntil([&] { return game().worldState == 2 && game().crafts != nullptr; }, 4000);
    };
    const struct {
        int world;
        const char* file;
        int event;
        int silent; // entries without a survey
    } rows[] = {
        {landing::kWorld, "freeFall.txt", landing::LandOnPad, 1},
        {drop::kWorld, "drop.txt", drop::CompleteNovice, 1},
        {lift::kWorld, "lift.txt", lift::CompleteNovice, 1},
        {swing2::kWorld, "swing2.txt", swing2::SuccessLvl2, 1},
        {spiro::kWorld, "spiro.txt", spiro::PoppedFirstOrb, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        enter(row.world, row.file, shippedDefault(row.file));
        untilRunning();
        for (int entry = 1; entry <= row.silent + 1; ++entry) {
            if (entry > 1) {
                crash();
                ASSERT_EQ(game().currentWorld, row.world);
            }
            EXPECT_EQ(game().mileStone.getLocNPlay(), entry);
            // Swingline's minder asks a first survey when its first draw is below 0.85.
            game().random.reseed(
                zeltest::scriptedRandom([](Random& r) { return r.uniform() < 0.5f; }).seed);
            game().mileStone.surveyMinder(row.event);
            EXPECT_EQ(game().surveyActive(), entry > row.silent) << "entry " << entry;
        }
    }
    enter(landing::kWorld, "freeFall.txt", shippedDefault("freeFall.txt"));
    untilRunning();
    const int plays = game().mileStone.getLocNPlay();
    pressKey(Tarn::Keyboard::kEscape);
    runUntil([&] { return game().worldState == 2 && game().landingMission.menuShowing; }, 4000);
    EXPECT_EQ(game().mileStone.getLocNPlay(), plays + 1) << "Esc's menu";

    tarzan::MinderFacts facts;
    facts.event = tarzan::kCrashEvent;
    facts.secondsSinceSurvey = 1000;
    facts.u = 0.0;
    const auto crashes = [&](int count) {
        for (int c = 1; c <= count; ++c) {
            const tarzan::MinderOutcome out = tarzan::minderDecision(facts);
            EXPECT_EQ(out.survey != mission::SurveyAsked::None, c == 6) << "crash " << c;
            facts.tally = out.tally;
        }
    };
    crashes(6);
    crashes(6); // after the crash survey
    crashes(3);
    tarzan::MinderFacts challenge = facts;
    challenge.event = 3;
    facts.tally = tarzan::minderDecision(challenge).tally;
    crashes(6); // after a completed challenge
}

// Every world the guide has a part for is one the checks below fly.
TEST(ParseFileGuideParts, EveryParseFileWorldHasAPart) {
    std::set<int> covered;
    for (const WorldPart& part : guide().worlds) {
        covered.insert(part.worlds.begin(), part.worlds.end());
        EXPECT_FALSE(part.file.empty());
        EXPECT_FALSE(part.tables.empty()) << part.file;
    }
    EXPECT_EQ(covered, (std::set<int>{3, 4, 11, 12, 13, 14, 15, 17, 21, 23, 24, 26}));
}

// ---- The worlds ----

// Holding Right for 3 s moves the craft by half its acceleration times the time squared: 0.65
// m/s² for the light craft, 0.13 for the heavy one (0.5 of 1.3 N on 1 kg and 5 kg).
TEST_F(ParseFileGuide, PracticeSquaresGentleKeys) {
    for (const auto& [index, a] : {std::pair{3, 0.65}, std::pair{4, 0.13}}) {
        SCOPED_TRACE(index);
        checkWorld(index, {{"square-gentle", [&, index = index, a = a] {
                                runExample(index, "square-gentle");
                                const Held held = holding(Tarn::Keyboard::kRight, 3.0, 0);
                                EXPECT_NEAR(held.after.x - held.before.x, 0.5 * a * 9.0,
                                            0.01 * a * 9.0);
                            }}});
    }
}

// Hovering: the lifting thruster carries the weight. Holding Up, the centre of mass rises at
// 0.5 m/s² once in the air.
TEST_F(ParseFileGuide, RolloPracticeRises) {
    checkWorld(11, {{"rollo-rise", [&] {
                         runExample(11, "rollo-rise");
                         const auto centre = [&] {
                             MassMotion c;
                             craft().getCGDat(0, c.x, c.y, c.vx, c.vy, c.ax, c.ay);
                             return c;
                         };
                         hold(Tarn::Keyboard::kUp);
                         fly(1.0);
                         const MassMotion a = centre();
                         fly(3.0);
                         const MassMotion b = centre();
                         letGo(Tarn::Keyboard::kUp);
                         EXPECT_GT(a.vy, 0.0);
                         EXPECT_NEAR(b.y - a.y - a.vy * 3.0, 0.5 * 0.5 * 9.0, 0.02);
                     }}});
}

// The pellet (mass 3) starts halfway between P and S (masses 0 and 1).
TEST_F(ParseFileGuide, SwinglinePellet) {
    checkWorld(12, {{"swingline-pellet", [&] {
                         enter(12, "swing2.txt", changed(12, "swingline-pellet"));
                         ASSERT_TRUE(game().parseOk);
                         EXPECT_NEAR(mass(3).x, (mass(0).x + mass(1).x) / 2.0, 1e-6);
                         EXPECT_NEAR(mass(3).y, (mass(0).y + mass(1).y) / 2.0, 1e-6);
                     }}});
}

// Holding Down cuts the thrust: after 2 s the craft is 4 m/s faster downwards and 4 m lower
// (g = 2 m/s²).
TEST_F(ParseFileGuide, LandingDownCutsTheThrust) {
    checkWorld(13, {{"landing-down",
                     [&] {
                         runExample(13, "landing-down");
                         const Held held = holding(Tarn::Keyboard::kDown, 2.0, 4);
                         EXPECT_NEAR(held.after.vy - held.before.vy, -4.0, 0.02);
                         EXPECT_NEAR(held.after.y - held.before.y, -4.0, 0.05);
                     }},
                    {"landing-typo", [] {}}});
}

// The fourth display is P's speed at the moment the equations were evaluated.
TEST_F(ParseFileGuide, SwingPracticeSpeedDisplay) {
    checkWorld(14, {{"swing-speed", [&] {
                         runExample(14, "swing-speed");
                         fly(1.0);
                         for (int i = 0; i < 20; ++i) {
                             const MassMotion p = mass(0);
                             frame();
                             EXPECT_NEAR(itf().getDisplayVal(3), std::hypot(p.vx, p.vy), 1e-9);
                         }
                     }}});
}

// The Practice level from the settings; holding Right with the gentler keys, the craft speeds up
// eastwards at 28 N / 20 kg = 1.4 m/s². With the brakes, Right held settles the craft at the speed
// where the brake's m vx meets the key's 70 N, and let go its speed falls by e every second.
TEST_F(ParseFileGuide, SpiroPracticeAndGentleKeys) {
    checkWorld(15, {{"spiro-practice",
                     [&] {
                         enter(15, "spiro.txt", changed(15, "spiro-practice"));
                         ASSERT_TRUE(game().parseOk);
                         EXPECT_EQ(spiro::worldValues().level, spiro::Practice);
                     }},
                    {"spiro-gentle",
                     [&] {
                         runExample(15, "spiro-gentle");
                         const Held held = holding(Tarn::Keyboard::kRight, 3.0, 0);
                         EXPECT_NEAR(held.after.x - held.before.x - held.before.vx * 3.0,
                                     0.5 * 1.4 * 9.0, 0.05);
                     }},
                    {"spiro-brake", [&] {
                         runExample(15, "spiro-brake");
                         const Held held = holding(Tarn::Keyboard::kRight, 8.0, 0);
                         expectFigure(held.after.vx, figure("Holding Right, it settles at"),
                                      "the steady speed");
                         fly(1.0);
                         expectFigure(mass(0).vx / held.after.vx, figure("by a factor e (to"),
                                      "a second's braking");
                         EXPECT_NEAR(mass(0).vx / held.after.vx, std::exp(-1.0), 1e-3);
                     }}});
}

// ---- Spiro's wheel ----

// Spiro entered on a file and running, and the hub mass placed by the test: the whole craft
// moved rigidly (its velocities kept) before a frame, where that frame's look and rules find it.
class ParseFileGuideSpiro : public ParseFileGuide {
protected:
    // The tests enter the world more often than a student's first plays: no survey stops them.
    void enterSpiro(const std::string& text) {
        enter(spiro::kWorld, "spiro.txt", text);
        ASSERT_TRUE(game().parseOk) << console;
        game().mileStone.setSurveyMinder([](MileStone&, int) {});
        untilRunning();
    }
    static spiro::Mission& mission() { return spiro::worldValues().mission; }
    double wheel() { return game().playClock.rotators[spiro::kWheelRotator].angle; }
    bool running() { return game().worldState == 2; }
    // The hub mass at (x, y) as the readings give it.
    void placeHub(double x, double y) {
        craft().shiftMassRangeTo(0, 0, craft().nMasses - 1, spiro::kCentreX + x,
                                 spiro::kCentreY + y);
    }
    // Frames with the hub mass held at (x, y) until the condition holds, at most `most` of
    // them; answers how many were played.
    int holdHub(double x, double y, const std::function<bool()>& until, int most = 200) {
        int frames = 0;
        while (frames < most && running() && !until()) {
            placeHub(x, y);
            frame();
            ++frames;
        }
        return frames;
    }
    // The same with the hub mass r from the centre, `turn` anticlockwise from the end of the
    // spoke that orb A rides, turning with the wheel.
    int holdOnWheel(double r, double turn, const std::function<bool()>& until, int most = 200) {
        int frames = 0;
        while (frames < most && running() && !until()) {
            placeHub(r * std::cos(wheel() + turn), r * std::sin(wheel() + turn));
            frame();
            ++frames;
        }
        return frames;
    }
    // Frames with the hub mass held so, whatever happens.
    static bool never() { return false; }
    void stayAt(double x, double y, int frames) { holdHub(x, y, never, frames); }
    void stayOnWheel(double r, double turn, int frames) { holdOnWheel(r, turn, never, frames); }
    // Both orbs of the first pair popped, orb A first, each with the hub mass held on it, after
    // the world has seen the hub mass inside the hub for a while, as a flight would leave it.
    void popTheFirstPair() {
        stayOnWheel(10.0, kPi / 2.0, 10);
        holdOnWheel(spiro::kOrbRadius, 0.0, [] { return !mission().orbA; });
        holdOnWheel(spiro::kOrbRadius, kPi, [] { return mission().stage == 1; });
        ASSERT_EQ(mission().stage, 1);
    }
    static constexpr double kPi = std::numbers::pi;
    static constexpr double kDegree = kPi / 180.0;
};

// The notes of the guide's table of the steps, in its order.
std::vector<std::string> spiroNotes() {
    std::vector<std::string> notes;
    bool inSpiro = false;
    for (const std::string& line :
         linesOf(zeltest::readFile(std::string(ZEL_SOURCE_DIR) + "/docs/parse-files.md"))) {
        if (line.rfind("## ", 0) == 0) {
            inSpiro = line == "## Spiro";
        }
        if (!inSpiro || line.rfind("| \"Note: ", 0) != 0) {
            continue;
        }
        const std::string cell = line.substr(0, line.find('|', 1));
        for (std::size_t at = cell.find("\"Note: "); at != std::string::npos;) {
            const std::size_t close = cell.find('"', at + 1);
            notes.push_back(cell.substr(at + 1, close - at - 1));
            at = cell.find("\"Note: ", close + 1);
        }
    }
    return notes;
}

// The steps in their order, the hub mass placed by the test, and the notes the world shows are
// the guide's table's, in its order: an orb pops within the guide's distance of the hub mass and
// not a little beyond it; leaving the hub between a pair's pops brings both orbs back; the
// flares' line crossed in the ring; the magenta gate after the first pair and the cyan one after
// the second blow just below the guide's y and not just above it; the finish just past the
// guide's x. In the Practice, at a slosh of 100 %, the other note and the verdicts; back after
// the completed Challenge, a welcome back.
TEST_F(ParseFileGuideSpiro, TheStepsAndTheirNotes) {
    const std::vector<std::string> table = spiroNotes();
    ASSERT_EQ(table.size(), 10u);
    const Figure within = figure("an orb pops when the hub mass comes within");
    const Figure gate = figure("more than 9 m below the centre (y below");
    const Figure finish = figure("The run is complete once x passes");
    const auto tour = [&](const std::string& file, double slosh) {
        enterSpiro(file);
        std::vector<std::string> seen = {mission().note};
        const auto look = [&] {
            if (mission().note != seen.back()) {
                seen.push_back(mission().note);
            }
            return false;
        };
        const auto popped = [&] { return look() || !mission().orbA; };
        holdOnWheel(spiro::kOrbRadius + within.value + within.rounding, 0.0, popped, 20);
        EXPECT_TRUE(mission().orbA) << "popped from beyond the guide's distance";
        holdOnWheel(spiro::kOrbRadius + within.value - within.rounding, 0.0, popped, 20);
        EXPECT_FALSE(mission().orbA) << "not popped within the guide's distance";
        const auto back = [&] { return look() || mission().orbA; };
        holdOnWheel(66.0, 0.0, back, 20);
        EXPECT_TRUE(mission().orbA) << "the orb did not come back";
        popTheFirstPair();
        look();
        holdOnWheel(66.0, 0.0, look, 20);
        holdOnWheel(66.0, kPi / 2.0 + kDegree, [&] { return look() || mission().stage == 2; });
        const auto below = [&](double y, bool& gateStands) {
            const auto blown = [&] { return look() || !gateStands; };
            holdHub(0.0, y, blown, 20);
        };
        below(gate.value + gate.rounding, mission().barrier1);
        EXPECT_TRUE(mission().barrier1);
        below(gate.value - gate.rounding, mission().barrier1);
        EXPECT_FALSE(mission().barrier1);
        holdOnWheel(spiro::kOrbRadius, 0.0, [&] { return look() || !mission().orbA; });
        holdOnWheel(spiro::kOrbRadius, kPi, [&] { return look() || mission().stage == 3; });
        below(gate.value + gate.rounding, mission().barrier2);
        EXPECT_TRUE(mission().barrier2);
        below(gate.value - gate.rounding, mission().barrier2);
        EXPECT_FALSE(mission().barrier2);
        spiro::worldValues().slosh.integral = slosh / spiro::kSloshScale;
        holdHub(finish.value - finish.rounding, -67.5, look, 20);
        EXPECT_FALSE(mission().finished);
        holdHub(finish.value + finish.rounding, -67.5,
                [&] { return look() || mission().finished; });
        EXPECT_TRUE(mission().finished);
        runUntil([&] { return mission().stage == 7; }, 1000);
        EXPECT_TRUE(running());
        return seen;
    };

    EXPECT_EQ(tour(shippedDefault("spiro.txt"), 0.0),
              std::vector<std::string>(table.begin(), table.begin() + 7));
    EXPECT_EQ(game().mileStone.getMilestones()[spiro::MissionComplete].achieved, 1);
    enter(spiro::kWorld, "spiro.txt", shippedDefault("spiro.txt"));
    EXPECT_TRUE(mission().note == table[8] || mission().note == table[9]) << mission().note;

    const Figure verdictAt = figure("or \"Work on reducing the slosh.\" at");
    const std::vector<std::string> practice = tour(changed(15, "spiro-practice"), verdictAt.value);
    ASSERT_FALSE(practice.empty());
    EXPECT_EQ(practice.back(), table[7]);
    EXPECT_EQ(game().mileStone.getMilestones()[spiro::CompleteCourse].achieved, 1);
    for (const auto& [percent, verdict] :
         {std::pair{verdictAt.value, "Work on reducing the slosh."},
          std::pair{verdictAt.value - 0.01, "You're ready to try the CHALLENGE."}}) {
        EXPECT_EQ(spiro::practiceVerdict(percent), verdict);
        EXPECT_NE(guideText().find("\"" + std::string(verdict) + "\""), std::string::npos);
    }
}

// The flare step as the guide gives it. The world looks at the hub mass's half as often as the
// guide says. The flares are drawn on the arcs at the guide's radius, at right angles to the
// spoke. Placed in the ring and turning with the wheel the guide's angle short of the flares'
// line, or ten thousand times less, the hub mass never counts; the same angle past it, it counts
// at the world's next look. From a gap, it counts just inside the guide's radius and not just
// outside. Held still in the fixed frame by the guide's brakes just after the line has passed
// it, it counts as the line comes round, at the closed form's time and within the guide's.
TEST_F(ParseFileGuideSpiro, TheFlareStepHasNoTolerance) {
    const std::vector<Figure> flares = figures("Two red flares blink on the inner arcs,", 2);
    const Figure angle = figure("A craft that turns with the wheel");
    const Figure look = figure("The world looks every");
    const Figure hubEdge = figure("or back in the hub (closer than");
    const Figure halfTurn = figure("has the line come round to it within");
    const int lookFrames = static_cast<int>(std::lround(look.value / 5.0));
    const auto counted = [] { return mission().stage == 2; };
    const double line = kPi / 2.0;

    // The world's look: the hub mass moved across the line at each of eight frames in turn, the
    // world finds it on the other half within the look, at the latest the look's length later.
    enterSpiro(shippedDefault("spiro.txt"));
    int slowest = 0;
    for (int phase = 0; phase < 8; ++phase) {
        stayOnWheel(66.0, line - 0.01, 2 * lookFrames + phase);
        slowest = std::max(slowest, holdOnWheel(66.0, line + 0.01,
                                                [] { return spiro::worldValues().side == -1; }));
    }
    EXPECT_EQ(slowest, lookFrames);

    popTheFirstPair();
    game().playClock.rotators[spiro::kBlinkRotator].angle = 1.0; // a flare's lit half
    zeltest::RecordingGraphics drawn;
    {
        zeltest::StdoutCapture quiet;
        game().wSpiroDraw(drawn);
    }
    std::vector<zeltest::RecordingGraphics::Call> lit;
    for (const auto& call : drawn.of(zeltest::RecordingGraphics::Kind::Image)) {
        if (call.z == 0.24f) {
            lit.push_back(call);
        }
    }
    ASSERT_EQ(lit.size(), 4u); // the exit sign, the bridge and the two flares
    for (int side = 0; side < 2; ++side) {
        const double a = wheel() + (side == 0 ? 1.0 : -1.0) * flares[1].value * kDegree;
        const auto& flare = lit[static_cast<std::size_t>(2 + side)];
        EXPECT_NEAR(flare.x, game().view.screenX(spiro::kCentreX + flares[0].value * std::cos(a)),
                    0.5);
        EXPECT_NEAR(flare.y, game().view.screenY(spiro::kCentreY + flares[0].value * std::sin(a)),
                    0.5);
    }

    // Beside the line, turning with the wheel: the guide's angle, and ten thousand times less.
    for (const double off : {angle.value, angle.value * 1e-4}) {
        SCOPED_TRACE(std::to_string(off) + " degrees");
        if (mission().stage != 1) {
            enterSpiro(shippedDefault("spiro.txt"));
            popTheFirstPair();
        }
        holdOnWheel(66.0, 0.0, counted, 2 * lookFrames);
        const int most = off == angle.value ? 4000 : 400;
        EXPECT_EQ(holdOnWheel(66.0, line - off * kDegree, counted, most), most);
        EXPECT_LE(holdOnWheel(66.0, line + off * kDegree, counted), lookFrames);
        EXPECT_TRUE(counted());
    }

    enterSpiro(shippedDefault("spiro.txt"));
    popTheFirstPair();
    EXPECT_EQ(holdOnWheel(hubEdge.value + hubEdge.rounding, 0.0, counted, 400), 400);
    EXPECT_LE(holdOnWheel(hubEdge.value - hubEdge.rounding, 0.0, counted), lookFrames);
    EXPECT_TRUE(counted());

    // The brakes hold the craft still where it is let go, just behind the line.
    enterSpiro(changed(15, "spiro-brake"));
    popTheFirstPair();
    const double behind = 0.05;
    const double at = wheel() + line - behind;
    placeHub(66.0 * std::cos(at), 66.0 * std::sin(at));
    for (int m = 0; m < craft().nMasses; ++m) {
        craft().masses[static_cast<std::size_t>(m)].vx = 0.0;
        craft().masses[static_cast<std::size_t>(m)].vy = 0.0;
    }
    const double t0 = game().playClock.playTime;
    runUntil(counted, 3000);
    const double waited = game().playClock.playTime - t0;
    EXPECT_NEAR(waited, (kPi - behind) / spiro::kOmega, look.value / 1000.0 + 0.01);
    EXPECT_LE(waited, halfTurn.value);
    EXPECT_NEAR(std::hypot(mass(0).x - spiro::kCentreX, mass(0).y - spiro::kCentreY), 66.0, 0.1);
}

// Where things are, from the boundary the world loaded and the wheel's turning: the rim's
// radius, the hub wall's two turning arcs between the guide's radii with a gap either side of
// the spoke as wide as the guide says, the ring's width, the time a gap takes to pass a point
// and a whole turn; the corridor's floor and ceiling, where they leave the rim, and the room
// they leave the hub mass. Only the hub mass meets the walls: the craft held with its north
// thruster mass and two balloons over the rim stays whole, and held with the hub mass touching it
// is lost.
TEST_F(ParseFileGuideSpiro, WhereThingsAre) {
    enterSpiro(shippedDefault("spiro.txt"));
    const BoundaryDef& boundary = game().boundary;
    ASSERT_EQ(boundary.chains.size(), 3u);
    EXPECT_TRUE(boundary.patches.empty());
    const auto radius = [](double x, double y) {
        return std::hypot(x - spiro::kCentreX, y - spiro::kCentreY);
    };

    const BdyChainClosed& rim = boundary.chains[0];
    EXPECT_FALSE(rim.dynamic);
    const Figure rimRadius = figure("The outer rim,");
    std::vector<std::pair<double, double>> off;
    for (std::size_t v = 0; v < rim.x.size(); ++v) {
        if (std::fabs(radius(rim.x[v], rim.y[v]) - rimRadius.value) > 1e-3) {
            off.emplace_back(rim.x[v] - spiro::kCentreX, rim.y[v] - spiro::kCentreY);
        }
    }
    ASSERT_EQ(off.size(), 2u); // the corridor's far end; its floor and ceiling leave the rim

    const std::vector<Figure> wall = figures("together they are the hub wall, between", 2);
    const std::vector<Figure> gaps = figures("where the spoke meets them, each", 2);
    std::vector<double> angles;
    double inner = 1e9;
    double outer = 0.0;
    for (int c = 1; c <= 2; ++c) {
        const BdyChainClosed& arc = boundary.chains[static_cast<std::size_t>(c)];
        EXPECT_TRUE(arc.dynamic);
        for (std::size_t v = 0; v < arc.x.size(); ++v) {
            inner = std::min(inner, radius(arc.x[v], arc.y[v]));
            outer = std::max(outer, radius(arc.x[v], arc.y[v]));
            const double a = std::atan2(arc.y[v] - spiro::kCentreY, arc.x[v] - spiro::kCentreX);
            angles.push_back(std::remainder(a - wheel(), 2.0 * kPi));
        }
    }
    expectFigure(inner, wall[0], "the hub wall's inner face");
    expectFigure(outer, wall[1], "the hub wall's outer face");
    expectFigure(rimRadius.value - outer, figure("between the hub wall and the rim lies the ring,"),
                 "the ring's width");
    // The arcs keep clear of the spoke's two ends by the guide's half gap, and reach it.
    double nearest[2] = {kPi, kPi};
    for (const double a : angles) {
        nearest[0] = std::min(nearest[0], std::fabs(a));
        nearest[1] = std::min(nearest[1], kPi - std::fabs(a));
    }
    for (const double half : nearest) {
        expectFigure(half / kDegree, gaps[1], "half a gap");
        expectFigure(2.0 * half / kDegree, gaps[0], "a gap");
    }
    const double w0 = wheel();
    fly(1.0);
    const double rate = wheel() - w0;
    EXPECT_GT(rate, 0.0) << "not anticlockwise";
    expectFigure(2.0 * kPi / rate, figure("a whole turn every"), "a turn");
    expectFigure(gaps[0].value * kDegree / rate, figure("so that a gap passes a point in"),
                 "a gap passing");

    // The corridor: its floor and ceiling leave the rim at the guide's angles, at the guide's
    // heights, and leave the hub mass the room between them less its radius either side.
    const std::vector<Figure> mouth = figures("at the lower right, between", 2);
    const std::vector<Figure> corridor = figures("its floor is at y =", 6);
    double floor = 1e9;
    double ceiling = -1e9;
    for (const auto& [x, y] : off) {
        floor = std::min(floor, y);
        ceiling = std::max(ceiling, y);
    }
    double floorLeaves = 0.0;
    double ceilingLeaves = 0.0;
    for (std::size_t v = 0; v < rim.x.size(); ++v) {
        const double x = rim.x[v] - spiro::kCentreX;
        const double y = rim.y[v] - spiro::kCentreY;
        if (std::fabs(radius(rim.x[v], rim.y[v]) - rimRadius.value) <= 1e-3 && x > 0.0) {
            floorLeaves = y == floor ? -std::atan2(y, x) / kDegree : floorLeaves;
            ceilingLeaves = y == ceiling ? -std::atan2(y, x) / kDegree : ceilingLeaves;
        }
    }
    expectFigure(ceilingLeaves, mouth[0], "where the ceiling leaves the rim");
    expectFigure(floorLeaves, mouth[1], "where the floor leaves the rim");
    const double hub = craft().masses[0].radius;
    expectFigure(hub, figure("Only the hub mass meets the walls, a ball"), "the hub mass's radius");
    expectFigure(floor, corridor[0], "the floor");
    expectFigure(ceiling, corridor[1], "the ceiling");
    expectFigure(ceiling - floor, corridor[2], "the corridor's height");
    expectFigure(ceiling - floor - 2.0 * hub, corridor[3], "the hub mass's room");
    expectFigure(floor + hub, corridor[4], "the hub mass's lowest");
    expectFigure(ceiling - hub, corridor[5], "the hub mass's highest");

    // Over the rim at the top: the north thruster mass and two balloons lie across it.
    const double clear = rimRadius.value - hub - 1.5;
    stayAt(0.0, clear, 100);
    EXPECT_TRUE(running());
    int across = 0;
    for (int m = 0; m < craft().nMasses; ++m) {
        EXPECT_TRUE(craft().checkMassActive(m)) << m;
        const TTMass& k = craft().masses[static_cast<std::size_t>(m)];
        across += radius(k.x, k.y) + k.radius > rimRadius.value ? 1 : 0;
    }
    EXPECT_EQ(across, 3);
    stayAt(0.0, rimRadius.value - hub + 0.1, 100);
    EXPECT_FALSE(running()) << "the hub mass touched the rim and the craft was not lost";
}

// The gates: while the cyan gate stands, the hub mass held in the corridor just short of the
// guide's x stays whole and just past it is lost; with the cyan gate blown and the magenta one
// standing, it flies on down the corridor (the magenta gate stops nothing).
TEST_F(ParseFileGuideSpiro, TheCyanGateClosesTheCorridor) {
    const Figure edge = figure("a hub mass in the corridor more than");
    enterSpiro(shippedDefault("spiro.txt"));
    stayAt(edge.value - edge.rounding, -67.5, 100);
    EXPECT_TRUE(running());
    stayAt(edge.value + edge.rounding, -67.5, 100);
    EXPECT_FALSE(running()) << "the hub mass went past the cyan gate";

    enterSpiro(shippedDefault("spiro.txt"));
    mission().barrier2 = false;
    ASSERT_TRUE(mission().barrier1);
    stayAt(edge.value + 30.0, -67.5, 100);
    EXPECT_TRUE(running());
}

// g and the balloons: with all four whole the craft keeps its height; with one popped (its lift
// command at 0, as the Challenge's first pop sets it) the centre of mass sinks at the guide's
// rate, the balloon's lift over the craft's mass, from rest: half the rate times t² in t.
TEST_F(ParseFileGuideSpiro, APoppedBalloonLeavesItsLiftToTheEngines) {
    enterSpiro(shippedDefault("spiro.txt"));
    const double* values = spiro::worldValues().variables.data();
    expectFigure(evaluate("m*g", values), figure("`g` pulls the craft down the screen with"),
                 "the craft's weight");
    const Figure lift = figure("and the four balloons lift");
    expectFigure(4.0 * lift.value, figure("`g` pulls the craft down the screen with"), "together");
    const auto centre = [&] {
        MassMotion c;
        craft().getCGDat(0, c.x, c.y, c.vx, c.vy, c.ax, c.ay);
        return c;
    };
    const MassMotion whole = centre();
    fly(2.0);
    EXPECT_NEAR(centre().y, whole.y, 1e-3);
    game().pilotItf.blocks[0].commands[spiro::kBalloonFirst + 2] = 0.0;
    const MassMotion before = centre();
    fly(2.0);
    const double sinks = -2.0 * (centre().y - before.y - before.vy * 2.0) / 4.0;
    expectFigure(sinks, figure("or the craft sinks at"), "the sinking");
    EXPECT_NEAR(sinks, lift.value / evaluate("m", values), 1e-3);
}

// The slosh of a tap of Right, as the guide reckons it: at the game's 5 ms frames and at its
// longest, 15 ms, each change adds the guide's share, 5000 x the change² x the frame's length,
// about two thirds of it within the first second; the held key adds nothing, and the slosh never
// goes down. A file that asks an engine for twice its 140 N counts the change as asked.
TEST_F(ParseFileGuideSpiro, TheSloshOfATap) {
    const Figure factor = figure("Every change of T from one frame to the next adds");
    const Figure aim = figure("frames a second (");
    const std::vector<Figure> tap = figures("T from 0 to 0.5 and back) adds", 4);
    const auto share = [&](double change, double ms) {
        return factor.value * change * change * ms / 1000.0;
    };
    expectFigure(share(0.5, aim.value), tap[0], "a key going down");
    expectFigure(share(0.5, aim.value), tap[1], "a key coming up");
    expectFigure(share(0.5, tap[2].value), tap[3], "at the longest frame");
    const std::string twice =
        applied(changed(15, "spiro-practice"), {"-inp2:Fmax*(stickHR+0.5*(ArrowRight-ArroLeft))",
                                                "+inp2:Fmax*(stickHR+2*(ArrowRight-ArroLeft))"});
    const struct {
        std::string file;
        double ms;
        double held;   // seconds
        double change; // of T, as the file asks it
    } rows[] = {
        {shippedDefault("spiro.txt"), aim.value, 1.0, 0.5},
        {shippedDefault("spiro.txt"), tap[2].value, 1.0, 0.5},
        {twice, aim.value, 0.4, 2.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.ms) + " ms frames, a change of " +
                     std::to_string(row.change));
        enterSpiro(row.file);
        const spiro::Slosh& slosh = spiro::worldValues().slosh;
        double last = slosh.percent();
        EXPECT_EQ(last, 0.0);
        const auto play = [&](double seconds) {
            const int frames = static_cast<int>(std::lround(seconds * 1000.0 / row.ms));
            zeltest::StdoutCapture out;
            for (int f = 0; f < frames; ++f) {
                clock.advance(static_cast<std::uint32_t>(row.ms));
                game().update(static_cast<float>(row.ms / 1000.0));
                EXPECT_GE(slosh.percent(), last) << "the slosh went down";
                last = slosh.percent();
            }
            console += out.text();
        };
        // A change counts the frame it follows: the frames before the tap are as long.
        play(1.0);
        const double each = share(row.change, row.ms);
        hold(Tarn::Keyboard::kRight);
        play(row.held);
        if (row.held == 1.0) {
            EXPECT_GT(slosh.percent(), 0.6 * each);
            EXPECT_LT(slosh.percent(), 0.7 * each);
        }
        letGo(Tarn::Keyboard::kRight);
        play(8.0);
        // Less the small part of each share still to come.
        EXPECT_NEAR(slosh.percent(), 2.0 * each, 2e-3 * each);
        EXPECT_TRUE(running());
    }
}

// "Saturated" and its alarm follow the world's flag: an engine asked for just more than the
// guide's share of its most raises it, and for just less does not; asked for less again, it
// goes.
TEST_F(ParseFileGuideSpiro, SaturatedWhileAnEngineIsAskedForMore) {
    const Figure share = figure("while an engine is asked for more than");
    const auto east = [](double fraction) {
        return applied(shippedDefault("spiro.txt"),
                       {"-inp0:-Fmax*(stickHR+0.5*(ArrowRight-ArroLeft))",
                        "+inp0:Fmax*(" + Tarn::realText(fraction) + "+arrowUp)"});
    };
    for (const double fraction : {share.value - 0.001, share.value + 0.001}) {
        SCOPED_TRACE(fraction);
        enterSpiro(east(fraction));
        fly(0.5);
        EXPECT_EQ(spiro::worldValues().saturated, fraction > share.value);
        hold(Tarn::Keyboard::kUp);
        fly(0.5);
        EXPECT_TRUE(spiro::worldValues().saturated) << "asked for more than its most";
        letGo(Tarn::Keyboard::kUp);
        fly(0.5);
        EXPECT_EQ(spiro::worldValues().saturated, fraction > share.value);
    }
}

// The bottom line drawn with the game's own font: each display's room is the guide's share of
// the window's width; every note of the guide's table ends before the first of as many displays
// as the guide says stand clear; each display beyond them hides one more, from the first: under
// the longest note, but with eight the first begins left of the window and the next two lie
// under the note.
TEST_F(ParseFileGuideSpiro, TheNoteAndTheDisplaysShareTheBottomLine) {
    enterSpiro(shippedDefault("spiro.txt"));
    const std::string font =
        zeltest::readFile(std::string(ZEL_PROGRAM_DIR) + "/res/fonts/WhiteOnBlack18.txt");
    constexpr int kSheetWidth = 256;
    constexpr int kSheetHeight = 128;
    video.device().forget();
    ASSERT_TRUE(
        zeltest::loadTestFonts({{"FONT_WONB18", "fonts/A", kSheetWidth, kSheetHeight, font},
                                {"FONT_WONB26", "fonts/B", kSheetWidth, kSheetHeight, font}}));
    const auto sheets = zeltest::texturesMade(video.device());
    game().screenWriter.init(&game().view, game().screenWidthF);
    const float width = game().screenWriter.screenWidth;
    const float height = game().screenWriter.screenHeight;
    spiro::WorldValues& w = spiro::worldValues();
    // Where the bottom line's glyphs begin and end, in fractions of the width, with the note and
    // n displays of which only display k (when k is one of them) has a text.
    const auto extent = [&](const std::string& note, int n, int k) {
        w.mission.note = note;
        w.texts.displays.assign(static_cast<std::size_t>(n), "");
        if (k >= 0) {
            w.texts.displays[static_cast<std::size_t>(k)] = "speed: 12.34";
        }
        video.device().forget();
        {
            zeltest::StdoutCapture quiet;
            game().wSpiroDraw(*Tarn::winEnv().getGraphics());
        }
        float left = 1e9f;
        float right = -1e9f;
        for (const zeltest::DrawnQuad& q :
             zeltest::drawnQuads(video.device(), kSheetWidth, sheets)) {
            if ((q.top + q.bottom) / 2.0f > 0.9f * height) {
                left = std::min(left, q.left / width);
                right = std::max(right, q.right / width);
            }
        }
        return std::pair{left, right};
    };
    const Figure room = figure("the last one rightmost, each display given");
    EXPECT_NEAR(extent("", 1, 0).first, 1.0 - room.value, 0.003);
    EXPECT_NEAR(extent("", 2, 0).first, 1.0 - 2.0 * room.value, 0.003);

    const int clear = static_cast<int>(figure("Every note stands clear of up to").value);
    float noteStart = 1.0f;
    float longest = 0.0f;
    for (const std::string& note : spiroNotes()) {
        const auto [start, end] = extent(note, 0, -1);
        noteStart = std::min(noteStart, start);
        longest = std::max(longest, end);
        EXPECT_LT(end, extent("", clear, 0).first) << note;
    }
    // Hidden: under the longest note, or begun beyond the window's left edge.
    for (int n = clear + 1; n <= spiro::kMaxDisplays; ++n) {
        SCOPED_TRACE(std::to_string(n) + " displays");
        std::string hidden;
        for (int k = 0; k < n; ++k) {
            const auto [start, end] = extent("", n, k);
            if (start < 0.0f) {
                hidden += "cut ";
            } else if (start < longest && end > noteStart) {
                hidden += "under ";
            }
        }
        // With all eight the first is cut; before, each hidden one lies under the note.
        std::string expected = n == spiro::kMaxDisplays ? "cut " : "under ";
        for (int k = 1; k < n - clear; ++k) {
            expected += "under ";
        }
        EXPECT_EQ(hidden, expected);
    }
}

// What Swingline's window shows, from the view the world placed, level by level: the line's ends
// are the grip's; Practice's view shows the guide's x and heights and stays there wherever the
// craft is; Slide's, Hide's and Bona Fide's widen over the guide's time from the grip's closing to
// the same x and then stay, with the goals of Slide and Bona Fide beyond its right edge. Stride's
// and Glide's view follows the centre of mass while the grab is open, catches up with it the
// guide's time after the grab lets go, stays while the grab holds, and stops at the guide's
// edges.
TEST_F(ParseFileGuide, SwinglineWhatTheWindowShows) {
    const std::vector<Figure> line = figures("The line runs from x =", 2);
    const std::vector<Figure> across =
        figures("In Practice the view stands still, showing x from", 2);
    const std::vector<Figure> heights = figures("(and heights from", 2);
    const Figure widen = figure("and then widen, in");
    const std::vector<Figure> goals = figures("Slide's goal (S past", 2);
    const Figure catchUp = figure("the view moves over to the craft in");
    const std::vector<Figure> edges = figures("Their view goes no further than x =", 2);
    const auto enterLevel = [&](int level) {
        enter(swing2::kWorld, "swing2.txt", shippedDefault("swing2.txt"));
        game().mileStone.setLocIScore(swing2::kLevelScore, level);
        game().mileStone.writeLocData();
        enter(swing2::kWorld, "swing2.txt", shippedDefault("swing2.txt"));
        ASSERT_EQ(swing2::state().level, level);
        untilRunning();
    };
    const auto left = [&] { return game().view.left; };
    const auto right = [&] { return game().view.left + game().view.fovWidth; };
    const auto middle = [&] { return game().view.left + game().view.fovWidth / 2.0; };
    const auto cgX = [&] {
        double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0;
        craft().getCGDat(0, x, y, vx, vy, ax, ay);
        return x;
    };
    // The craft's triangle, pellet and halo sensor moved along the line, at rest.
    const auto placeAt = [&](double x) {
        craft().shiftMassRangeTo(1, 0, 4, x, mass(1).y);
        for (int m = 0; m <= 4; ++m) {
            craft().masses[static_cast<std::size_t>(m)].vx = 0.0;
            craft().masses[static_cast<std::size_t>(m)].vy = 0.0;
        }
    };

    enterLevel(swing2::Practice);
    ASSERT_EQ(game().boundary.grips.size(), 1u);
    const BdyGrip& grip = game().boundary.grips[0];
    expectFigure(grip.centerX - grip.width / 2.0, line[0], "the line's left end");
    expectFigure(grip.centerX + grip.width / 2.0, line[1], "the line's right end");
    fly(10.0);
    for (const double x : {across[1].value + 20.0, across[0].value - 20.0, 150.0}) {
        placeAt(x);
        fly(1.0);
        expectFigure(left(), across[0], "Practice's left edge");
        expectFigure(right(), across[1], "Practice's right edge");
        expectFigure(game().view.top - game().view.fovHeight, heights[0], "its bottom");
        expectFigure(game().view.top, heights[1], "its top");
        EXPECT_EQ(mass(1).x > right() || mass(1).x < left(), x != 150.0) << x;
        EXPECT_EQ(game().worldState, 2);
    }

    for (const int level : {swing2::Slide, swing2::Hide, swing2::BonaFide}) {
        SCOPED_TRACE("level " + std::to_string(level));
        enterLevel(level);
        runUntil([] { return swing2::state().stage != 1; }, 4000);
        const double gripped = game().playClock.playTime;
        const double zoom = game().view.zoom;
        runUntil([&] { return game().view.zoom != zoom && game().view.zoom == 4.5; }, 4000);
        expectFigure(game().playClock.playTime - gripped, widen, "the widening");
        fly(1.0);
        placeAt(150.0);
        fly(1.0);
        expectFigure(left(), across[0], "the left edge");
        expectFigure(right(), across[1], "the right edge");
    }
    for (const Figure& goal : goals) {
        EXPECT_GT(goal.value, across[1].value);
    }

    for (const int level : {swing2::Stride, swing2::Glide}) {
        SCOPED_TRACE("level " + std::to_string(level));
        enterLevel(level);
        fly(10.0);
        placeAt(250.0);
        frame();
        EXPECT_NEAR(middle(), cgX(), 1e-9) << "the grab open";
        pressKey(Tarn::Keyboard::kEnter);
        fly(0.5);
        ASSERT_TRUE(swing2::state().grabHeld);
        const double held = middle();
        placeAt(280.0);
        fly(1.0);
        EXPECT_EQ(middle(), held) << "the grab held";
        pressKey(Tarn::Keyboard::kEnter);
        ASSERT_FALSE(swing2::state().grabHeld);
        const double letGo = swing2::state().followReleaseTime;
        runUntil([&] { return std::fabs(middle() - cgX()) < 1e-9; }, 400);
        expectFigure(game().playClock.playTime - letGo, catchUp, "catching up");
        placeAt(edges[1].value - 2.0);
        fly(0.5);
        expectFigure(right(), edges[1], "the right edge");
        placeAt(edges[0].value + 2.0);
        fly(0.5);
        expectFigure(left(), edges[0], "the left edge");
    }
}

// ---- Pump's bob ----

// Pump entered on a file and running, with a game pad of the test's own: its buttons reach the
// file's switches and triggers.
class ParseFileGuidePump : public ParseFileGuide {
protected:
    void TearDown() override {
        pad_.reset();
        ParseFileGuide::TearDown();
    }
    void enterPump(const std::string& text) {
        pad_.reset();
        enter(17, "pump.txt", text);
        ASSERT_TRUE(game().parseOk) << console;
        untilRunning();
        pad_ = std::make_unique<zeltest::FakePadCallbacks>(game().pilotItf.callbacks);
    }
    pump::WorldValues& world() { return game().pumpWorld; }
    const pump::BobCycle& cycle() { return game().pumpWorld.cycle; }
    // A button down for a frame, then up.
    void tap(int button) {
        pad_->buttons[button] = true;
        frame();
        pad_->buttons[button] = false;
        frame();
    }
    // Frames until the condition holds, at most the seconds; answers whether it came.
    bool flyUntil(const std::function<bool()>& condition, double seconds) {
        const int most = static_cast<int>(std::lround(seconds / 0.005));
        for (int f = 0; f < most && !condition(); ++f) {
            frame();
        }
        return condition();
    }
    // The bob's angle from straight below the arm's end, towards the catcher, in degrees.
    double angle() {
        const double* v = world().variables.data();
        return std::atan2(v[1], -v[2]) * 180.0 / std::numbers::pi;
    }
    static std::string catchFile() {
        const Block* file = example(*partOf(17), "pump-catch", "parse");
        EXPECT_NE(file, nullptr);
        return file == nullptr ? "" : joined(file->lines);
    }

private:
    std::unique_ptr<zeltest::FakePadCallbacks> pad_;
};

// With nothing touched the bob hangs still; with the pumping law it swings out more than 9 m to
// the side of the arm's end (its rod is 10 m long) within 20 s. The trigger armed by B lets go
// when Up is pressed, and Up alone does not. A Release that starts on "Let go" lets the bob go
// at the first step, hanging still: it falls the guide's height straight down onto the floor,
// which takes it off, and no other bob comes in a minute while the world runs on.
TEST_F(ParseFileGuidePump, PumpPumps) {
    // The widest the bob swings out to the side of the arm's end in 20 s, on a file.
    const auto widest = [&](const std::string& text) {
        enterPump(text);
        double most = 0.0;
        fly(20.0, [&] {
            most = std::max(most, std::fabs(mass(pump::kFirstBob).x - mass(pump::kArmEnd).x));
        });
        return most;
    };
    checkWorld(17, {{"pump-pump",
                     [&] {
                         EXPECT_LT(widest(shippedDefault("pump.txt")), 0.01);
                         EXPECT_GT(widest(changed(17, "pump-pump")), 9.0);
                     }},
                    {"pump-up",
                     [&] {
                         enterPump(changed(17, "pump-up"));
                         hold(Tarn::Keyboard::kUp);
                         fly(1.0);
                         letGo(Tarn::Keyboard::kUp);
                         EXPECT_TRUE(cycle().bobOnArm) << "Up let go without the trigger armed";
                         tap(3);
                         fly(1.0);
                         EXPECT_TRUE(cycle().bobOnArm) << "B alone let go";
                         hold(Tarn::Keyboard::kUp);
                         frame(2);
                         letGo(Tarn::Keyboard::kUp);
                         EXPECT_FALSE(cycle().bobOnArm) << "Up did not let go";
                     }},
                    {"pump-drop", [&] {
                         enterPump(changed(17, "pump-drop"));
                         EXPECT_FALSE(cycle().bobOnArm);
                         EXPECT_NEAR(mass(pump::kFirstBob).vx, 0.0, 1e-9);
                         double lowest = mass(pump::kFirstBob).y;
                         const double top = pump::kBobY;
                         flyUntil(
                             [&] {
                                 if (!craft().checkMassActive(pump::kFirstBob)) {
                                     return true;
                                 }
                                 lowest = mass(pump::kFirstBob).y;
                                 EXPECT_NEAR(mass(pump::kFirstBob).x, pump::kBobX, 1e-6);
                                 return false;
                             },
                             5.0);
                         expectFigure(top - lowest, figure("hanging still: it falls"),
                                      "the fall to the floor");
                         EXPECT_FALSE(craft().checkMassActive(pump::kFirstBob));
                         fly(60.0, [&] {
                             EXPECT_FALSE(cycle().bobOnArm);
                             EXPECT_EQ(cycle().currentBob, pump::kFirstBob);
                             EXPECT_EQ(world().textLines[0], "r: -----");
                         });
                         EXPECT_EQ(game().worldState, 2);
                     }}});
}

// Where things are, from the craft as the world set it up and flew it: the pivot, the arm's end
// and the bob hanging still, as the readings give it; the catcher stays put. The panel's lines
// while the bob hangs and the dashes from the moment it is let go, as the guide quotes them.
TEST_F(ParseFileGuidePump, WhereThingsAreAndThePanel) {
    enterPump(shippedDefault("pump.txt"));
    const std::vector<Figure> pivot = figures("hangs from a pivot at x =", 2);
    const std::vector<Figure> end = figures("left at 0, its end is at (", 2);
    const std::vector<Figure> reads = figures("so that `xL`, `yL` read", 2);
    const std::vector<Figure> catcher = figures("The first catcher stands still at (", 2);
    expectFigure(mass(0).x, pivot[0], "the pivot's x");
    expectFigure(mass(0).y, pivot[1], "the pivot's y");
    expectFigure(std::hypot(mass(pump::kArmEnd).x - mass(0).x, mass(pump::kArmEnd).y - mass(0).y),
                 figure("The arm is"), "the arm's length");
    expectFigure(mass(pump::kArmEnd).x, end[0], "the arm's end's x");
    expectFigure(mass(pump::kArmEnd).y, end[1], "the arm's end's y");
    expectFigure(world().variables[1], reads[0], "xL");
    expectFigure(world().variables[2], reads[1], "yL");
    const std::vector<Figure> apart = figures("(20, 12):", 2);
    expectFigure(catcher[0].value - end[0].value, apart[0], "right of the arm's end");
    expectFigure(end[1].value - catcher[1].value, apart[1], "below it");
    fly(5.0, [&] {
        expectFigure(mass(pump::kFirstCatcher).x, catcher[0], "the catcher's x");
        expectFigure(mass(pump::kFirstCatcher).y, catcher[1], "the catcher's y");
    });

    const std::string length = world().textLines[0];
    EXPECT_EQ(length.rfind("length: ", 0), 0u) << length;
    expectFigure(std::stod(length.substr(8)), figure("\"length:\" (its rod,"), "the rod");
    EXPECT_EQ(world().textLines[1].rfind("v: ", 0), 0u) << world().textLines[1];
    for (const char* quoted : {"\"length:\"", "\"v:\"", "\"r: -----\"", "\"thetaDot: -----\""}) {
        EXPECT_NE(guideText().find(quoted), std::string::npos) << quoted;
    }
    tap(1);
    EXPECT_FALSE(cycle().bobOnArm);
    fly(0.05); // the panel is written at the control ticks, 20 ms apart
    EXPECT_EQ(world().textLines[0], "r: -----");
    EXPECT_EQ(world().textLines[1], "thetaDot: -----");
}

// The guide's file with a game pad: pressed once the energy display reads the guide's figure, X
// lets the bob go as it rises through the guide's angle on the catcher's side, and the first
// catcher catches it; a second later the next bob hangs on the arm, stays there on Hold, is
// pumped up in turn and caught after X again. The display's figures: 0 hanging still, g times
// the rod at the level of the arm's end, and the guide's energy as a swing's angle.
TEST_F(ParseFileGuidePump, TheFileCatchesTheBob) {
    const Figure ready = figure("Once \"energy\" has held at");
    const Figure holding = figure("or more for");
    const Figure rises = figure("as the bob rises through");
    const std::vector<Figure> scale = figures("in J/kg:", 2);
    expectFigure(std::acos(1.0 - ready.value / scale[1].value) * 180.0 / std::numbers::pi,
                 figure("below 24, a swing of about"), "the swing's angle");
    enterPump(catchFile());
    std::string energy;
    for (const std::string& line : linesOf(catchFile())) {
        if (line.rfind("Display:energy:", 0) == 0) {
            energy = line.substr(15);
        }
    }
    double hanging[pump::kVariableCount] = {};
    hanging[2] = -10.0;
    expectFigure(evaluate(energy, hanging), scale[0], "hanging still");
    double level[pump::kVariableCount] = {};
    expectFigure(evaluate(energy, level), scale[1], "at the level of the arm's end");

    for (int bob = pump::kFirstBob; bob <= pump::kLastBob; ++bob) {
        SCOPED_TRACE("bob " + std::to_string(bob));
        ASSERT_EQ(cycle().currentBob, bob);
        double held = 0.0;
        ASSERT_TRUE(flyUntil(
            [&] {
                held = itf().getDisplayVal(0) >= ready.value ? held + 0.005 : 0.0;
                return held >= holding.value - 1e-9;
            },
            60.0));
        const int catchers = cycle().catcherCount;
        tap(1);
        ASSERT_TRUE(cycle().bobOnArm) << "let go at the press";
        double before = angle();
        ASSERT_TRUE(flyUntil(
            [&] {
                if (cycle().bobOnArm) {
                    before = angle();
                }
                return !cycle().bobOnArm;
            },
            30.0));
        // Let go at the step whose readings had the bob rise through the angle.
        EXPECT_LT(before, rises.value);
        EXPECT_GE(angle(), rises.value);
        EXPECT_GT(world().variables[3], 0.0);
        ASSERT_TRUE(flyUntil([&] { return cycle().caught; }, 5.0)) << "not caught";
        EXPECT_EQ(cycle().catcherCount, catchers + 1);
        const double caughtAt = cycle().catchTime;
        fly(0.05);
        EXPECT_EQ(world().textLines[0], "r: -----") << "the second after the catch";
        if (bob == pump::kLastBob) {
            fly(1.5);
            EXPECT_TRUE(cycle().allBobsUsed);
            EXPECT_EQ(world().textLines[0], "r: -----") << "all five caught";
            break;
        }
        ASSERT_TRUE(flyUntil([&] { return cycle().bobOnArm; }, 2.0));
        EXPECT_NEAR(game().playClock.playTime - caughtAt, 1.0, 0.01);
        fly(2.0);
        EXPECT_TRUE(cycle().bobOnArm) << "the next bob was let go without X";
    }
}

// Pump's change flies Pump2 exactly as the default does.
TEST_F(ParseFileGuide, Pump2IgnoresTheEquations) {
    checkWorld(21, {});
    const auto path = [&](const std::string& text) {
        enter(21, "pump.txt", text);
        EXPECT_TRUE(game().parseOk);
        untilRunning();
        std::vector<double> xs;
        fly(5.0, [&] { xs.push_back(mass(0).x); });
        return xs;
    };
    const std::vector<double> plain = path(shippedDefault("pump.txt"));
    EXPECT_EQ(path(changed(17, "pump-pump")), plain);
}

// From the bridge on the Practice level, the body's speed is within 0.01 m/s of belt 1's 10 s
// into the fall. Flown on, the craft passes belt 2 and the piers catch it above belt 3: the
// right side mass's height over belt 3, d3, never falls to 0.
TEST_F(ParseFileGuide, DropFallsAtTheBeltsSpeed) {
    checkWorld(
        23, {{"drop-belt", [&] {
                  {
                      // The milestones of a student who has landed on the bridge and
                      // chose the Practice level from the bridge.
                      std::ofstream out(game().dataFolder + "persistence/drop.zvp",
                                        std::ios::binary);
                      for (const std::string& line : zeltest::dropMilestoneLines(
                               game().keyManager.getUserName(), {drop::LandOnBridge},
                               drop::Practice, drop::Bridge)) {
                          game().keyManager.writeCodedLine(line, out);
                      }
                  }
                  runExample(23, "drop-belt");
                  ASSERT_EQ(game().dropMission->start, drop::Bridge);
                  fly(10.0);
                  EXPECT_NEAR(mass(1).vy, game().dropMission->beltSpeed[0], 0.01);

                  const DropMission& w = *game().dropMission;
                  const auto complete = [&] {
                      return game().mileStone.getMilestones()[drop::CompletePractice].achieved > 0;
                  };
                  double lowestD2 = 1e9;
                  double lowestD3 = 1e9;
                  for (int s = 0; s < 1200 && !complete(); ++s) {
                      fly(0.05);
                      lowestD2 = std::min(lowestD2, evaluate("d2", w.values.dispVals));
                      lowestD3 = std::min(lowestD3, evaluate("d3", w.values.dispVals));
                  }
                  EXPECT_TRUE(complete());
                  EXPECT_LT(lowestD2, 0.0);
                  EXPECT_GT(lowestD3, 0.0);
              }}});
}

// A first entry opens on Newbie, and the panel's "Mass" is m less the feet's mass, 8 kg.
TEST_F(ParseFileGuide, DropOpensOnNewbieAndItsPanelMassLeavesOutTheFeet) {
    const std::string file =
        applied(shippedDefault("drop.txt"), {"-Display:belt1:vb1", "+Display:m:m",
                                             "-Display:toBelt1:d1", "+Display:feet:mFeet"});
    enter(23, "drop.txt", file);
    ASSERT_TRUE(game().parseOk) << console;
    EXPECT_EQ(game().dropMission->level, drop::Newbie);
    untilRunning();
    fly(0.5);
    const double m = itf().getDisplayVal(1);
    const double feet = itf().getDisplayVal(2);
    expectFigure(feet, figure("The panel's \"Mass\" is the craft without its feet, m - mFeet:"),
                 "the feet");
    double panel = 0.0;
    ASSERT_EQ(std::sscanf(game().dropMission->hudMass.c_str(), "Mass: %lf kg", &panel), 1);
    EXPECT_NEAR(panel, m - feet, 0.005);
}

// Where things are in the drop shaft, on the panel's y, the pokey's height above the piers' line
// (Practice): the two starts, as the panel shows them; the piers' line from Trainee on; the band
// of y where the centre of every mass is inside the spark patch, from the boundary's patch and
// the craft's masses, with nothing to draw; the bridge's top from the boundary's bridge, and the
// panel standing on it; y against d1 while the craft is level. Hovering at the guide's height
// (reckoned from d1), the arm closes; hovering a little below the band, it never does.
TEST_F(ParseFileGuide, DropWhereThingsAre) {
    const auto enterDrop = [&](const std::string& text, drop::StartPoint start) {
        enter(drop::kWorld, "drop.txt", shippedDefault("drop.txt"));
        {
            std::ofstream out(game().dataFolder + "persistence/drop.zvp", std::ios::binary);
            for (const std::string& line :
                 zeltest::dropMilestoneLines(game().keyManager.getUserName(), {drop::LandOnBridge},
                                             drop::Practice, start)) {
                game().keyManager.writeCodedLine(line, out);
            }
        }
        enter(drop::kWorld, "drop.txt", text);
        EXPECT_TRUE(game().parseOk) << console;
        EXPECT_EQ(game().dropMission->level, drop::Practice);
        EXPECT_EQ(game().dropMission->start, start);
        untilRunning();
        frame();
    };
    const auto panelY = [&] {
        double y = 0.0;
        EXPECT_EQ(std::sscanf(game().dropMission->hudY.c_str(), "y: %lf", &y), 1);
        return y;
    };
    const auto d1 = [&] { return evaluate("d1", game().dropMission->values.dispVals); };
    const Figure aboveD1 = figure("the panel's y is d1 +");
    const auto hoverAt = [&](double y) {
        return applied(shippedDefault("drop.txt"),
                       {"-inp0:m*g*(1+stickVR+0.5*(arrowUp-arrowDown))",
                        "+inp0:m*(g+2*(max(-5,min(5,0.5*(" + Tarn::realText(y) + "-d1-" +
                            Tarn::realText(aboveD1.value) + ")))-vy))"});
    };

    expectFigure(drop::pierHeight(drop::Practice) - drop::pierHeight(drop::Trainee),
                 figure("the piers stand on, which lies"), "the piers' line from Trainee on");
    EXPECT_EQ(drop::pierHeight(drop::Newbie), drop::pierHeight(drop::Practice));
    const std::vector<Figure> starts = figures("At the start from the top the panel's y reads", 2);
    const Figure hover = figure("(hover at about");
    enterDrop(hoverAt(hover.value), drop::Top);
    const double pierY = game().dropMission->pierY;
    expectFigure(panelY(), starts[0], "the start from the top");
    expectFigure(panelY() - d1(), aboveD1, "y against d1");
    const auto [lowest, highest] = spanAbout(0);
    const BdyPatch& patch = game().boundary.patches[0];
    expectFigure(patch.rectWidth, figure("The spark patch, not drawn, is a"), "the patch's width");
    EXPECT_EQ(patch.rectHeight, patch.rectWidth);
    EXPECT_EQ(patch.shownImage(), -1);
    const std::vector<Figure> band = figures("while the panel's y is between", 2);
    expectFigure(patch.centerY - patch.rectHeight / 2.0 - lowest - pierY, band[0], "band's bottom");
    expectFigure(patch.centerY + patch.rectHeight / 2.0 - highest - pierY, band[1], "band's top");
    const BdyChainClosed& bridge = game().boundary.chains[1];
    expectFigure(*std::max_element(bridge.y.begin(), bridge.y.end()) - pierY,
                 figure("The bridge's top is at"), "the bridge's top");

    // The arm closes at the guide's height, and not a little below the band.
    const int kClosed = 3;
    const auto stage = [&] { return game().dropMission->stage; };
    for (int f = 0; f < 8000 && stage() < kClosed; ++f) {
        frame();
    }
    EXPECT_GE(stage(), kClosed) << panelY();
    EXPECT_NEAR(panelY() - d1(), aboveD1.value, 0.01);
    const double below = band[0].value - 0.3;
    enterDrop(hoverAt(below), drop::Top);
    fly(40.0);
    EXPECT_EQ(stage(), 0);
    EXPECT_NEAR(panelY(), below, 0.05);

    enterDrop(shippedDefault("drop.txt"), drop::Bridge);
    expectFigure(panelY(), starts[1], "the start on the bridge");
    fly(3.0);
    expectFigure(panelY(), figure("as at the start there, the panel's y reads"), "standing");
}

// Parked on 80, the lift's platform rises from 55 m and waits at 74 m. On its way it moves at
// 8 m/s while it is more than 3 m short of its place, then slows and comes within 1 cm of it
// about 2 s later; at rest, the platform's top is 5.8 m and the pad's centre 4.802 m below the
// value, the pad a ball 1 m in radius whose springs give 2 mm.
TEST_F(ParseFileGuide, LiftParksHigher) {
    checkWorld(
        24, {{"lift-park", [&] {
                  runExample(24, "lift-park");
                  const lift::WorldValues& w = game().liftMission;
                  EXPECT_NEAR(w.lift1, lift::kLiftStart, 0.01);
                  const double value = 80.0;
                  const double place = value - 6.0;
                  const std::vector<Figure> travel = figures("the lift moves at", 2);
                  const std::vector<Figure> settling = figures("and then slows: it is within", 2);
                  double slowedShort = -1.0;
                  double slowedAt = -1.0;
                  double within = -1.0;
                  bool moving = false;
                  for (int f = 0; f < 1200; ++f) {
                      const double before = w.lift1;
                      frame();
                      const double t = game().playClock.playTime;
                      const double speed = std::fabs(w.lift1 - before) / 0.005;
                      // The frame's step is 5 ms in single precision.
                      moving = moving || std::fabs(speed - travel[0].value) < 1e-5;
                      if (moving && slowedAt < 0.0 && speed < travel[0].value - 1e-5) {
                          slowedAt = t;
                          slowedShort = place - before;
                      }
                      if (within < 0.0 && std::fabs(w.lift1 - place) < settling[0].value / 100) {
                          within = t;
                      }
                  }
                  EXPECT_NEAR(w.lift1, place, 0.01);
                  expectFigure(slowedShort, travel[1], "short of its place at 8 m/s");
                  expectFigure(within - slowedAt, settling[1], "seconds to within 1 cm");

                  const std::vector<Figure> rest = figures("The pad's centre rests", 4);
                  const MassMotion pad = mass(lift::kLiftPad1);
                  expectFigure(value - pad.y, rest[0], "the pad's centre below the value");
                  const BdyChainClosed& platform = game().boundary.chains[lift::kPlatform1];
                  const double top = *std::max_element(platform.y.begin(), platform.y.end());
                  expectFigure(value - top, rest[1], "the platform's top below the value");
                  const double radius = craft().masses[lift::kLiftPad1].radius;
                  expectFigure(radius, rest[2], "the pad's radius");
                  expectFigure((top + radius - pad.y) * 1000.0, rest[3], "the springs' give");
              }}});
}

// The first display is the active hand's speed: the world's release test evaluates the
// equations again after the frame's step, so the display shows the speed at the frame's end.
TEST_F(ParseFileGuide, EspooSpeedDisplay) {
    checkWorld(26, {{"espoo-speed", [&] {
                         runExample(26, "espoo-speed");
                         fly(1.0);
                         double fastest = 0.0;
                         for (int i = 0; i < 40; ++i) {
                             frame();
                             const MassMotion hand = mass(tarzan::worldValues().activeHand);
                             const double speed = std::hypot(hand.vx, hand.vy);
                             fastest = std::max(fastest, speed);
                             EXPECT_NEAR(itf().getDisplayVal(0), speed, 1e-9);
                         }
                         EXPECT_GT(fastest, 0.1);
                     }}});
}

// The docking tolerances as the guide gives them, on |d^2 - 25| and in mm of d, and the speeds:
// the pokey placed over the pad 0.9 times as far from 5 m as the guide allows docks, 1.1 times
// does not, and likewise for the speed difference. In the second shaft a side offset takes its
// share of the 8 mm, as the guide reckons it: 5 m above the pad, the pokey docks at the largest
// offset the guide names and not 2 cm further out.
TEST_F(ParseFileGuide, LiftDocksWithinTheGuidesTolerances) {
    enter(24, "lift.txt", shippedDefault("lift.txt"));
    ASSERT_TRUE(game().parseOk) << console;
    lift::WorldValues& w = game().liftMission;
    const Figure speed = figure("and the two vertical speeds within");
    const std::vector<Figure> crony = figures("of 5 m;", 2);
    const std::vector<Figure> scriptZero = figures("on Crony (25 mm); and", 2);
    const std::vector<Figure> second = figures("In the second shaft it is", 3);
    const struct {
        const char* what;
        lift::Level level;
        int phase;
        int script;
        Figure tolerance;
        Figure mm;
        Figure speed;
    } rows[] = {
        {"first shaft", lift::Rookie, 2, 1, figure("The tolerance is"),
         figure("so that d must be within"), speed},
        {"Crony", lift::Crony, 2, 1, crony[0], crony[1], speed},
        {"script 0", lift::Rookie, 2, 0, scriptZero[0], scriptZero[1], speed},
        {"second shaft", lift::Rookie, 21, 0, second[0], second[1], second[2]},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        expectFigure(1000.0 * (std::sqrt(25.0 + row.tolerance.value) - 5.0), row.mm,
                     "the tolerance in mm");
        const struct {
            double off; // m from 5 m
            double dv;  // m/s faster than the pad
            bool docks;
        } tries[] = {
            {0.9e-3 * row.mm.value, 0.0, true},  {-0.9e-3 * row.mm.value, 0.0, true},
            {1.1e-3 * row.mm.value, 0.0, false}, {-1.1e-3 * row.mm.value, 0.0, false},
            {0.0, 0.9 * row.speed.value, true},  {0.0, -1.1 * row.speed.value, false},
        };
        for (const auto& attempt : tries) {
            w.level = row.level;
            game().playClock.phase = row.phase;
            game().simpleItf.setScriptIdx(0, row.script);
            craft().deactivateConstraint(lift::kLiftLink);
            const int pad = row.phase == 2 ? lift::kLiftPad1 : lift::kLiftPad2;
            const TTMass& at = craft().masses[static_cast<std::size_t>(pad)];
            craft().shiftMassTo(lift::kPokey, at.x, at.y + 5.0 + attempt.off);
            craft().masses[static_cast<std::size_t>(pad)].vy = -0.5;
            craft().masses[lift::kPokey].vy = -0.5 + attempt.dv;
            zeltest::StdoutCapture quiet;
            game().wLiftDocking(0.005, craft().masses[lift::kPokey].vy);
            EXPECT_EQ(game().playClock.phase != row.phase, attempt.docks)
                << attempt.off << " m, " << attempt.dv << " m/s";
        }
    }

    const std::vector<Figure> offsets = figures("an offset of", 4);
    for (int k = 0; k < 2; ++k) {
        const double side = offsets[2 * static_cast<std::size_t>(k)].value / 100.0;
        expectFigure(1000.0 * (std::hypot(side, 5.0) - 5.0), offsets[2 * k + 1], "its share");
    }
    for (const double side : {offsets[2].value / 100.0, offsets[2].value / 100.0 + 0.02}) {
        SCOPED_TRACE(std::to_string(side) + " m to the side");
        game().playClock.phase = 21;
        craft().deactivateConstraint(lift::kLiftLink);
        const TTMass& pad = craft().masses[lift::kLiftPad2];
        craft().shiftMassTo(lift::kPokey, pad.x + side, pad.y + 5.0);
        craft().masses[lift::kLiftPad2].vy = -0.5;
        craft().masses[lift::kPokey].vy = -0.5;
        zeltest::StdoutCapture quiet;
        game().wLiftDocking(0.005, craft().masses[lift::kPokey].vy);
        EXPECT_EQ(game().playClock.phase != 21, side < 0.29);
    }
}

// ---- Lift's flights ----

class ParseFileGuideLift : public ParseFileGuide {
protected:
    // The sound player's generator is seeded from the calendar and shares its sequence with the
    // game's: a fixed calendar keeps the game's draws the same from run to run.
    zeltest::ScopedCalendar calendar{2026, 3, 5, 9, 7, 3};

    // Lift entered on the file at the level, with both payloads' masses drawn at the same place
    // u of their ranges (0 the lightest, 1 the heaviest), within 1 % of it.
    Zelvane& enterLift(const std::string& text, lift::Level level, float u) {
        enter(lift::kWorld, "lift.txt", text);
        game().mileStone.setLocIScore(0, level);
        game().mileStone.writeLocData();
        game().random.reseed(zeltest::scriptedRandom([u](Random& r) {
                                 const bool first = std::fabs(r.uniform() - u) < 0.01f;
                                 return first && std::fabs(r.uniform() - u) < 0.01f;
                             }).seed);
        Zelvane& entered = enter(lift::kWorld, "lift.txt", text);
        EXPECT_TRUE(entered.parseOk) << console;
        EXPECT_EQ(entered.liftMission.level, level);
        const lift::Draws& draws = entered.liftMission.draws;
        EXPECT_NEAR(static_cast<double>(draws.payload1), 3.15 + 0.35 * u, 0.0036);
        EXPECT_NEAR(static_cast<double>(draws.payload2), 2.95 + 0.55 * u, 0.0056);
        return entered;
    }
    static std::string meetFile() {
        const Block* meet = example(*partOf(lift::kWorld), "lift-meet", "parse");
        EXPECT_NE(meet, nullptr);
        return meet == nullptr ? "" : joined(meet->lines);
    }
    // The values the world hands the equations at its next step.
    const double* readings() {
        const lift::WorldValues& w = game().liftMission;
        lift::fillVariables(w.readings, w.level, handed_.data());
        return handed_.data();
    }
    int phase() { return game().playClock.phase; }
    double tilt(int left, int right) { return mass(left).y - mass(right).y; }

private:
    std::array<double, lift::kVariableCount> handed_{};
};

// The guide's file for a student without a game pad, flown with no key touched, with both
// payloads at the lightest and with both at the heaviest. Before the gate its readings hold 0
// but for the times. The pokey starts at rest and picks the first payload up about 7 s after the
// start; after the gate the loaded pokey slows at Fb/(mP+mC) - g and turns back at the lowest
// point the file's pilot function gives, where it docks on script 0, the file's only one (held
// to 1 mm), and the console's row of the docking holds the pokey's and the pad's places. It then
// rises with the pad while the platform stays where the file put it; the second payload is
// picked up more than a minute after the start; the pokey docks in the second shaft, to the
// side of the pad by less than the guide's most, and reaches the rail's end: Rookie is complete.
TEST_F(ParseFileGuideLift, TheFileForAStudentWithoutAGamePadCompletesRookie) {
    const std::vector<Figure> unset = figures("Until its gate is passed, a reading holds", 3);
    const Figure firstPickUp = figure("The first payload is picked up about");
    const Figure sideMost = figure("a little to the side of it, by up to about");
    const Figure secondWait = figure("the second, more than");
    const int kFirstShaft = 2;
    const int kDocked = 3;
    for (const float u : {0.0f, 1.0f}) {
        SCOPED_TRACE(u == 0.0f ? "the lightest payloads" : "the heaviest payloads");
        enterLift(meetFile(), lift::Rookie, u);
        ASSERT_EQ(itf().getDisplayName(0), "lowest");
        untilRunning();
        EXPECT_EQ(mass(lift::kPokey).vy, 0.0);
        frame();
        const double start = game().playClock.playTime;
        const double* values = game().liftMission.variables.data(); // as the last step handed them
        for (const char* name : {"yA", "vA", "yB", "vB"}) {
            expectFigure(evaluate(name, values), unset[0], name);
        }
        expectFigure(evaluate("tA", values), unset[1], "tA");
        expectFigure(evaluate("tB", values), unset[2], "tB");

        double pickUp = -1.0;
        double gateTime = -1.0;
        double gateSpeed = 0.0;
        bool slowing = false;
        double lowest = 1e9;
        std::string label;
        for (int f = 0; f < 12000 && phase() < kDocked && game().worldState == 2; ++f) {
            label = game().liftMission.liftLabel[0];
            console.clear();
            frame();
            const MassMotion pokey = mass(lift::kPokey);
            if (phase() == kFirstShaft) {
                lowest = std::min(lowest, pokey.y);
                if (pickUp < 0.0) {
                    pickUp = game().playClock.playTime - start;
                }
            }
            const double sinceGate = game().playClock.playTime - gateTime;
            if (gateTime < 0.0 && evaluate("vA", values) < 0.0) {
                gateTime = game().playClock.playTime;
                gateSpeed = pokey.vy;
            } else if (gateTime >= 0.0 && !slowing && sinceGate >= 1.0) {
                slowing = true;
                EXPECT_NEAR((pokey.vy - gateSpeed) / sinceGate, evaluate("Fb/(mP+mC)-g", values),
                            1e-3);
            }
        }
        expectFigure(pickUp, firstPickUp, "the first pick-up");
        EXPECT_TRUE(slowing);
        ASSERT_EQ(phase(), kDocked) << "no docking in the first shaft";
        EXPECT_EQ(itf().getScriptIdx(0), 0);
        EXPECT_NEAR(lowest, itf().getDisplayVal(0), 1e-3);
        // The lift's label gives its value, the file's pf1 - 5 + 4.802.
        EXPECT_NEAR(std::stod(label), itf().getDisplayVal(0) - 5.0 + 4.802, 0.01) << label;
        // The row of the docking: the pokey's x and y, then the pad's.
        const std::size_t row = console.rfind("###########");
        ASSERT_NE(row, std::string::npos) << console;
        double at[4] = {};
        ASSERT_EQ(std::sscanf(console.c_str() + row, "########### %lf %lf %lf %lf", &at[0], &at[1],
                              &at[2], &at[3]),
                  4);
        const MassMotion docked[2] = {mass(lift::kPokey), mass(lift::kLiftPad1)};
        for (int m = 0; m < 2; ++m) {
            EXPECT_NEAR(at[2 * m], docked[m].x, 5e-4);
            EXPECT_NEAR(at[2 * m + 1], docked[m].y, 5e-4);
        }

        const lift::WorldValues& w = game().liftMission;
        const double platform = w.lift1;
        for (int f = 0; f < 12000 && phase() == kDocked; ++f) {
            frame();
        }
        EXPECT_NEAR(w.lift1, platform, 1e-6);
        EXPECT_GT(mass(lift::kLiftPad1).y - platform, 10.0);

        const int completions = game().mileStone.getMilestones()[lift::CompleteNovice].achieved;
        double secondPickUp = -1.0;
        double side = -1.0;
        for (int f = 0; f < 40000 && phase() < 27 && game().worldState == 2; ++f) {
            const int before = phase();
            frame();
            if (before == 20 && phase() == 21) {
                secondPickUp = game().playClock.playTime - start;
            } else if (before == 21 && phase() == 22) {
                side = std::fabs(mass(lift::kPokey).x - mass(lift::kLiftPad2).x);
            }
        }
        EXPECT_GT(secondPickUp, secondWait.value);
        EXPECT_GE(side, 0.0) << "no docking in the second shaft";
        EXPECT_LT(side, sideMost.value / 100.0);
        EXPECT_EQ(phase(), 27);
        EXPECT_EQ(game().mileStone.getMilestones()[lift::CompleteNovice].achieved, completions + 1);
    }
}

// A payload resting on its pegs, set rocking by a micrometre, rocks more and more, doubling in
// about the time the guide gives. A lopsided pick-up, of a first payload set rocking by 4 cm: the
// pokey drifts off the centre line and passes the gate slower than a straight pick-up of the
// same masses does (free fall from rest at 160 m, momentum kept, then slowing at a); the lowest
// point the file computes lies above the highest the pad can be under it, from the lift's law
// and the pad's rest; the file does not dock; the pokey rises past the gate ("Missing
// something?") and above 170 m, and the world starts again, with new masses, reading the file
// again.
TEST_F(ParseFileGuideLift, ALopsidedPickUp) {
    const Figure doubling = figure("the least rocking grows, doubling about every");
    enterLift(meetFile(), lift::Rookie, 0.5f);
    untilRunning();
    const MassMotion left = mass(lift::kPad1L);
    craft().shiftMassTo(lift::kPad1L, left.x, left.y - 1e-6);
    fly(2.0);
    const double early = std::fabs(tilt(lift::kPad1L, lift::kPad1R));
    fly(4.0);
    const double late = std::fabs(tilt(lift::kPad1L, lift::kPad1R));
    ASSERT_EQ(phase(), 1) << "picked up already";
    expectFigure(4.0 * std::log(2.0) / std::log(late / early), doubling, "the doubling time");

    enterLift(meetFile(), lift::Rookie, 0.5f);
    untilRunning();
    const lift::WorldValues& w = game().liftMission;
    const float payload = w.draws.payload1;
    const int entries = game().mileStone.getLocNPlay();
    const MassMotion rocked = mass(lift::kPad1L);
    craft().shiftMassTo(lift::kPad1L, rocked.x, rocked.y - 0.04);
    double pickUp = 0.0;
    double lowest = 1e9;
    double lowestX = 0.0;
    double highest = -1e9;
    bool docked = false;
    std::string board;
    std::array<double, lift::kVariableCount> atTheTurn{};
    double lowestComputed = 0.0;
    for (int f = 0; f < 12000 && game().mileStone.getLocNPlay() == entries; ++f) {
        const int before = phase();
        frame();
        if (game().mileStone.getLocNPlay() != entries) {
            break;
        }
        const MassMotion pokey = mass(lift::kPokey);
        docked = docked || phase() == 3;
        if (before == 1 && phase() == 2) {
            pickUp = pokey.y;
        }
        if (phase() == 2 && pokey.y < lowest) {
            lowest = pokey.y;
            lowestX = pokey.x;
        }
        if (before == 2 && phase() == 16) {
            std::copy_n(readings(), lift::kVariableCount, atTheTurn.begin());
            lowestComputed = itf().getDisplayVal(0);
            // A version saved now is the one the new start reads.
            std::ofstream(game().dataFolder + "parseFiles/lift.txt")
                << applied(meetFile(), {"-timeTag:1", "+timeTag:2"});
        }
        if (phase() == 16) {
            highest = std::max(highest, pokey.y);
            board =
                game().billboards[1].strings[0].text + " " + game().billboards[1].strings[1].text;
        }
    }
    EXPECT_FALSE(docked);
    EXPECT_GT(std::fabs(lowestX - lift::kShaft1X), 0.1) << "no drift";
    const double* values = atTheTurn.data();
    const double mP = evaluate("mP", values);
    const double mC = evaluate("mC", values);
    const double a = evaluate("Fb/(mP+mC)-g", values);
    const double fall = -std::sqrt(2.0 * lift::kGravity * (160.0 - pickUp));
    const double carried = mP / (mP + mC) * fall;
    const double straight =
        -std::sqrt(carried * carried - 2.0 * a * (pickUp - evaluate("yA", values)));
    EXPECT_GT(evaluate("vA", values), straight + 1.0) << "not slower at the gate";
    const double padMost = lift::liftTarget(1e9, 2) + 6.0 - 4.802;
    expectFigure(padMost, figure("so the pad's centre is at most"), "the pad's highest");
    const Figure above = figure("yA - vA²/(2a) lies above");
    expectFigure(padMost + 5.0, above, "the lowest point a docking can have");
    EXPECT_GT(lowestComputed, above.value);
    EXPECT_EQ(board, "Missing something?");
    EXPECT_GT(highest, 170.0);
    EXPECT_EQ(game().mileStone.getLocNPlay(), entries + 1) << "the world did not start again";
    EXPECT_EQ(itf().timeTag, 2);
    EXPECT_NE(w.draws.payload1, payload);
}

// Smarty: yA is the pokey's start height from the start, drawn between the guide's heights, and
// yB reads 0 until the pick-up. The pokey starts at rest and reaches the payload at the speed of a
// free fall from yA to yB; the pick-up keeps the momentum: on the next step the pokey moves at
// mP/(mP+mC) of that speed, and slows at a = Fb/(mP+mC) - g from there.
TEST_F(ParseFileGuideLift, SmartysReadingsAndThePickUp) {
    const std::vector<Figure> drawn = figures("drawn anew at every entry, between", 2);
    enterLift(meetFile(), lift::Smarty, 0.5f);
    untilRunning();
    const MassMotion start = mass(lift::kPokey);
    const double* values = readings();
    EXPECT_EQ(start.vy, 0.0);
    EXPECT_NEAR(evaluate("yA", values), start.y, 1e-6);
    EXPECT_GE(start.y, drawn[0].value);
    EXPECT_LE(start.y, drawn[1].value);
    for (const char* name : {"yB", "vA", "vB"}) {
        EXPECT_EQ(evaluate(name, values), 0.0) << name;
    }
    while (phase() < 2 && game().playClock.playTime < 20.0) {
        EXPECT_EQ(evaluate("yB", readings()), 0.0);
        console.clear();
        frame();
    }
    ASSERT_EQ(phase(), 2);
    // The pick-up's rows: the pokey's x and y, then each payload pad's.
    std::istringstream rows(console);
    int joined = 0;
    for (std::string line; std::getline(rows, line);) {
        double at[4] = {};
        if (std::sscanf(line.c_str(), "########### %lf %lf %lf %lf", &at[0], &at[1], &at[2],
                        &at[3]) == 4) {
            const MassMotion pad = mass(joined == 0 ? lift::kPad1L : lift::kPad1R);
            EXPECT_NEAR(at[2], pad.x, 5e-4);
            EXPECT_NEAR(at[3], pad.y, 5e-4);
            ++joined;
        }
    }
    EXPECT_EQ(joined, 2) << console;
    values = readings();
    const MassMotion reached = mass(lift::kPokey);
    const double yA = evaluate("yA", values);
    const double yB = evaluate("yB", values);
    EXPECT_NEAR(yB, reached.y, 1e-6);
    EXPECT_NEAR(reached.vy, -std::sqrt(2.0 * lift::kGravity * (yA - yB)), 0.02);
    const double a = evaluate("Fb/(mP+mC)-g", values);
    frame();
    EXPECT_NEAR(mass(lift::kPokey).vy, evaluate("mP/(mP+mC)", values) * reached.vy + a * 0.005,
                1e-4);
}

// The levels the menu opens: Rookie from the start, Wily once Rookie is complete, Crony and
// Smarty once Wily is complete.
TEST(ParseFileGuideParts, TheLiftLevelsOpenAsTheGuideSays) {
    EXPECT_NE(guideText().find("Rookie is open from the start, Wily once Rookie is complete, and "
                               "Crony and Smarty once Wily is complete."),
              std::string::npos);
    const auto open = [](std::vector<int> achieved) {
        achieved.resize(lift::EventCount, 0);
        std::string names;
        const mission::LevelMenu menu = lift::levelMenu(achieved);
        for (const mission::LevelChoice& choice : menu.categories[0].choices) {
            names += choice.enabled ? choice.text + " " : "";
        }
        return names;
    };
    std::vector<int> achieved(lift::EventCount, 0);
    EXPECT_EQ(open(achieved), "Rookie ");
    achieved[lift::CompleteNovice] = 1;
    EXPECT_EQ(open(achieved), "Rookie Wily ");
    achieved[lift::CompleteIntermediate] = 1;
    EXPECT_EQ(open(achieved), "Rookie Wily Crony Smarty ");
    achieved[lift::CompleteNovice] = 0;
    EXPECT_EQ(open(achieved), "Rookie Crony Smarty ");
}

// Where things are in the landing shaft: the two starts; the spark patch, a square whose band of
// y (where every mass of the craft is inside it) follows from the boundary's patch and the
// craft's masses, with nothing to draw; the closed roof's underside and top over the middle,
// from the boundary's roof. Hovering at the height the guide names too high, the arm never
// closes.
TEST_F(ParseFileGuideLanding, WhereThingsAre) {
    const std::vector<Figure> starts = figures("At the start from the top y reads", 2);
    enterLanding(shippedDefault("freeFall.txt"), landing::Bridge, 20.0);
    frame(2); // the first frame opens the bridge, the second reads y
    expectFigure(y(), starts[1], "the start on the bridge");

    const Figure tooHigh = figure("Too high, at y =");
    enterLanding(keyboardPilot(0.5, 1.0, hoverAt(tooHigh.value)), landing::Top, 20.0);
    frame();
    expectFigure(y(), starts[0], "the start from the top");
    const double footOverY = mass(4).y - y();
    const auto [lowest, highest] = spanAbout(4);
    const BdyPatch& patch = game().boundary.patches[0];
    expectFigure(patch.rectWidth, figure("it is a square"), "the patch's width");
    EXPECT_EQ(patch.rectHeight, patch.rectWidth);
    EXPECT_EQ(patch.shownImage(), -1);
    EXPECT_FALSE(patch.hasRing);
    const std::vector<Figure> band = figures("which holds while y is between", 2);
    const double bottom = patch.centerY - patch.rectHeight / 2.0;
    const double top = patch.centerY + patch.rectHeight / 2.0;
    expectFigure(bottom - lowest - footOverY, band[0], "the band's bottom");
    expectFigure(top - highest - footOverY, band[1], "the band's top");
    EXPECT_GT(tooHigh.value, band[1].value);

    const BdyChainClosed& roof = game().boundary.chains[2];
    double underside = 1e9;
    double roofTop = -1e9;
    for (std::size_t v = 0; v < roof.x.size(); ++v) {
        if (std::fabs(roof.x[v]) < 1e-9) {
            underside = std::min(underside, roof.y[v]);
            roofTop = std::max(roofTop, roof.y[v]);
        }
    }
    const std::vector<Figure> arch = figures("at the middle its underside is", 2);
    expectFigure(underside - footOverY, arch[0], "the roof's underside");
    expectFigure(roofTop - footOverY, arch[1], "the roof's top");

    const Flight hovering = flyUntil(1, 30.0);
    EXPECT_EQ(hovering.stage, 0);
    EXPECT_NEAR(y(), tooHigh.value, 0.05);
}

// Flown on the keyboard alone from the top by a pilot that hovers at the guide's height in the
// spark patch, waits for the spark, then holds Down and lands on the bridge and on the pad at
// 0.5 m/s: the lightest craft gets the spark, stands on the bridge and on the pad at the heights
// the guide gives, and completes the mission unmeasured. Its pass code, read by the guide's
// command from the program folder, records a landing force of 0 and the lines of the file; the
// stored best stays as it was.
TEST_F(ParseFileGuideLanding, AKeyboardFlightCompletesUnmeasured) {
    const Figure hover = figure("Hover at about y =");
    const std::string file = keyboardPilot(0.5, 1.0, hoverAt(hover.value));
    enterLanding(file, landing::Top, 17.2);
    const Flight bridge = toTheBridge();
    ASSERT_EQ(bridge.stage, 8) << "not settled on the bridge";
    EXPECT_FALSE(bridge.broke);
    const std::vector<Figure> onBridge = figures("Standing on the bridge, y reads", 2);
    EXPECT_GE(bridge.standing, onBridge[0].value - onBridge[0].rounding);
    EXPECT_LE(bridge.standing, onBridge[1].value + onBridge[1].rounding);

    const Flight pad = flyUntil(16, 60.0, game().playClock.playTime);
    ASSERT_EQ(pad.stage, 16) << "not landed on the pad";
    EXPECT_FALSE(pad.broke);
    const std::vector<Figure> onPad = figures("standing on the pad,", 2);
    EXPECT_GE(pad.standing, onPad[0].value - onPad[0].rounding);
    EXPECT_LE(pad.standing, onPad[1].value + onPad[1].rounding);
    EXPECT_FALSE(game().landingMission.measuredThisAttempt);
    EXPECT_EQ(game().mileStone.getLocDScore(0), landing::kNoBest);

    // The guide's command, run as written from the program folder beside the data folder, with
    // the tool the build made.
    const Block* command = nullptr;
    for (const Block& block : guide().blocks) {
        if (block.kind == "sh" && block.attributes.count("example") != 0 &&
            block.attributes.at("example") == "pass-code") {
            command = &block;
        }
    }
    ASSERT_NE(command, nullptr);
    ASSERT_EQ(command->lines.size(), 1u);
    const std::string program = game().programFolder;
    std::filesystem::copy_file(std::string(ZEL_PROGRAM_DIR) + "/datafile", program + "datafile");
    EXPECT_TRUE(std::filesystem::equivalent(program + "../zelNoDelete", game().dataFolder));
    const zeltest::ShellRun read =
        zeltest::runShell(folder, "cd " + zeltest::shellWord(program) + " && " + command->lines[0]);
    ASSERT_EQ(read.status, 0) << read.errors;
    const std::vector<std::string> lines = linesOf(read.output);
    ASSERT_FALSE(lines.empty());
    const std::string recorded =
        "," + game().keyManager.getUserName() + ",PassCode,FreeFallS11,landingForce,";
    const std::size_t at = lines[0].find(recorded);
    ASSERT_NE(at, std::string::npos) << lines[0];
    expectFigure(std::stod(lines[0].substr(at + recorded.size())),
                 figure("its pass code records a landing force of"), "the recorded force");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), linesOf(file));
}

// Touchdowns on the bridge at the speeds the guide gives: the heaviest craft unharmed at the
// first and broken at the second, the lightest broken at the third. A broken leg ends the run as
// the guide tells: the console's line, the body taken off while the feet are still there, and
// the craft destroyed.
TEST_F(ParseFileGuideLanding, TouchdownsThatBreakALeg) {
    const std::vector<Figure> speeds = figures("on the bridge as on the pad:", 4);
    const Figure hover = figure("Hover at about y =");
    const struct {
        double mass;
        double speed;
        bool breaks;
    } rows[] = {
        {landing::totalMass(landing::bodyMass(1.0f)), speeds[0].value, false},
        {speeds[2].value, speeds[1].value, true},
        {landing::totalMass(landing::bodyMass(0.0f)), speeds[3].value, true},
    };
    expectFigure(rows[0].mass, speeds[2], "the heaviest craft");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.mass) + " kg at " + std::to_string(row.speed) + " m/s");
        enterLanding(keyboardPilot(row.speed, 1.0, hoverAt(hover.value)), landing::Top, row.mass);
        console.clear();
        Flight flight = toTheBridge();
        EXPECT_NEAR(flight.touchdown, row.speed, 0.05);
        EXPECT_EQ(flight.broke, row.breaks);
        if (!row.breaks) {
            EXPECT_EQ(flight.stage, 8);
            const std::vector<Figure> onBridge = figures("Standing on the bridge, y reads", 2);
            EXPECT_GE(flight.standing, onBridge[0].value - onBridge[0].rounding);
            EXPECT_LE(flight.standing, onBridge[1].value + onBridge[1].rounding);
            continue;
        }
        EXPECT_NE(console.find("+++++++ TO BREAK +++++++"), std::string::npos);
        EXPECT_TRUE(flight.bodyLost);
        EXPECT_TRUE(flight.destroyed);
    }
}

// A crash starts the world again: it reads the file again (its new display name) and draws the
// craft's mass anew.
TEST_F(ParseFileGuideLanding, ACrashReadsTheFileAgain) {
    const auto upward = [](const std::string& name) {
        return applied(shippedDefault("freeFall.txt"),
                       {"-inp0:m*g*(1+stickVR+0.5*(arrowUp-arrowDown))", "+inp0:maxThrust",
                        "-Display:height:y", "+Display:" + name + ":y"});
    };
    enterLanding(upward("first"), landing::Top, 17.2);
    EXPECT_EQ(itf().getDisplayName(0), "first");
    const double before = game().landingMission.totalMass;
    runUntil([&] { return game().worldState == 3; }, 4000);
    std::ofstream(game().dataFolder + "parseFiles/freeFall.txt") << upward("second");
    runUntil([&] { return game().worldState == 2; }, 4000);
    EXPECT_EQ(game().currentWorld, landing::kWorld);
    EXPECT_EQ(itf().getDisplayName(0), "second");
    EXPECT_NE(game().landingMission.totalMass, before);
}

// When a world reads its parse file, as the guide and the README say it: at every entry (every
// test here enters so), at a crash's restart (ACrashReadsTheFileAgain), when Esc ends a run and
// enters the world again with its menu, and when a choice is taken in the menu, so that the file
// saved while the menu shows is the one that flies; in each world with a menu. The file read is
// told by its time tag.
TEST_F(ParseFileGuide, EscAndAChoiceInTheMenuReadTheFileAgain) {
    const auto tagged = [](const std::string& file, int tag) {
        return applied(shippedDefault(file),
                       {"-" + linesOf(shippedDefault(file))[0], "+timeTag:" + std::to_string(tag)});
    };
    const auto save = [&](const std::string& file, int tag) {
        std::ofstream(game().dataFolder + "parseFiles/" + file) << tagged(file, tag);
    };
    const std::string reading = "when a choice is taken in it, so a file saved while the menu "
                                "shows is the one that flies";
    EXPECT_NE(guideText().find(reading), std::string::npos);
    std::string readme;
    for (const std::string& line :
         linesOf(zeltest::readFile(std::string(ZEL_SOURCE_DIR) + "/README.md"))) {
        readme += line + " ";
    }
    EXPECT_NE(readme.find(reading), std::string::npos);

    // Esc in a running world.
    enter(lift::kWorld, "lift.txt", tagged("lift.txt", 1));
    untilRunning();
    EXPECT_EQ(itf().timeTag, 1);
    save("lift.txt", 2);
    pressKey(Tarn::Keyboard::kEscape);
    runUntil([&] { return game().liftMission.menuShowing && game().worldState == 2; }, 4000);
    EXPECT_EQ(itf().timeTag, 2);

    // A choice taken in each world's menu.
    for (const int index : {13, 12, 23, 24, 26}) {
        const std::string& file = partOf(index)->file;
        SCOPED_TRACE(file);
        save(file, 3);
        game().selectOnEntry = true;
        enterWorld(index);
        EXPECT_EQ(itf().timeTag, 3);
        runUntil([&] { return game().worldState == 2; });
        EXPECT_EQ(game().crafts, nullptr) << "no menu";
        save(file, 4);
        pressKey(Tarn::Keyboard::kEnter);
        EXPECT_NE(game().crafts, nullptr) << "the menu's choice was not taken";
        EXPECT_EQ(itf().timeTag, 4);
    }
}

// How tight the roof is, on the keyboard pilot from the bridge, which holds still while Down is
// not held and, with Down, brakes as late as the share of full thrust lets it, to touch down at
// 0.5 m/s: a craft gets under the roof just below the mass the guide gives for full and for 95 %
// braking and is caught just above it; the lightest gets under if it waits a little less than the
// guide says before it falls, and not if it waits a little more; a steady fall at the guide's
// speed never gets under.
class ParseFileGuideRoof : public ParseFileGuideLanding {
protected:
    // Whether the roof closed with the craft under it.
    bool underTheRoof(const std::string& file, double m, double wait) {
        enterLanding(file, landing::Bridge, m);
        Flight flight = flyUntil(12, 40.0, wait);
        return flight.stage == 12 && !flight.destroyed && y() < 20.0;
    }
};
TEST_F(ParseFileGuideRoof, HowTightTheRoofIs) {
    const Figure full = figure("gets under it only if it weighs up to about");
    const std::vector<Figure> partly = figures("(braking with", 2);
    const Figure wait = figure("may wait no more than about");
    const Figure steady = figure("A craft that falls at a steady");
    const double lightest = landing::totalMass(landing::bodyMass(0.0f));
    const struct {
        double share;
        double mass;
        double wait;
        bool under;
    } rows[] = {
        {1.0, full.value - 0.3, 0.0, true},
        {1.0, full.value + 0.3, 0.0, false},
        {partly[0].value / 100.0, partly[1].value - 0.3, 0.0, true},
        {partly[0].value / 100.0, partly[1].value + 0.3, 0.0, false},
        {1.0, lightest, wait.value - 0.05, true},
        {1.0, lightest, wait.value + 0.05, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.mass) + " kg braking at " + std::to_string(row.share) +
                     ", waiting " + std::to_string(row.wait) + " s");
        EXPECT_EQ(underTheRoof(keyboardPilot(0.5, row.share, kHoldStill), row.mass, row.wait),
                  row.under);
    }
    const std::string steadyFall =
        applied(shippedDefault("freeFall.txt"),
                {"-inp0:m*g*(1+stickVR+0.5*(arrowUp-arrowDown))",
                 "+inp0:if(arrowDown,m*(g+3*(-" + Tarn::realText(steady.value) + "-vy)),0)"});
    EXPECT_FALSE(underTheRoof(steadyFall, lightest, 0.0));
}

// The roof counts the game's time: frames of 0.1 s, each counted as the game's longest step,
// turn it by its rate times that step, and while the game is paused it does not turn.
TEST_F(ParseFileGuideRoof, TheRoofCountsGameTime) {
    enterLanding(shippedDefault("freeFall.txt"), landing::Bridge, 20.0);
    frame(20);
    ASSERT_EQ(stage(), 11);
    const Rotator& roof = game().playClock.rotators[10];
    const double t0 = game().playClock.playTime;
    const double a0 = roof.angle;
    frame(200);
    const double rate = (roof.angle - a0) / (game().playClock.playTime - t0);
    EXPECT_LT(rate, 0.0);

    // A frame turns the roof to where the game's time stood as the frame began.
    double began = 0.0;
    const auto longFrame = [&] {
        zeltest::StdoutCapture quiet;
        began = game().playClock.playTime;
        clock.advance(100);
        game().update(0.1f);
    };
    longFrame();
    const double a1 = roof.angle;
    const double t1 = began;
    for (int i = 0; i < 10; ++i) {
        longFrame();
    }
    EXPECT_NEAR(began - t1, 10 * kMaxWorldStep, 1e-9);
    EXPECT_NEAR(roof.angle - a1, rate * 10 * kMaxWorldStep, 1e-9);

    Tarn::env().getKeyboard(0)->keyDown('p', -1, 0);
    frame(2);
    Tarn::env().getKeyboard(0)->keyUp(0, 'P', 0);
    ASSERT_NE(game().pilotItf.names.paused, 0);
    const double a2 = roof.angle;
    frame(200);
    EXPECT_EQ(roof.angle, a2);
}

} // namespace
