// The craft model file: its sections, the fixture crafts, and the two ways a load fails.
#include "CraftFixture.h"
#include "physics/TinkerToy.h"
#include "support/Approx.h"
#include "support/Capture.h"
#include "support/RecordingGraphics.h"
#include "support/StoredFile.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using zeltest::CraftWorld;

// Stand-ins for the game's images: only their addresses matter here.
std::map<std::string, char> images = {
    {"IMAGE_FIXTURE_MASS", 0},  {"IMAGE_FIXTURE_NOZZLE", 0},      {"IMAGE_FIXTURE_FLAME", 0},
    {"IMAGE_FIXTURE_ARROW", 0}, {"IMAGE_FIXTURE_ARROW_SHAFT", 0}, {"IMAGE_FIXTURE_BALLOON", 0},
    {"IMAGE_FIXTURE_ROD", 0},   {"IMAGE_FIXTURE_TRAY", 0},        {"IMAGE_FIXTURE_CG", 0},
    {TTMass::eyeOpenId, 0},     {TTMass::eyeClosedId, 0},         {TTMass::pupilId, 0}};

// The address of the map's value serves as the image pointer. A std::map does not move its
// elements, so one id gives the same pointer at each call and the tests can compare pointers with
// EXPECT_EQ. An unknown id gives nullptr. The result must not be dereferenced, since only a char
// lies behind it.
Tarn::Image* image(const std::string& id) {
    auto found = images.find(id);
    return found == images.end() ? nullptr : reinterpret_cast<Tarn::Image*>(&found->second);
}

// ZEL_FIXTURE_DIR is a macro the build has to define as a string.
std::string fixture(const std::string& name) {
    return std::string(ZEL_FIXTURE_DIR) + "/" + name;
}

// Stores the lines as the game ships them: a first line in the clear, then each line through
// the line cipher.
std::string writeModel(const zeltest::TempDir& dir, const Lines& lines) {
    // The name is the same at each call, so a test that needs two different files at once has to
    // write them itself under other names, as DamagedStoredLinesFailTheLoad does.
    return dir.write("craft.ttm", zeltest::storedFile("craft model test file", lines, 7u));
}

// A craft read from a file, what the load printed and what its quit prompt left unread.
struct Load {
    // The craft takes plain pointers into the world, so the world has to outlive the Load. The
    // default keys hold one answer to the quit prompt and a newline, so unread() can show how many
    // characters were taken.
    explicit Load(CraftWorld& world, const std::string& keyText = "q\n")
        : keys(keyText),
          craft(std::make_unique<TinkerToy>(&world.view, &world.pilot, &world.boundary,
                                            &world.sounds, &world.random)) {
        // Both hooks have to be set before read(). The craft keeps a pointer to this object's own
        // stream, so a Load must stay where it was built: moving it would leave quitKeys pointing
        // into the old object.
        craft->imageLookup = image;
        craft->quitKeys = &keys;
    }
    // Runs the load with standard output captured and keeps the result and the text. Each call
    // replaces both, so after a second read printed holds the second call's output alone.
    bool read(const std::string& path, double x = 0, double y = 0, double angle = 0) {
        // Built before the load starts, so that its first messages are caught too.
        zeltest::StdoutCapture capture;
        ok = craft->readModelFile(path, x, y, angle);
        printed = capture.text();
        return ok;
    }
    // Looks for the prompt with its newline, so a message that merely contains similar words does
    // not count.
    bool prompted() const { return printed.find("Press q to quit\n") != std::string::npos; }
    // Reads up to a NUL character, which the key texts do not contain, so the rest comes back
    // whole with its newlines. This uses the stream up: a second call would return an empty
    // string.
    std::string unread() {
        std::string rest;
        std::getline(keys, rest, '\0');
        return rest;
    }

    // Declared before craft, so the stream is built first and destroyed last, while the craft
    // holds a pointer to it.
    std::istringstream keys;
    std::unique_ptr<TinkerToy> craft;
    bool ok = false;
    std::string printed;
};

// The smallest version 2 file: two masses on a rod, one body, no pads.
const Lines base = {"Type:TinkerToyModel",
                    "Version:2",
                    "nRandom:0",
                    "nMasses:2",
                    "NewMass:0",
                    "setMass:1",
                    "setPosition:0,0",
                    "EndMass:0",
                    "NewMass:1",
                    "setMass:1",
                    "setPosition:2,0",
                    "EndMass:1",
                    "nBodies:1",
                    "NewBody:0",
                    "massIdxRange:0,1",
                    "rotateCG:0",
                    "shiftPtTo:0,0,0",
                    "EndBody:0",
                    "thrustSound:No",
                    "nConstraints:1",
                    "nGyros:0",
                    "NewConstraint:0",
                    "typeConstLength:0,1",
                    "EndConstraint:0",
                    "nPortaPads:0",
                    "END:"};

// The lines with the first line equal to `old` replaced by `with` (nothing: removed).
Lines edited(Lines lines, const std::string& old, const Lines& with) {
    // The lines come in by value, so shared constants such as base stay as they are. Only the
    // first match is replaced; to reach a second equal line, calls are nested, as noNominalMass
    // does with its two "setMass:1" lines.
    for (auto at = lines.begin(); at != lines.end(); ++at) {
        if (*at == old) {
            // erase returns the place after the removed line, and the new lines go in before it,
            // so they take the old line's position. The insert can invalidate the iterator, which
            // is why the function returns at once.
            at = lines.erase(at);
            lines.insert(at, with.begin(), with.end());
            return lines;
        }
    }
    // A misspelt line would otherwise leave the file unchanged and let a case test nothing.
    // ADD_FAILURE marks the test as failed but does not stop it, so the unchanged lines are still
    // returned.
    ADD_FAILURE() << "no line " << old;
    return lines;
}

// Built from base during static initialisation, which runs from top to bottom within one source
// file, so base has to stay above it. The values of connect are two masses and then the constraint
// between them.
const Lines withPad = edited(base, "nPortaPads:0",
                             {"nPortaPads:1", "NewPortaPad:0", "connect:0,1,0", "dimensions:1,0.2",
                              "setImage:IMAGE_FIXTURE_TRAY,128,16", "EndPortaPad:0"});
// The inner edit raises the count, and the outer one hangs gyro 0 on the constraint and adds the
// association block after it. In an associate line the mass comes first, then the gyro.
const Lines withGyro = edited(
    edited(base, "nGyros:0", {"nGyros:1"}), "EndConstraint:0",
    {"addGyro:0", "EndConstraint:0", "AssociateMassAndGyro:", "associate:0,0", "EndAssociate:"});
// Turns mass 1 into a balloon. The three lines after setType are the ones the failure cases take
// away one at a time.
const Lines withBalloon =
    edited(base, "setPosition:2,0",
           {"setPosition:2,0", "setType:Balloon,100", "maxBuoyancy:10", "balloonMaxRadius:1",
            "balloonImage:IMAGE_FIXTURE_BALLOON,128,0"});

// GoogleTest builds a new fixture object for each test, so the directory, the world and the crafts
// are not shared between tests. Within a test the world is shared, and its generator carries on
// from one load to the next.
struct CraftModelFile : testing::Test {
    // Loads the lines into a fresh craft.
    Load& load(const Lines& lines, double x = 0, double y = 0, double angle = 0) {
        // Held through a pointer because the vector may grow: the Load itself stays in place, so
        // the references handed out earlier and the craft's pointer to its keys remain valid.
        loads.push_back(std::make_unique<Load>(world));
        loads.back()->read(writeModel(dir, lines), x, y, angle);
        return *loads.back();
    }
    zeltest::TempDir dir;
    // Declared before loads, so the crafts are destroyed before the world they point into.
    CraftWorld world;
    std::vector<std::unique_ptr<Load>> loads;
};

TEST_F(CraftModelFile, SmallestFileLoads) {
    Load& l = load(base);
    // An ASSERT, since the checks below index arrays that a failed load may not have made. The
    // message shows both what was printed and the recorded reason.
    ASSERT_TRUE(l.ok) << l.printed << l.craft->modelFailure;
    EXPECT_TRUE(l.craft->modelRead);
    EXPECT_EQ(l.craft->modelFailure, "");
    EXPECT_EQ(l.craft->nMasses, 2);
    EXPECT_EQ(l.craft->nConstraints, 1);
    EXPECT_EQ(l.craft->constraints[0].type, TTConstraint::rod);
    EXPECT_EQ(l.craft->nPortaPads, 0);
    EXPECT_FALSE(l.craft->thrustSound);
    EXPECT_FALSE(l.prompted());
}

// The failures told through the quit prompt: the message, "Press q to quit", one character.
TEST_F(CraftModelFile, MissingBodyBalloonAndPadLinesAreTold) {
    // Without setMass lines the nominal mass is 0. A maxForce limit is multiplied by the actual
    // mass over the nominal one, so it would divide by zero; the last case expects a refusal
    // instead.
    const Lines noNominalMass = edited(edited(base, "setMass:1", {}), "setMass:1", {});
    struct Case {
        Lines lines;
        std::string message;
    };
    // The index cases sit just outside the valid range. With two masses the indices are 0 and 1,
    // so 2 and -1 are refused, and massIdxRange:1,0 is refused although both indices exist,
    // because the first exceeds the last.
    const std::vector<Case> cases = {
        {edited(base, "nBodies:1", {"nbodies:1"}), "Expected nBodies"},
        {edited(base, "NewBody:0", {"NewBody:1"}), "Expected NewBody with appropriate index"},
        {edited(base, "massIdxRange:0,1", {}), "Expected massIdxRange"},
        {edited(base, "rotateCG:0", {"rotatePt:0,1,1"}), "rotatePt not defined yet."},
        {edited(base, "rotateCG:0", {}), "Expected rotateCG or rotatePt"},
        {edited(base, "shiftPtTo:0,0,0", {"shiftCGTo:0,0"}), "shiftCGTo not defined yet"},
        {edited(base, "shiftPtTo:0,0,0", {"shiftPtTo:2,0,0"}), "shiftPtTo mass index out of range"},
        {edited(base, "shiftPtTo:0,0,0", {"shiftPtToArg:-1"}), "shiftPtTo mass index out of range"},
        {edited(base, "shiftPtTo:0,0,0", {}), "Expected shiftCGTo, shiftPtTo, or shiftPtToArg"},
        {edited(base, "EndBody:0", {"EndBody:1"}), "Expected EndBody with appropriate index"},
        {edited(base, "nPortaPads:0", {}), "Expected nPortaPads."},
        {edited(withPad, "NewPortaPad:0", {"NewPortaPad:1"}),
         "Expected NewPortaPad with appropriate index"},
        {edited(withPad, "connect:0,1,0", {}), "Expected nConnect."},
        {edited(withPad, "connect:0,1,0", {"connect:0,2,0"}), "Connection indices out of bounds."},
        {edited(withPad, "dimensions:1,0.2", {}), "Expected dimensions."},
        {edited(withPad, "setImage:IMAGE_FIXTURE_TRAY,128,16", {}), "Expected setImage."},
        {edited(withPad, "EndPortaPad:0", {"EndPortaPad:1"}),
         "Expected EndPortaPad with appropriate index"},
        {edited(withBalloon, "maxBuoyancy:10", {}), "Expecting maxBuoyancy"},
        {edited(withBalloon, "balloonMaxRadius:1", {}), "Expecting balloonMaxRadius"},
        {edited(withBalloon, "balloonImage:IMAGE_FIXTURE_BALLOON,128,0", {}),
         "Expecting balloonImage"},
        // Values that would make the craft unsound are refused the same way.
        {edited(base, "nBodies:1", {"nBodies:17"}), "nBodies out of range (0 to 16): 17"},
        {edited(base, "nBodies:1", {"nBodies:-1"}), "nBodies out of range (0 to 16): -1"},
        {edited(base, "nMasses:2", {"nMasses:-1"}), "nMasses cannot be negative: -1"},
        {edited(base, "nConstraints:1", {"nConstraints:-3"}),
         "nConstraints cannot be negative: -3"},
        {edited(base, "nGyros:0", {"nGyros:-1"}), "nGyros cannot be negative: -1"},
        {edited(base, "typeConstLength:0,1", {"typeConstLength:1,1"}),
         "Constraint 0 joins mass 1 to itself."},
        {edited(base, "typeConstLength:0,1", {"typeMuscleLength:0,0,1,3,10,1,4"}),
         "Constraint 0 joins mass 0 to itself."},
        {edited(base, "massIdxRange:0,1", {"massIdxRange:0,2"}), "massIdxRange out of range: 0, 2"},
        {edited(base, "massIdxRange:0,1", {"massIdxRange:1,0"}), "massIdxRange out of range: 1, 0"},
        {edited(base, "massIdxRange:0,1", {"massIdxRange:-1,1"}),
         "massIdxRange out of range: -1, 1"},
        {edited(withGyro, "associate:0,0", {"associate:2,0"}),
         "associate indices out of bounds: 2, 0"},
        {edited(withGyro, "associate:0,0", {"associate:0,1"}),
         "associate indices out of bounds: 0, 1"},
        {edited(withPad, "connect:0,1,0", {"connect:0,1,1"}),
         "Connection constraint index out of bounds: 1"},
        {edited(noNominalMass, "EndConstraint:0", {"maxForce:10,10", "EndConstraint:0"}),
         "maxForce needs the nominal mass of setMass or setRandomMass lines, and it is 0."},
    };
    for (const Case& c : cases) {
        Load& l = load(c.lines);
        EXPECT_FALSE(l.ok) << c.message;
        // The message must be directly followed by the prompt, with nothing printed between them.
        // Text before the message is allowed.
        EXPECT_NE(l.printed.find(c.message + "\nPress q to quit\n"), std::string::npos)
            << c.message << "\n"
            << l.printed;
        // The keys were "q\n", so with the q taken the newline is what remains.
        EXPECT_EQ(l.unread(), "\n") << c.message << ": one character read";
        // A search rather than an equality, because the recorded reason may carry more than the
        // message, such as the number of the line.
        EXPECT_NE(l.craft->modelFailure.find(c.message), std::string::npos)
            << l.craft->modelFailure;
        EXPECT_FALSE(l.craft->modelRead);
    }
}

TEST_F(CraftModelFile, QuitPromptSkipsBlanksAndEndsAtTheEndOfInput) {
    const Lines broken = edited(base, "nBodies:1", {});
    // Blanks and newlines before the first other character are passed over. The q is then taken,
    // and the x right after it stays unread.
    Load spaced(world, "  \n\n  qx\n");
    EXPECT_FALSE(spaced.read(writeModel(dir, broken)));
    EXPECT_EQ(spaced.unread(), "x\n");

    // With no input at all the prompt is still printed, and the load has to return false rather
    // than wait for a key.
    Load empty(world, "");
    EXPECT_FALSE(empty.read(writeModel(dir, broken)));
    EXPECT_TRUE(empty.prompted());

    // Switching quitPrompt off drops the prompt and the reading of a key, but not the message:
    // "Expected nBodies" is still printed and the keys stay whole.
    Load quiet(world, "q\n");
    quiet.craft->quitPrompt = false;
    EXPECT_FALSE(quiet.read(writeModel(dir, broken)));
    EXPECT_NE(quiet.printed.find("Expected nBodies\n"), std::string::npos);
    EXPECT_FALSE(quiet.prompted());
    EXPECT_EQ(quiet.unread(), "q\n");
}

// Every other structural problem fails without a word.
TEST_F(CraftModelFile, OtherProblemsFailSilently) {
    // Mass 1 with a single thruster, the start for the three cases that spoil a thruster block.
    const Lines thruster = edited(base, "setPosition:2,0",
                                  {"setPosition:2,0", "setType:Thruster,1", "NewThruster:0",
                                   "setType:1WayLinMap,10,P", "EndThruster:0"});
    // With no Version line the format is the older one: nMasses follows Type directly, and there
    // is no nRandom, body, gyro or pad section. The last two cases use it, one with an nRandom
    // line that does not belong there and one unchanged.
    const Lines version1 = {"Type:TinkerToyModel", "nMasses:1",      "NewMass:0", "EndMass:0",
                            "thrustSound:No",      "nConstraints:0", "END:"};
    struct Case {
        Lines lines;
        std::string why; // part of the recorded reason
    };
    // Counts are checked against the size of the file as well: base has 26 lines, so 2000 masses,
    // 500 constraints or 100 gyros are refused. In typeSlotSwitched the second value is the mass,
    // so the -1 there is a mass that does not exist, while the 3 is a switch.
    const std::vector<Case> cases = {
        {edited(base, "Type:TinkerToyModel", {}), "expected Type"},
        {edited(base, "Type:TinkerToyModel", {"Type: TinkerToyModel"}), "TinkerToyModel"},
        {edited(base, "nRandom:0", {}), "expected nRandom"},
        {edited(base, "nRandom:0", {"nRandom:2", "R0:1,2", "R2:3,4"}), "expected R1"},
        {edited(base, "nRandom:0", {"nRandom:1", "R0:1"}), "lower and an upper bound"},
        {edited(base, "nRandom:0", {"nRandom:1", "R0:1,2,3"}), "lower and an upper bound"},
        {edited(base, "nMasses:2", {"nmasses:2"}), "expected nMasses"},
        {edited(base, "nMasses:2", {"nMasses:2000"}), "more masses than the file has lines"},
        {edited(base, "NewMass:1", {"NewMass:2"}), "expected NewMass:1"},
        {edited(base, "EndMass:0", {"EndMass:1"}), "expected EndMass:0"},
        {edited(base, "EndMass:0", {"setColour:1", "EndMass:0"}), "expected EndMass:0"},
        {edited(base, "EndMass:0", {"setType:Rocket,1", "EndMass:0"}), "unknown mass type"},
        {edited(base, "EndMass:0", {"setType:Indestructible", "EndMass:0"}), "unknown mass type"},
        // A pad's line is taken whatever it is: here the EndMass line.
        {edited(base, "EndMass:0", {"setType:SpringPad,0", "EndMass:0"}), "expected EndMass:0"},
        {edited(thruster, "NewThruster:0", {"NewThruster:1"}), "expected NewThruster:0"},
        {edited(thruster, "EndThruster:0", {}), "expected EndThruster:0"},
        {edited(thruster, "setType:1WayLinMap,10,P", {"setType:3WayLinMap,10,P"}),
         "unknown thruster map"},
        {edited(base, "thrustSound:No", {}), "expected thrustSound"},
        {edited(base, "nConstraints:1", {"nConstraint:1"}), "expected nConstraints"},
        {edited(base, "nGyros:0", {}), "expected nGyros"},
        {edited(base, "nConstraints:1", {"nConstraints:500"}), "more constraints"},
        {edited(base, "nGyros:0", {"nGyros:100"}), "more gyros"},
        {edited(base, "NewConstraint:0", {"NewConstraint:1"}), "expected NewConstraint:0"},
        {edited(base, "EndConstraint:0", {"EndConstraint:1"}), "expected EndConstraint:0"},
        {edited(base, "typeConstLength:0,1", {"typeConstLength:0,2"}), "does not exist"},
        {edited(base, "typeConstLength:0,1", {"typeSlotSwitched:0,-1,3"}), "does not exist"},
        {edited(base, "typeConstLength:0,1", {"typeConstLength:0,1", "addGyro:0"}),
         "does not exist"},
        {edited(withGyro, "AssociateMassAndGyro:", {}), "expected AssociateMassAndGyro"},
        {edited(withGyro, "associate:0,0", {"associated:0,0"}), "expected associate"},
        {edited(base, "END:", {"END"}), "expected END"},
        {edited(base, "END:", {"ENDE:"}), "expected END"},
        {edited(base, "END:", {}), "ends before its END: line"},
        {edited(version1, "nMasses:1", {"nRandom:0", "nMasses:1"}), "expected nMasses"},
        {version1, ""}, // the control: it loads
    };
    for (const Case& c : cases) {
        Load& l = load(c.lines);
        EXPECT_FALSE(l.prompted()) << c.why << "\n" << l.printed;
        // An empty reason marks the case that has to load. It is handled apart because searching
        // for an empty string succeeds in any text, so the check further down would prove nothing.
        if (c.why.empty()) {
            EXPECT_TRUE(l.ok) << l.craft->modelFailure;
            continue;
        }
        EXPECT_FALSE(l.ok) << c.why;
        EXPECT_FALSE(l.craft->modelRead) << c.why;
        EXPECT_NE(l.craft->modelFailure.find(c.why), std::string::npos)
            << c.why << " / " << l.craft->modelFailure;
        // No key was taken, which together with the prompt check shows that these failures do not
        // go through the quit prompt.
        EXPECT_EQ(l.unread(), "q\n") << c.why;
    }
}

TEST_F(CraftModelFile, DamagedStoredLinesFailTheLoad) {
    std::string stored = zeltest::storedFile("first line", base, 3u);
    // Copied before the damage below, since the later parts of the test start again from the
    // intact text.
    const std::string good = stored;
    // One line that is not a whole number of blocks, in the mass blocks.
    const std::size_t tenth = [&] {
        std::size_t at = 0;
        for (int i = 0; i < 10; ++i) {
            at = stored.find('\n', at) + 1;
        }
        return at;
    }();
    stored.insert(tenth, "abcd");
    Load damaged(world);
    EXPECT_FALSE(damaged.read(dir.write("damaged.ttm", stored)));
    EXPECT_EQ(damaged.craft->modelFailure, "line 11: the line cannot be deciphered");

    // A line longer than 1023 characters is cut there, and it ends the file.
    std::string longLine = good;
    longLine.insert(tenth, std::string(1035, 'x') + "\n");
    Load tooLong(world);
    EXPECT_FALSE(tooLong.read(dir.write("long.ttm", longLine)));
    EXPECT_EQ(tooLong.craft->modelFailure, "line 11: the line is too long");

    // A file that cannot be opened has no line to blame, so its reason comes without a line
    // number.
    Load missing(world);
    EXPECT_FALSE(missing.read(dir.file("none.ttm")));
    EXPECT_EQ(missing.craft->modelFailure, "the file cannot be opened");

    // Lines may end in "\r\n".
    std::string crlf;
    // The clear first line is converted too. The '\r' has to be dropped before a line is
    // deciphered: counted as part of the text, it would make the line one character too long for
    // whole blocks.
    for (char ch : good) {
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    Load windows(world);
    EXPECT_TRUE(windows.read(dir.write("crlf.ttm", crlf))) << windows.craft->modelFailure;
}

TEST_F(CraftModelFile, LinesKeysAndComments) {
    // "END:" with any value ends the file.
    EXPECT_TRUE(load(edited(base, "END:", {"END:0"})).ok);
    // A value keeps its blanks, up to a '#' that is not the line's first character.
    Load& blank = load(edited(base, "thrustSound:No", {"thrustSound: Yes"}));
    // An unrecognised value does not fail the load. " Yes" with its leading blank simply does not
    // switch the sound on.
    EXPECT_TRUE(blank.ok);
    EXPECT_FALSE(blank.craft->thrustSound);
    Load& commented = load(edited(base, "thrustSound:No", {"thrustSound:Yes # loud"}));
    EXPECT_TRUE(commented.ok);
    EXPECT_FALSE(commented.craft->thrustSound) << "the value is \"Yes \"";
    // With no blank before the '#', the value is exactly "YES", and that does count.
    Load& tight = load(edited(base, "thrustSound:No", {"thrustSound:YES#loud"}));
    EXPECT_TRUE(tight.ok);
    EXPECT_TRUE(tight.craft->thrustSound);
    // A number is not disturbed by the blank left before the '#', unlike the Yes above.
    Load& counted = load(edited(base, "nConstraints:1", {"nConstraints:1 # one rod"}));
    EXPECT_TRUE(counted.ok);
    EXPECT_EQ(counted.craft->nConstraints, 1);
    // Short lines and comment lines are skipped wherever they are.
    Load& skipped =
        load(edited(base, "EndMass:0", {" ", "", "x", "# a comment: with a colon", "EndMass:0"}));
    // The inserted lines are blank, empty, one character long or start with '#'. The colon in the
    // comment line must not make it a key, or the reader would report that it expected EndMass:0.
    EXPECT_TRUE(skipped.ok) << skipped.craft->modelFailure;
}

TEST_F(CraftModelFile, VersionsAndRandomValues) {
    // Version 3 reads as version 2; version 1 (given) still needs nRandom.
    EXPECT_TRUE(load(edited(base, "Version:2", {"Version:3"})).ok);
    // An explicit version 1 takes the nRandom line but goes from the masses straight to
    // thrustSound, so it trips over nBodies.
    Load& one = load(edited(base, "Version:2", {"Version:1"}));
    EXPECT_FALSE(one.ok) << "version 1 has no bodies";
    EXPECT_NE(one.craft->modelFailure.find("expected thrustSound"), std::string::npos)
        << one.craft->modelFailure;

    // R1 is the second value drawn, each once with the craft's generator as floatRange does.
    world.random.reseed(-12345);
    // The edits work from the inside out: two random values are declared, then R1 becomes the mass
    // of mass 0, whose setMass line is the first match, and R0 becomes the x of mass 1. The file
    // uses R1 before R0, yet the draws follow the order of the declarations.
    Load& drawn =
        load(edited(edited(edited(base, "nRandom:0", {"nRandom:2", "R0:1,2", "R1:10.5,20.25"}),
                           "setMass:1", {"setMass:R1"}),
                    "setPosition:2,0", {"setPosition:R0, 3 # comment"}));
    ASSERT_TRUE(drawn.ok) << drawn.craft->modelFailure;
    Random reference;
    reference.reseed(-12345);
    // Drawn in the order R0, R1, since each draw advances the generator and swapping the two would
    // change both values. They are kept as float and widened only in the comparison, so exact
    // equality can be asked for.
    const float r0 = reference.floatRange(1.0f, 2.0f);
    const float r1 = reference.floatRange(10.5f, 20.25f);
    EXPECT_EQ(drawn.craft->masses[0].mass, static_cast<double>(r1));
    EXPECT_EQ(drawn.craft->masses[1].x, static_cast<double>(r0));
    EXPECT_EQ(drawn.craft->masses[1].y, 3.0);

    // The file declares no random values, so R5 is reported and read as 0. setMass then refuses
    // the 0, and the mass keeps its initial 1 kg while the load carries on.
    Load& outside = load(edited(base, "setMass:1", {"setMass:R5"}));
    EXPECT_TRUE(outside.ok);
    EXPECT_NE(outside.printed.find("ERROR: random index out of range: 5\n"
                                   "TTMass::setMass: mass (0) must be positive.\n"),
              std::string::npos)
        << outside.printed;
    EXPECT_EQ(outside.craft->masses[0].mass, 1.0);

    // A reference in a random-value line has nothing to refer to yet.
    Load& early = load(edited(base, "nRandom:0", {"nRandom:1", "R0:R0,2"}));
    EXPECT_TRUE(early.ok);
    EXPECT_NE(early.printed.find("ERROR: random index out of range: 0\n"), std::string::npos);
}

TEST_F(CraftModelFile, MassBlocks) {
    const Lines lines =
        edited(edited(base, "EndMass:0",
                      {"setMass:2.5 # kg",
                       "setRadius:0.4",
                       "setImage:0,IMAGE_FIXTURE_MASS,64,0.8",
                       "setPokey:yes",
                       "rotateWithToy:YES",
                       "setVelocityVector:components,0.5,255,0,0",
                       "setAccelerationVector:arrow,0.25,0,0,255",
                       "setType:Thruster,3",
                       "NewThruster:0",
                       "setThrustDirection:1.5705,Absolute",
                       "setType:2WayLinMap,12,Neg",
                       "setChannel:5",
                       "EndThruster:0",
                       "NewThruster:1",
                       "setThrustDirection:-3.1420,Relative",
                       "setType:1WayLinMap,8,P",
                       "setImage:IMAGE_FIXTURE_NOZZLE,32,0.4,IMAGE_FIXTURE_FLAME,32,64,1.5",
                       "setArrow:IMAGE_FIXTURE_ARROW,32,0.5,IMAGE_FIXTURE_ARROW_SHAFT,8",
                       "setChannel:200",
                       "EndThruster:1",
                       "NewThruster:2",
                       "setThrustDirection:1.5720,Sideways",
                       "setType:1WayLinMap,3,1",
                       "EndThruster:2",
                       "EndMass:0"}),
               "EndMass:1",
               {"setMass:0", "setRandomMass:3,4,3.5", "setPokey:Y", "setType:SpringPadRoller,0",
                "springDamperPars:300,20", "EndMass:1"});
    // Seeded for the setRandomMass line of mass 1, the one value this file draws.
    world.random.reseed(-99);
    Load& l = load(lines);
    ASSERT_TRUE(l.ok) << l.craft->modelFailure << l.printed;
    const TTMass& m = l.craft->masses[0];
    EXPECT_EQ(m.mass, 2.5);
    EXPECT_EQ(m.radius, 0.4);
    EXPECT_EQ(m.imageIds[0], image("IMAGE_FIXTURE_MASS"));
    // "yes" and "YES" are both accepted here, whereas the "Y" given to mass 1 is not, as the check
    // of roller.hasEyes shows.
    EXPECT_TRUE(m.hasEyes && m.rotateWithToy);
    // The word "components" sets the component flag for the velocity, while "arrow" leaves it
    // clear for the acceleration below.
    EXPECT_TRUE(m.velShown && m.velComponents);
    EXPECT_EQ(m.velScale, 0.5f);
    EXPECT_TRUE(m.accShown);
    EXPECT_FALSE(m.accComponents);
    // The mass keeps the address of the world's switch rather than its value, so a later change of
    // the switch reaches it.
    EXPECT_EQ(m.vectorFlag, &world.vectors);
    ASSERT_EQ(m.nThrusters, 3);
    EXPECT_EQ(m.type, physics::massType::thruster);
    const ThrustChannel& t0 = m.thrusters[0];
    // The file says 1.5705, about 0.0003 short of a quarter turn. The exact comparison holds
    // because a thruster direction that close is set to the quarter turn itself.
    EXPECT_EQ(t0.direction, std::numbers::pi / 2);
    EXPECT_TRUE(t0.absolute);
    EXPECT_EQ(t0.mapType, ThrustChannel::twoWay);
    EXPECT_EQ(t0.sign, -1.0) << "only the N of Neg counts";
    EXPECT_EQ(t0.maxThrust, 12.0);
    EXPECT_EQ(t0.channel, 5);
    const ThrustChannel& t1 = m.thrusters[1];
    // Snapped in the same way: -3.1420 is about 0.0004 beyond -pi.
    EXPECT_EQ(t1.direction, -std::numbers::pi);
    EXPECT_FALSE(t1.absolute);
    EXPECT_EQ(t1.sign, 1.0);
    EXPECT_EQ(t1.channel, 0) << "an invalid channel keeps the old one";
    EXPECT_TRUE(t1.hasFlame && t1.hasArrow);
    EXPECT_EQ(t1.arrowFlag, &world.thrustArrows);
    EXPECT_EQ(t1.flameImage, image("IMAGE_FIXTURE_FLAME"));
    const ThrustChannel& t2 = m.thrusters[2];
    EXPECT_EQ(t2.direction, 0.0) << "an unknown frame sets no direction";
    // The file gives "1" in place of a sign letter. Only an N makes the sign negative, so this one
    // is positive.
    EXPECT_EQ(t2.sign, 1.0);

    const TTMass& roller = l.craft->masses[1];
    // The setMass:0 line is refused with a message but does not fail the load, and the
    // setRandomMass line after it supplies the mass.
    EXPECT_NE(l.printed.find("TTMass::setMass: mass (0) must be positive.\n"), std::string::npos);
    Random reference;
    reference.reseed(-99);
    // The reference's first draw matches, so nothing else in the load may draw before this line.
    // The third value of setRandomMass, 3.5, is the nominal mass and does not affect the draw.
    EXPECT_EQ(roller.mass, static_cast<double>(reference.floatRange(3.0f, 4.0f)));
    EXPECT_FALSE(roller.hasEyes);
    EXPECT_EQ(roller.type, physics::massType::springPadRoller);
    EXPECT_EQ(roller.padStiffness, 300.0);

    // The nominal sum counts both masses' 1 of the base file, 2.5, the refused 0 and 3.5, not
    // the drawn mass: 8 kg.
    Load& limits = load(
        edited(lines, "EndConstraint:0", {"maxForce:100,-60", "maxImpulse:9", "EndConstraint:0"}));
    ASSERT_TRUE(limits.ok);
    // Read from the craft, because the generator was not seeded again and mass 1 now has a
    // different drawn value. The sum lies between 5.5 and 6.5 kg.
    const double actual = limits.craft->bodyMassInitial[0];
    EXPECT_EQ(actual, limits.craft->masses[0].mass + limits.craft->masses[1].mass);
    // Worked example: if 3.5 kg were drawn, the actual mass would be 6 kg and the limits 100 * 6 /
    // 8 = 75 in tension and 60 * 6 / 8 = 45 in compression. The -60 in the file counts by its
    // size, not its sign.
    EXPECT_TRUE(zeltest::near(limits.craft->constraints[0].maxTension, 100 * actual / 8.0, 1e-12));
    EXPECT_TRUE(
        zeltest::near(limits.craft->constraints[0].maxCompression, 60 * actual / 8.0, 1e-12));
    EXPECT_TRUE(limits.craft->constraints[0].breakable);
}

TEST_F(CraftModelFile, ThrusterCountsTheMassRefuses) {
    // No blocks for a count of 0; five blocks after a refused 5, whose lines the mass refuses.
    Lines five = {"setType:Thruster,5"};
    // Each block is complete and correctly numbered, so it is the refused count that makes the
    // mass reject the values, not the form of the lines.
    for (int j = 0; j < 5; ++j) {
        const std::string n = std::to_string(j);
        five.insert(five.end(), {"NewThruster:" + n, "setThrustDirection:0,Absolute",
                                 "setType:1WayLinMap,5,P", "setChannel:1",
                                 "setImage:IMAGE_FIXTURE_NOZZLE,32,0.4,IMAGE_FIXTURE_FLAME,32,64,1",
                                 "EndThruster:" + n});
    }
    // The edit replaces the EndMass:1 line itself, so it has to be put back at the end.
    five.push_back("EndMass:1");
    Load& l = load(
        edited(edited(base, "EndMass:0", {"setType:Thruster,0", "EndMass:0"}), "EndMass:1", five));
    // The load still succeeds: the reader goes through the five blocks although the mass refused
    // the count. If it skipped them, it would meet NewThruster:0 where EndMass:1 is due.
    ASSERT_TRUE(l.ok) << l.craft->modelFailure;
    EXPECT_EQ(l.craft->masses[0].nThrusters, 0);
    EXPECT_EQ(l.craft->masses[1].nThrusters, 0);
    // The expected text is one unbroken run, so the refusals must come in the order of the lines
    // in the file, starting with the count.
    EXPECT_NE(l.printed.find("TTMass::setTypeThruster: Number of thrusters (5) out of bounds.\n"
                             "TTMass::setThrustDirection: index (0) out of bounds.\n"
                             "TTMass::setThrust1WayLinMap: index (0) out of bounds.\n"
                             "TTMass::setThrustChannel: index (0) out of bounds.\n"),
              std::string::npos)
        << l.printed;
}

TEST_F(CraftModelFile, ConstraintBlocks) {
    // The masses have no setMass line, so the nominal sum is 0, yet the load passes because
    // maxForceAbsolute does not need it. Constraint 0 also gives maxImpulse ahead of its type,
    // which shows that the type need not come first.
    const Lines lines = {"Type:TinkerToyModel",
                         "Version:2",
                         "nRandom:0",
                         "nMasses:3",
                         "NewMass:0",
                         "setPosition:0,0",
                         "EndMass:0",
                         "NewMass:1",
                         "setPosition:2,0",
                         "EndMass:1",
                         "NewMass:2",
                         "setPosition:0,2",
                         "EndMass:2",
                         "nBodies:1",
                         "NewBody:0",
                         "massIdxRange:0,2",
                         "rotateCG:0",
                         "shiftPtTo:0,0,0",
                         "EndBody:0",
                         "thrustSound:Yes",
                         "nConstraints:6",
                         "nGyros:2",
                         "NewConstraint:0",
                         "maxImpulse:1",
                         "typeConstLength:0,1",
                         "setImage:IMAGE_FIXTURE_ROD,64,16",
                         "addGyro:1",
                         "maxForceAbsolute:-40,50",
                         "EndConstraint:0",
                         "NewConstraint:1",
                         "typeVarLength:0,2,1,3,50,5,7",
                         "EndConstraint:1",
                         "NewConstraint:2",
                         "typeMuscleLength:1,2,2,3.5,50,5,8",
                         "EndConstraint:2",
                         "NewConstraint:3",
                         "typeSlotSwitched:0.0,2,-1",
                         "EndConstraint:3",
                         "NewConstraint:4",
                         "typeSlotSwitched:0.0,2,3",
                         "EndConstraint:4",
                         "NewConstraint:5",
                         "typeSlotSwitched:0.0,1,128",
                         "EndConstraint:5",
                         "AssociateMassAndGyro:",
                         "associate:0,1",
                         "associate:2,0",
                         "EndAssociate:",
                         "nPortaPads:65",
                         "END:"};
    Load& l = load(lines);
    ASSERT_TRUE(l.ok) << l.craft->modelFailure;
    const TinkerToy& c = *l.craft;
    EXPECT_TRUE(c.thrustSound);
    EXPECT_EQ(c.solver.size(), 6);
    EXPECT_EQ(c.constraints[0].type, TTConstraint::rod);
    EXPECT_EQ(c.constraints[0].image, image("IMAGE_FIXTURE_ROD"));
    // Compared by address: the constraint points into the craft's own gyro array. With two gyros,
    // index 1 tells a real lookup from a default of the first one.
    EXPECT_EQ(c.constraints[0].gyro, &c.gyros[1]);
    // Taken as given, without the scaling by mass that maxForce applies, and again without the
    // sign: -40 gives 40.
    EXPECT_EQ(c.constraints[0].maxTension, 40.0);
    EXPECT_EQ(c.constraints[0].maxCompression, 50.0);
    EXPECT_EQ(c.constraints[1].type, TTConstraint::servo);
    EXPECT_EQ(c.constraints[1].channel, 7);
    EXPECT_EQ(c.constraints[1].lMax, 3.0);
    EXPECT_EQ(c.constraints[2].type, TTConstraint::muscle);
    // A switch of -1 stands for no switch, which makes the slot a fixed one. The next constraint
    // differs only in its 3 and becomes a switched slot.
    EXPECT_EQ(c.constraints[3].type, TTConstraint::fixedSlot);
    EXPECT_EQ(c.constraints[4].type, TTConstraint::switchedSlot);
    EXPECT_EQ(c.constraints[4].switchChannel, 3);
    EXPECT_EQ(c.constraints[4].id, 4);
    // A switch byte beyond the pilot block's makes a slot that never closes.
    EXPECT_EQ(c.constraints[5].type, TTConstraint::switchedSlot);
    EXPECT_EQ(c.constraints[5].switchChannel, 128);
    // The two associations are crossed, mass 0 with gyro 1 and mass 2 with gyro 0, so a reader
    // that swapped the two values or ignored them would be noticed.
    EXPECT_EQ(c.masses[0].gyros[0], &c.gyros[1]);
    EXPECT_EQ(c.masses[2].gyros[0], &c.gyros[0]);
    EXPECT_EQ(c.nPortaPads, 0) << "a count above 64 makes no pads";
}

// 1 kg at (0, 0) and 3 kg at (2, 0): the centre of mass at (1.5, 0). Turned a quarter turn
// anticlockwise about it, the masses sit at (1.5, -1.5) and (1.5, 0.5); then mass 1 is shifted
// onto the place given to the reader, (10, 20).
TEST_F(CraftModelFile, BodyTurnedAboutItsCentreAndShiftedToTheReadersPlace) {
    // shiftPtToArg names only the mass; the place comes from the x and y passed to the reader,
    // whereas shiftPtTo carries its own coordinates.
    Lines lines = edited(base, "shiftPtTo:0,0,0", {"shiftPtToArg:1"});
    lines = edited(lines, "rotateCG:0", {"rotateCG:1.5707963267948966"});
    // This setMass comes after the line that gave mass 1 its 1 kg, and the later line wins.
    lines = edited(lines, "setPosition:2,0", {"setPosition:2,0", "setMass:3"});
    Load& l = load(lines, 10, 20);
    ASSERT_TRUE(l.ok) << l.printed << l.craft->modelFailure;
    const TinkerToy& c = *l.craft;
    EXPECT_TRUE(zeltest::near(c.masses[1].x, 10, 1e-12));
    EXPECT_TRUE(zeltest::near(c.masses[1].y, 20, 1e-12));
    // The shift that takes mass 1 from (1.5, 0.5) to (10, 20) is (8.5, 19.5). Applied to mass 0 at
    // (1.5, -1.5), it gives (10, 18).
    EXPECT_TRUE(zeltest::near(c.masses[0].x, 10, 1e-12));
    EXPECT_TRUE(zeltest::near(c.masses[0].y, 18, 1e-12));
    EXPECT_TRUE(zeltest::near(c.bodyCGx[0], 10, 1e-12));
    // The centre moves with the masses, from (1.5, 0) to (10, 19.5), so the stored centre has to
    // be brought up to date after the shift.
    EXPECT_TRUE(zeltest::near(c.bodyCGy[0], 19.5, 1e-12));
    // Turning and shifting keep distances, so the rod is as long as in the file.
    EXPECT_TRUE(zeltest::near(c.constraints[0].length, 2, 1e-12));
}

TEST_F(CraftModelFile, Version1PlacesTheCraftByItsCentreOfMass) {
    // A 1 kg payload 2 m below a 0.5 kg balloon: C = (0, 2/3). A quarter turn anticlockwise
    // about C, then C onto (10, 20).
    Load placed(world);
    ASSERT_TRUE(placed.read(fixture("balloon.ttm"), 10, 20, std::numbers::pi / 2))
        << placed.craft->modelFailure;
    const TinkerToy& c = *placed.craft;
    // Relative to C the payload is at (0, -2/3). A quarter turn anticlockwise takes (x, y) to (-y,
    // x), which gives (2/3, 0), and C then lies on (10, 20).
    EXPECT_TRUE(zeltest::near(c.masses[0].x, 10 + 2.0 / 3.0, 1e-12));
    EXPECT_TRUE(zeltest::near(c.masses[0].y, 20, 1e-12));
    // The balloon starts at (0, 4/3) from C and turns to (-4/3, 0).
    EXPECT_TRUE(zeltest::near(c.masses[1].x, 10 - 4.0 / 3.0, 1e-12));
    EXPECT_TRUE(zeltest::near(c.masses[1].y, 20, 1e-12));
    // This version has no body section, so the reader makes one body that holds both masses.
    EXPECT_EQ(c.nBodies, 1);
    EXPECT_EQ(c.bodyLast[0], 1);
    EXPECT_EQ(c.bodyMassInitial[0], 1.5);
    EXPECT_TRUE(zeltest::near(c.bodyCGx[0], 10, 1e-12)) << "the sums follow the move";
    // Asking for position 0 requires this to be the very first output of the load, not just
    // somewhere in it.
    EXPECT_EQ(placed.printed.find("nBodies  1\n++++++ 0  0  1\n"), 0u) << placed.printed;

    const TTMass& balloon = c.masses[1];
    EXPECT_EQ(balloon.type, physics::massType::balloon);
    EXPECT_EQ(balloon.buoyChannel, 100);
    EXPECT_EQ(balloon.maxBuoyancy, 30.0);
    EXPECT_EQ(balloon.balloonMaxRadius, 1.0);
    EXPECT_EQ(balloon.buoyancy, 0.0);
    EXPECT_EQ(balloon.imageIds[TinkerToy::balloonImageSlot], image("IMAGE_FIXTURE_BALLOON"));
    // The 2 is the balloon's full width, twice its maximum radius of 1 m.
    EXPECT_EQ(balloon.imageScales[TinkerToy::balloonImageSlot], world.view.getNomObjScale(2, 128));
    // A mass draws only with a picture of its own in slot 0: the balloon's is the balloon.
    zeltest::RecordingGraphics drawn;
    balloon.draw(drawn);
    const std::vector<zeltest::RecordingGraphics::Call> pictures =
        drawn.of(zeltest::RecordingGraphics::Kind::Image);
    ASSERT_EQ(pictures.size(), 2u) << "its own picture, then the bubble";
    EXPECT_EQ(pictures[0].image, image("IMAGE_FIXTURE_BALLOON"));
    EXPECT_EQ(pictures[1].image, image("IMAGE_FIXTURE_BALLOON"));
    EXPECT_TRUE(c.cgShown && c.cgVelShown);
    EXPECT_FALSE(c.cgVelComponents || c.cgAccShown);
    EXPECT_FALSE(c.thrustSound);
}

TEST_F(CraftModelFile, FixtureLander) {
    world.random.reseed(-7);
    Load l(world);
    ASSERT_TRUE(l.read(fixture("lander.ttm"))) << l.craft->modelFailure;
    const TinkerToy& c = *l.craft;
    Random reference;
    reference.reseed(-7);
    // The foot is drawn before the hull, and the order matters as in the file. Both feet share the
    // one value, so their masses are equal.
    const double foot = reference.floatRange(0.45f, 0.55f);
    const double hull = reference.floatRange(1.8f, 2.2f);
    EXPECT_EQ(c.masses[0].mass, hull);
    EXPECT_EQ(c.masses[1].mass, foot);
    EXPECT_EQ(c.masses[2].mass, foot);
    // Placed by the hull; the feet keep their offsets.
    EXPECT_EQ(c.masses[0].x, 50.0);
    EXPECT_EQ(c.masses[0].y, 3.0);
    EXPECT_EQ(c.masses[1].x, 49.0);
    EXPECT_EQ(c.masses[2].y, 2.0);
    EXPECT_EQ(c.masses[1].type, physics::massType::springPad);
    EXPECT_EQ(c.masses[0].thrusters[0].direction, std::numbers::pi / 2);
    EXPECT_EQ(c.masses[0].thrusters[1].mapType, ThrustChannel::twoWay);
    EXPECT_EQ(c.masses[0].gyros[0], &c.gyros[0]);
    EXPECT_EQ(c.constraints[2].gyro, &c.gyros[0]);
    EXPECT_TRUE(c.gyros[0].active);
    EXPECT_TRUE(c.thrustSound);
    EXPECT_EQ(c.maxThrustSum, 70.0);
    EXPECT_TRUE(c.cgShown && c.cgVelShown && c.cgVelComponents && c.cgAccShown);
    EXPECT_FALSE(c.cgAccComponents);
    // 400 N at the nominal 3 kg, scaled to the drawn mass.
    const double scale = (hull + 2 * foot) / (2.0 + 2 * foot);
    // The divisor of scale holds the feet as drawn, so just the hull departs from its nominal 2
    // kg. With feet of 0.5 kg and a hull of 2.1 kg the scale is 3.1 / 3, and the limit is about
    // 413.3 N.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(zeltest::near(c.constraints[i].maxTension, 400 * scale, 1e-12)) << i;
    }
}

TEST_F(CraftModelFile, FixturePendulumAndCarriedPad) {
    Load pendulum(world);
    ASSERT_TRUE(pendulum.read(fixture("pendulum.ttm"))) << pendulum.craft->modelFailure;
    const TinkerToy& p = *pendulum.craft;
    EXPECT_EQ(p.masses[0].x, 30.0);
    EXPECT_EQ(p.masses[0].y, 60.0);
    EXPECT_EQ(p.masses[1].x, 31.5);
    EXPECT_EQ(p.constraints[0].length, 1.5);
    EXPECT_EQ(p.constraints[1].switchChannel, 0);
    EXPECT_EQ(p.constraints[2].switchChannel, 1);
    // Exact equality tells the two apart: 1.5708 is slightly more than a quarter turn, so its
    // cosine is about -3.7e-6, while a snapped angle would give practically 0.
    EXPECT_EQ(p.constraints[2].slotCos, std::cos(1.5708)) << "slot angles are not snapped";

    // The second craft gets its own world, declared before its Load so that it outlives the craft.
    CraftWorld other;
    Load pad(other);
    ASSERT_TRUE(pad.read(fixture("carriedpad.ttm"))) << pad.craft->modelFailure;
    const TinkerToy& c = *pad.craft;
    ASSERT_EQ(c.nPortaPads, 1);
    EXPECT_TRUE(c.portaPads[0].active);
    EXPECT_EQ(c.portaPads[0].constraint, 0);
    EXPECT_EQ(c.portaPads[0].length, 3.0);
    // The pad points at the craft's own mass rather than a copy, so it follows the mass when that
    // moves.
    EXPECT_EQ(c.portaPads[0].massA, &c.masses[1]);
    EXPECT_EQ(c.portaPads[0].image, image("IMAGE_FIXTURE_TRAY"));
    EXPECT_EQ(c.masses[0].type, physics::massType::indestructible);
    EXPECT_TRUE(c.masses[0].hasEyes);
    EXPECT_EQ(c.masses[3].type, physics::massType::springPadRoller);
    EXPECT_EQ(c.masses[0].x, 50.0);
    EXPECT_EQ(c.masses[0].y, 30.0);
}

TEST_F(CraftModelFile, ACraftIsReadOnce) {
    Load l(world);
    ASSERT_TRUE(l.read(fixture("pendulum.ttm")));
    // The address of the mass array, kept to show below that the refused second read did not build
    // a new one.
    TTMass* before = l.craft.get()->masses.get();
    EXPECT_FALSE(l.read(fixture("pendulum.ttm")));
    // Compared whole, since read() replaces printed at each call: the second call may print this
    // line and nothing else, not even a quit prompt.
    EXPECT_EQ(l.printed, "TinkerToy::readModelFile: the craft is already defined.\n");
    EXPECT_EQ(l.craft->masses.get(), before);
}

} // namespace
