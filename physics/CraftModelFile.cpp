// The craft model file: its lines, its sections after the mass blocks (bodies or the version 1
// placement, constraints, gyros, carried pads) and its two kinds of failure.
#include "framework/TextNumbers.h"
#include "physics/CraftModelReader.h"
#include "physics/StoredLines.h"
#include "physics/TinkerToy.h"
#include "toolkit/FieldList.h"
#include "toolkit/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

namespace {

// Compared letter for letter: only these two spellings keep readCGLines from displaying a vector.
// Other text, "NONE" included, counts as a mode and the vector is displayed.
bool isNone(const std::string& mode) {
    return mode == "None" || mode == "none";
}

} // namespace

namespace craftmodel {

// Accepts exactly these three spellings. Other text counts as no, and the readers then do nothing
// rather than fail.
bool isYes(const std::string& text) {
    return text == "Yes" || text == "yes" || text == "YES";
}

// Tells the "components" mode from the rest. Text that is neither spelling gives false, which is
// passed on as the display flag; a misspelt mode is therefore not reported.
bool isComponents(const std::string& mode) {
    return mode == "components" || mode == "Components";
}

} // namespace craftmodel

using craftmodel::isComponents;
using craftmodel::isYes;
using Tarn::toInt;
using Tarn::toReal;

// Clears the reason of an earlier attempt first, so that modelFailure speaks of this call alone. A
// failed reading undoes nothing: what was stored in the craft up to the failing line stays there,
// and modelRead is not set. Callers must go by the returned value before using the craft.
bool TinkerToy::readModelFile(const std::string& path, double x, double y, double angle) {
    modelFailure.clear();
    // Parts already made point at the masses and constraints a second reading would replace.
    if (masses || constraints) {
        std::cout << "TinkerToy::readModelFile: the craft is already defined." << std::endl;
        modelFailure = "the craft is already defined";
        return false;
    }
    // The reader lives for this one call. Its position in the file, the drawn random values and
    // the list of joined masses go with it; only what it wrote into the craft remains.
    CraftModelReader reader(*this);
    return reader.read(path, x, y, angle);
}

// Gives back false in each case, so that a reader can report and leave in one return statement.
// With quitPrompt set it blocks until a key arrives from quitKeys, or from std::cin when quitKeys
// is null; which key it was makes no difference.
bool TinkerToy::modelFileError(const std::string& message) {
    std::cout << message << std::endl;
    if (quitPrompt) {
        std::cout << "Press q to quit" << std::endl;
        std::istream& keys = quitKeys != nullptr ? *quitKeys : std::cin;
        char key = 0;
        keys >> key; // skips white space; at the end of the input it returns at once
    }
    return false;
}

// Reads the sections in the one order the format allows, and later ones lean on earlier ones.
// Bodies name masses by index; constraints measure distances between masses already placed and
// scale forces by the body mass; pads name both masses and constraints. Moving a section would
// make its checks run against data not yet there. The first failure ends the reading, with its
// reason left in modelFailure.
bool CraftModelReader::read(const std::string& path, double x, double y, double angle) {
    if (!load(path)) {
        // No line is to blame here, and 0 makes fail() leave out the "line n:" prefix.
        lineNumber_ = 0;
        return fail("the file cannot be opened");
    }
    if (!readHeader()) {
        return false;
    }
    std::string value;
    if (!expect("nMasses", value) || !readMasses(toInt(value))) {
        return false;
    }
    // Version 1 has no body blocks: the masses form one body, placed by x, y and angle. From
    // version 2 on each body carries its own rotation in the file, so angle is not used, and x and
    // y serve only the bodies that ask for them.
    if (version_ == 1) {
        placeVersion1(x, y, angle);
        if (!readCGLines()) {
            return false;
        }
    } else if (!readBodies(x, y)) {
        return false;
    }
    if (!expect("thrustSound", value)) {
        return false;
    }
    if (isYes(value)) {
        craft_.enableThrustSound();
    }
    if (!readConstraints()) {
        return false;
    }
    // A version 1 file goes straight from its constraints to END, so looking for pads there would
    // refuse it.
    if (version_ >= 2 && !readPortaPads()) {
        return false;
    }
    // Only the key counts, not the value behind it. Reading stops here, so lines after END are
    // neither decoded nor checked.
    if (!expect("END", value)) {
        return false;
    }
    // Set at the very end, so that it is true only for a craft whose whole file was accepted.
    craft_.modelRead = true;
    return true;
}

// Takes in all the lines before the first one is decoded. This is what lets the section readers
// hold a count against the lines still left.
bool CraftModelReader::load(const std::string& path) {
    StoredLines stored;
    if (!readStoredLines(path, "Craft file", stored)) {
        return false;
    }
    // A cut line stays, so that reading it fails with its own reason.
    stored_ = std::move(stored.lines);
    return true;
}

// Delivers the next line that has content, deciphered and split into key and value, or fails with
// the reason recorded. Comment lines and near-empty lines are passed over here, so no other reader
// has to deal with them. A copy stays in key_ and value_, which is what putBack() relies on.
bool CraftModelReader::readModelLine(std::string& key, std::string& value) {
    // Hands out the last line a second time. Neither next_ nor lineNumber_ moves, so a failure
    // still names the right line. There is room for one line only: a reader may put back just the
    // line it read last.
    if (putBack_) {
        putBack_ = false;
        key = key_;
        value = value_;
        return true;
    }
    while (next_ < stored_.size()) {
        const std::string& line = stored_[next_++];
        lineNumber_ = static_cast<int>(next_) + 1;
        // A line of exactly kMaxLength characters is taken for one that was cut on loading, and
        // gets that reason instead of the general one.
        if (!craft_.cipher.decode(line)) {
            return fail(line.size() == StoredLines::kMaxLength ? "the line is too long"
                                                               : "the line cannot be deciphered");
        }
        std::string text = craft_.cipher.getResult();
        // Ends the text at its first NUL. Without one, find() gives npos, the largest size there
        // is, and min() keeps the full length.
        text.resize(std::min(text.size(), text.find('\0')));
        // A '#' in the first column drops the whole line; further on it drops only the rest.
        // "key:value # note" goes on as "key:value " with the blank before the '#' still in it.
        const std::size_t hash = text.find('#');
        if (hash == 0) {
            continue;
        }
        if (hash != std::string::npos) {
            text.resize(hash);
        }
        // One character or none counts as blank. So " # note", cut to a single space, is skipped,
        // while "  # note" leaves two spaces and goes on to be split.
        if (text.size() <= 1) {
            continue;
        }
        // Without these defaults, a part that splitKeyValue does not fill would still hold the
        // text of the line before. "NULL" matches no key the readers look for.
        key_ = "NULL";
        value_ = "NULL";
        splitKeyValue(text, key_, value_);
        // A NaN or an overflow in any number would fly as NaN.
        std::string bad;
        if (!finiteNumbers(value_, bad)) {
            return error("Not a finite number: " + bad);
        }
        key = key_;
        value = value_;
        return true;
    }
    ++lineNumber_;
    return fail("the file ends before its END: line");
}

// For places where just one key is allowed. The value is filled in even when the key is wrong, so
// it may be used only after a true result.
bool CraftModelReader::expect(const char* key, std::string& value) {
    std::string found;
    if (!readModelLine(found, value)) {
        return false;
    }
    if (found != key) {
        return fail(std::string("expected ") + key);
    }
    return true;
}

// Blocks are numbered from 0 without gaps, in the order of the file. With "NewMass:2" where block
// 1 is due, the reading stops with "expected NewMass:1", so a lost or doubled block cannot shift
// the indices that later sections refer to.
bool CraftModelReader::expectIndex(const char* key, int index) {
    std::string value;
    if (!expect(key, value)) {
        return false;
    }
    if (toInt(value) != index) {
        return fail(std::string("expected ") + key + ":" + std::to_string(index));
    }
    return true;
}

// The silent kind of failure: it records the reason and returns false without printing or waiting
// for a key. A later call replaces the reason of an earlier one.
bool CraftModelReader::fail(const std::string& why) {
    craft_.modelFailure =
        lineNumber_ > 0 ? "line " + std::to_string(lineNumber_) + ": " + why : why;
    return false;
}

// The loud kind of failure: it records the reason with its line number, then prints the bare
// message and may wait for a key. The result of fail() can be dropped because modelFileError()
// returns false as well.
bool CraftModelReader::error(const std::string& message) {
    fail(message);
    return craft_.modelFileError(message);
}

bool CraftModelReader::readHeader() {
    std::string value;
    if (!expect("Type", value)) {
        return false;
    }
    if (value != "TinkerToyModel") {
        return fail("the type must be TinkerToyModel");
    }
    std::string key;
    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "Version") {
        // Version 1 goes on with its masses, without random values.
        putBack();
        return true;
    }
    // A number of 2 or more is read as version 2 and a lower one as version 1. Either way nRandom
    // must follow, because only a file with no Version line at all goes without it.
    version_ = toInt(value) >= 2 ? 2 : 1;
    if (!expect("nRandom", value)) {
        return false;
    }
    return readRandomValues(toInt(value));
}

// Draws the values R0, R1 and so on once per reading and keeps them in drawn_ under the same
// index, where the mass and position lines can use them. One drawn value can thus serve several
// masses. A count of 0 or less reads no lines.
bool CraftModelReader::readRandomValues(int count) {
    for (int i = 0; i < count; ++i) {
        std::string key;
        std::string value;
        if (!readModelLine(key, value)) {
            return false;
        }
        std::string expected("R");
        expected += std::to_string(i);
        if (key != expected) {
            return fail("expected " + expected);
        }
        // Room for a third number, to tell a line of exactly two.
        std::array<double, 3> bounds{};
        if (parseNumList(value, bounds) != 2) {
            return fail("a random value needs a lower and an upper bound");
        }
        const auto lower = static_cast<float>(bounds[0]);
        const auto upper = static_cast<float>(bounds[1]);
        // Without a random source the lower bound is used, which makes the reading repeatable.
        drawn_.push_back(craft_.random != nullptr ? craft_.random->floatRange(lower, upper)
                                                  : lower);
    }
    return true;
}

// Treats the masses as one body, then turns and moves it as a rigid whole. The body mass is kept
// as bodyMassInitial before the constraints are read, since maxForce lines divide it by the
// nominal mass.
void CraftModelReader::placeVersion1(double x, double y, double angle) {
    craft_.nBodies = 1;
    craft_.bodyFirst[0] = 0;
    craft_.bodyLast[0] = craft_.nMasses - 1;
    // Needed before the move: the centre it finds in the file's own coordinates is the pivot of
    // the turn.
    craft_.computeBodyMasses();
    craft_.bodyMassInitial[0] = craft_.bodyMass[0];
    // Turned about its centre of mass C, which lands on (x, y).
    const double cx = craft_.bodyCGx[0];
    const double cy = craft_.bodyCGy[0];
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The angle is in radians. A mass 2 to the right of the centre (ex = 2, ey = 0) turned by a
    // quarter turn (c = 0, s = 1) lands at (x, y + 2).
    for (int i = 0; i < craft_.nMasses; ++i) {
        TTMass& m = craft_.masses[static_cast<std::size_t>(i)];
        const double ex = m.x - cx;
        const double ey = m.y - cy;
        m.x = x + c * ex - s * ey;
        m.y = y + s * ex + c * ey;
    }
    // The centre found above belongs to the old positions; this second call brings it to where the
    // masses are now.
    craft_.computeBodyMasses();
}

// Both lines are optional, but setCGVectors is looked for only after showCG. A line that belongs
// to neither is put back for the caller, so a setCGVectors without showCG ends up there and is
// refused as unexpected. Serves the single body of version 1 and each body block of version 2.
bool CraftModelReader::readCGLines() {
    std::string key;
    std::string value;
    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "showCG") {
        putBack();
        return true;
    }
    std::string imageId;
    double pixels = 0.0;
    double metres = 0.0;
    parseStrDblDbl(value, imageId, pixels, metres);
    craft_.setCGImage(craft_.findImage(imageId), pixels, metres);

    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "setCGVectors") {
        putBack();
        return true;
    }
    std::string velMode;
    std::string accMode;
    double velScale = 0.0;
    double accScale = 0.0;
    std::array<int, 3> vel{};
    std::array<int, 3> acc{};
    // One line holds two groups of the same shape, velocity first: a mode, a scale and three
    // integers. Either group can be switched off by itself with "None".
    parseStrDbl3IntTwice(value, velMode, velScale, vel[0], vel[1], vel[2], accMode, accScale,
                         acc[0], acc[1], acc[2]);
    if (!isNone(velMode)) {
        craft_.displayCGVel(craft_.vectorFlag, vel[0], vel[1], vel[2], isComponents(velMode),
                            velScale);
    }
    if (!isNone(accMode)) {
        craft_.displayCGAcc(craft_.vectorFlag, acc[0], acc[1], acc[2], isComponents(accMode),
                            accScale);
    }
    return true;
}

// Reads the count and then that many blocks. The body masses are computed after the last block,
// when the ranges are known and the masses stand in their places. A count of 0 is accepted and
// leaves the craft without bodies.
bool CraftModelReader::readBodies(double x, double y) {
    std::string key;
    std::string value;
    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "nBodies") {
        return error("Expected nBodies");
    }
    const int count = toInt(value);
    if (count < 0 || count > physics::maxBodies) {
        return error("nBodies out of range (0 to " + std::to_string(physics::maxBodies) +
                     "): " + std::to_string(count));
    }
    craft_.nBodies = count;
    for (int b = 0; b < count; ++b) {
        if (!readBody(b, x, y)) {
            return false;
        }
    }
    craft_.computeBodyMasses();
    for (int b = 0; b < count; ++b) {
        // Keeps the mass at the time of loading apart from bodyMass; the maxForce lines read later
        // scale by the entry of body 0.
        craft_.bodyMassInitial[static_cast<std::size_t>(b)] =
            craft_.bodyMass[static_cast<std::size_t>(b)];
    }
    return true;
}

// Unlike a mass or constraint block, a body block has a fixed order: index, mass range, rotation,
// shift, the optional centre of mass lines, end. The rotation must come before the shift, because
// a turn about the centre of mass would carry the shifted point away from its target.
bool CraftModelReader::readBody(int b, double x, double y) {
    const auto bi = static_cast<std::size_t>(b);
    std::string key;
    std::string value;
    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "NewBody" || toInt(value) != b) {
        return error("Expected NewBody with appropriate index");
    }

    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "massIdxRange") {
        return error("Expected massIdxRange");
    }
    int first = 0;
    int last = 0;
    parse2Int(value, first, last);
    // Both ends belong to the range, so a body has at least one mass; a single one is written as
    // "4,4".
    if (first < 0 || first > last || last >= craft_.nMasses) {
        return error("massIdxRange out of range: " + std::to_string(first) + ", " +
                     std::to_string(last));
    }
    // A mass in two bodies would be placed twice and counted in both.
    for (int earlier = 0; earlier < b; ++earlier) {
        const auto e = static_cast<std::size_t>(earlier);
        // Two ranges overlap when each starts no later than the other ends. Against 0 to 3, the
        // range 3 to 5 is refused (3 <= 3 and 0 <= 5), while 4 to 6 passes (4 <= 3 fails).
        if (first <= craft_.bodyLast[e] && craft_.bodyFirst[e] <= last) {
            return error("massIdxRange overlaps body " + std::to_string(earlier) + ": " +
                         std::to_string(first) + ", " + std::to_string(last));
        }
    }
    // Stored before the rotation and the shift, as those calls are given only the body's index.
    craft_.bodyFirst[bi] = first;
    craft_.bodyLast[bi] = last;

    if (!readModelLine(key, value)) {
        return false;
    }
    if (key == "rotatePt") {
        return error("rotatePt not defined yet.");
    }
    if (key != "rotateCG") {
        return error("Expected rotateCG or rotatePt");
    }
    craft_.rotateBody(b, toReal(value));

    if (!readModelLine(key, value)) {
        return false;
    }
    if (key == "shiftCGTo") {
        return error("shiftCGTo not defined yet");
    }
    int point = 0;
    // The caller's position is the default target. shiftPtToArg keeps it, while shiftPtTo replaces
    // it with the coordinates in the file.
    double px = x;
    double py = y;
    if (key == "shiftPtTo") {
        parseIntDblDbl(value, point, px, py);
    } else if (key == "shiftPtToArg") {
        point = toInt(value);
    } else {
        return error("Expected shiftCGTo, shiftPtTo, or shiftPtToArg");
    }
    // The point is an index into the craft's whole mass array, not one counted from the body's
    // start: a body of masses 4 to 7 accepts 4 to 7, not 0 to 3.
    if (point < first || point > last) {
        return error("shiftPtTo mass index out of range");
    }
    craft_.shiftBodyPointTo(b, point, px, py);

    // readCGLines() puts back a line that is not its own, and the call after it gets that line
    // again to check it for EndBody.
    if (!readCGLines() || !readModelLine(key, value)) {
        return false;
    }
    if (key != "EndBody" || toInt(value) != b) {
        return error("Expected EndBody with appropriate index");
    }
    return true;
}

// The nGyros line exists only when there is at least one constraint; a file with none has no gyros
// and no association block. With gyros present that block is required, even if it associates
// nothing.
bool CraftModelReader::readConstraints() {
    std::string value;
    if (!expect("nConstraints", value)) {
        return false;
    }
    const int count = toInt(value);
    // Must come before the comparison with the lines left: turned into a size_t, a negative count
    // would become huge and be refused for the wrong reason.
    if (count < 0) {
        return error("nConstraints cannot be negative: " + std::to_string(count));
    }
    // Every block takes two lines at least: a count beyond what is left cannot be met, and is
    // refused before anything is made for it.
    if (static_cast<std::size_t>(count) > linesLeft()) {
        return fail("more constraints than the file has lines");
    }
    int gyroCount = 0;
    if (count >= 1) {
        if (!expect("nGyros", value)) {
            return false;
        }
        gyroCount = toInt(value);
        if (gyroCount < 0) {
            return error("nGyros cannot be negative: " + std::to_string(gyroCount));
        }
        // A gyro does something only once a line puts it on a rod.
        if (static_cast<std::size_t>(gyroCount) > linesLeft()) {
            return fail("more gyros than the file has lines");
        }
    }
    // Both arrays are made here at their full size, before the constraint blocks hand on pointers
    // to gyros in them.
    craft_.makeConstraints(count, gyroCount);
    for (int c = 0; c < count; ++c) {
        if (!readConstraint(c)) {
            return false;
        }
    }
    return craft_.nGyros < 1 || readGyroAssociations();
}

// The lines between NewConstraint and EndConstraint may come in any order and number. A key that
// is not known here, or an EndConstraint with another index, is reported as a missing end of this
// block.
bool CraftModelReader::readConstraint(int c) {
    if (!expectIndex("NewConstraint", c)) {
        return false;
    }
    TTConstraint& constraint = craft_.constraints[static_cast<std::size_t>(c)];
    const auto validMass = [this](int i) { return i >= 0 && i < craft_.nMasses; };
    const auto mass = [this](int i) { return &craft_.masses[static_cast<std::size_t>(i)]; };
    // The two masses of a rod, servo or muscle: both must exist, differ, lie apart, and not be
    // joined already (two rows for one distance make the solve singular).
    const auto joinable = [&](int a, int b) {
        if (!validMass(a) || !validMass(b)) {
            return fail("a constraint names a mass that does not exist");
        }
        if (a == b) {
            return error("Constraint " + std::to_string(c) + " joins mass " + std::to_string(a) +
                         " to itself.");
        }
        const std::string pair = std::to_string(a) + " and " + std::to_string(b);
        const TTMass& ma = *mass(a);
        const TTMass& mb = *mass(b);
        // Measured after the bodies were placed, so it also covers masses that come together only
        // through the shift of their bodies.
        if (std::hypot(mb.x - ma.x, mb.y - ma.y) < physics::minJoinDistance) {
            return error("Constraint " + std::to_string(c) + " joins masses " + pair +
                         ", which lie at one point.");
        }
        // The smaller index goes first, so that "5,2" and "2,5" both become (2, 5) and count as
        // the same pair.
        const auto joined = std::make_pair(std::min(a, b), std::max(a, b));
        if (std::find(joined_.begin(), joined_.end(), joined) != joined_.end()) {
            return error("Constraint " + std::to_string(c) + " joins masses " + pair +
                         ", which another constraint joins already.");
        }
        // Noted only after the checks have passed. The list lasts for the whole file, so it covers
        // constraints in other blocks too.
        joined_.push_back(joined);
        return true;
    };
    for (;;) {
        std::string key;
        std::string value;
        if (!readModelLine(key, value)) {
            return false;
        }
        if (key == "typeConstLength") {
            int a = 0;
            int b = 0;
            parse2Int(value, a, b);
            if (!joinable(a, b)) {
                return false;
            }
            constraint.setTypeConstLength(mass(a), mass(b));
        } else if (key == "typeVarLength" || key == "typeMuscleLength") {
            int a = 0;
            int b = 0;
            int channel = 0;
            double lMin = 0.0;
            double lMax = 0.0;
            double stiffness = 0.0;
            double damping = 0.0;
            // Servo and muscle share one layout: two masses, least and greatest length, stiffness,
            // damping, channel. Only the setter called below differs.
            parse2Int4DblInt(value, a, b, lMin, lMax, stiffness, damping, channel);
            if (!joinable(a, b)) {
                return false;
            }
            if (key == "typeVarLength") {
                constraint.setTypeVarLength(mass(a), mass(b), channel, lMin, lMax, stiffness,
                                            damping);
            } else {
                constraint.setTypeMuscleLength(mass(a), mass(b), channel, lMin, lMax, stiffness,
                                               damping);
            }
        } else if (key == "typeSlotSwitched") {
            double angle = 0.0;
            int m = 0;
            int channel = 0;
            // A slot holds a single mass, so the checks for a pair do not apply; the index alone
            // is tested.
            parseDblIntInt(value, angle, m, channel);
            if (!validMass(m)) {
                return fail("a constraint names a mass that does not exist");
            }
            constraint.setTypeFixedSlot(mass(m), angle, channel);
            constraint.id = c;
        } else if (key == "addGyro") {
            const int g = toInt(value);
            if (g < 0 || g >= craft_.nGyros) {
                return fail("a constraint names a gyro that does not exist");
            }
            constraint.addGyroSensor(&craft_.gyros[static_cast<std::size_t>(g)]);
        } else if (key == "setImage") {
            std::string imageId;
            int lengthPixels = 0;
            int widthPixels = 0;
            parseStrIntInt(value, imageId, lengthPixels, widthPixels);
            constraint.setImage(craft_.findImage(imageId), lengthPixels, widthPixels);
        } else if (key == "maxForce" || key == "maxForceAbsolute") {
            double tension = 0.0;
            double compression = 0.0;
            parse2Dbl(value, tension, compression);
            if (key == "maxForce") {
                // Limits grow with the craft's actual mass against its nominal one.
                if (nominalMassSum_ == 0.0) {
                    return error("maxForce needs the nominal mass of setMass or setRandomMass "
                                 "lines, and it is 0.");
                }
                // With a nominal sum of 800 and 1000 in bodyMassInitial[0] the ratio is 1.25, and
                // a limit of 20000 becomes 25000. maxForceAbsolute skips this and takes its
                // numbers as written.
                const double ratio = craft_.bodyMassInitial[0] / nominalMassSum_;
                tension *= ratio;
                compression *= ratio;
            }
            constraint.setMaxForceAbsolute(tension, compression);
        } else if (key == "maxImpulse") {
            // Accepted and ignored.
        } else if (key == "EndConstraint" && toInt(value) == c) {
            return true;
        } else {
            return fail("expected EndConstraint:" + std::to_string(c));
        }
    }
}

// Each associate line gives a mass index and then a gyro index, and adds that gyro as a sensor of
// that mass. No count is stated; the list runs until EndAssociate.
bool CraftModelReader::readGyroAssociations() {
    std::string value;
    if (!expect("AssociateMassAndGyro", value)) {
        return false;
    }
    for (;;) {
        std::string key;
        if (!readModelLine(key, value)) {
            return false;
        }
        if (key == "EndAssociate") {
            return true;
        }
        if (key != "associate") {
            return fail("expected associate or EndAssociate");
        }
        int m = 0;
        int g = 0;
        parse2Int(value, m, g);
        if (m < 0 || m >= craft_.nMasses || g < 0 || g >= craft_.nGyros) {
            return error("associate indices out of bounds: " + std::to_string(m) + ", " +
                         std::to_string(g));
        }
        craft_.masses[static_cast<std::size_t>(m)].addGyroSensor(
            &craft_.gyros[static_cast<std::size_t>(g)]);
    }
}

bool CraftModelReader::readPortaPads() {
    std::string key;
    std::string value;
    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "nPortaPads") {
        return error("Expected nPortaPads.");
    }
    const int count = toInt(value);
    // A count above the maximum is treated like 0. The caller then expects END next, so pad blocks
    // that follow all the same are refused there.
    if (count < 1 || count > physics::maxPortaPads) {
        return true; // no pads, and no blocks
    }
    craft_.makePortaPads(count);
    for (int p = 0; p < count; ++p) {
        if (!readPortaPad(p)) {
            return false;
        }
    }
    return true;
}

// The five lines of a block have a fixed order and none may be left out: index, connect,
// dimensions, setImage, end.
bool CraftModelReader::readPortaPad(int p) {
    std::string key;
    std::string value;
    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "NewPortaPad" || toInt(value) != p) {
        return error("Expected NewPortaPad with appropriate index");
    }

    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "connect") {
        return error("Expected nConnect.");
    }
    int a = 0;
    int b = 0;
    int c = 0;
    // The first two numbers are the masses the pad hangs on, the third is a constraint. They are
    // indices into different arrays and are checked against different counts.
    parse3Int(value, a, b, c);
    if (a < 0 || a >= craft_.nMasses || b < 0 || b >= craft_.nMasses) {
        return error("Connection indices out of bounds.");
    }
    // The pad acts while this constraint does, so it must be one of the craft's.
    if (c < 0 || c >= craft_.nConstraints) {
        return error("Connection constraint index out of bounds: " + std::to_string(c));
    }

    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "dimensions") {
        return error("Expected dimensions.");
    }
    double length = 0.0;
    double thickness = 0.0;
    parse2Dbl(value, length, thickness);
    PortaPad& pad = craft_.portaPads[static_cast<std::size_t>(p)];
    pad.init(c, length, thickness, &craft_.masses[static_cast<std::size_t>(a)],
             &craft_.masses[static_cast<std::size_t>(b)]);

    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "setImage") {
        return error("Expected setImage.");
    }
    std::string imageId;
    int lengthPixels = 0;
    int thicknessPixels = 0;
    parseStrIntInt(value, imageId, lengthPixels, thicknessPixels);
    pad.setImage(craft_.findImage(imageId), lengthPixels, thicknessPixels);

    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "EndPortaPad" || toInt(value) != p) {
        return error("Expected EndPortaPad with appropriate index");
    }
    return true;
}
