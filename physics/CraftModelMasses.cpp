// The mass blocks of a craft model file: each mass's value, position, radius, images, eyes,
// vector displays and kind, and for a thruster mass one block per thruster.
#include "framework/TextNumbers.h"
#include "physics/CraftModelReader.h"
#include "physics/TinkerToy.h"
#include "toolkit/FieldList.h"
#include "toolkit/Random.h"

#include <array>
#include <cmath>

using craftmodel::isComponents;
using craftmodel::isYes;
using Tarn::toInt;
using Tarn::toReal;

namespace {

// Field readers of the mass blocks alone. They split at commas as the field-list functions do,
// and a missing comma makes every number of the call 0 (text fields not reached stay as they
// were). A field split off is never empty, so an empty first field means the comma is missing.
bool splitOff(const std::string& text, std::string& first, std::string& rest) {
    // Split into locals first, so that a missing comma leaves both of the caller's strings
    // untouched.
    std::string field;
    std::string after;
    splitComma(text, field, after);
    if (field.empty()) {
        return false;
    }
    first = field;
    rest = after;
    return true;
}

// Mass "setType": kind, integer.
void modelParseStrInt(const std::string& text, std::string& name, int& number) {
    std::string rest;
    // "Balloon,3" gives the kind "Balloon" and the number 3. A bare "Balloon" leaves the name as
    // it was, which in readMassType() is empty, so the line is refused as an unknown type. Kinds
    // that make no use of the number need the comma as well.
    number = splitOff(text, name, rest) ? toInt(rest) : 0;
}

// "setThrustDirection": real, then the rest of the value as text.
void modelParseDblStr(const std::string& text, double& number, std::string& name) {
    std::string field;
    if (splitOff(text, field, name)) {
        number = toReal(field);
    } else {
        number = 0.0;
    }
}

// Thruster "setType": text, real, and the first character of the third field.
void modelParseStrDblChar(const std::string& text, std::string& name, double& number,
                          char& letter) {
    std::string rest;
    std::string field;
    std::string third;
    // Both commas are needed. "1WayLinMap,5000" sets the name, since the first split worked, but
    // the number becomes 0 and the letter keeps the caller's value.
    if (splitOff(text, name, rest) && splitOff(rest, field, third)) {
        number = toReal(field);
        letter = third.empty() ? '\0' : third[0];
    } else {
        number = 0.0;
    }
}

} // namespace

// Makes the whole mass array at once and then fills it block by block. The nominal sum starts at 0
// here and grows with each setMass or setRandomMass line; the constraint reader later divides by
// it.
bool CraftModelReader::readMasses(int count) {
    if (count < 0) {
        return error("nMasses cannot be negative: " + std::to_string(count));
    }
    // Every block takes two lines at least: a count beyond what is left cannot be met, and is
    // refused before anything is made for it.
    if (static_cast<std::size_t>(count) > linesLeft()) {
        return fail("more masses than the file has lines");
    }
    craft_.makeMasses(count);
    nominalMassSum_ = 0.0;
    for (int i = 0; i < count; ++i) {
        if (!readMass(i)) {
            return false;
        }
    }
    return true;
}

// Feeds lines to readMassSetter() until one is not a setter; that one must be the EndMass with
// this block's index. Setters may come in any order or be left out, in which case the mass keeps
// what makeMasses() gave it.
bool CraftModelReader::readMass(int i) {
    if (!expectIndex("NewMass", i)) {
        return false;
    }
    TTMass& m = craft_.masses[static_cast<std::size_t>(i)];
    for (;;) {
        std::string key;
        std::string value;
        if (!readModelLine(key, value)) {
            return false;
        }
        bool known = false;
        // False means that a known line was bad and its reason is already recorded. A key that is
        // no setter gives true with known set to false, and is left for the EndMass check below.
        if (!readMassSetter(m, key, value, known)) {
            return false;
        }
        if (known) {
            continue;
        }
        if (key != "EndMass" || toInt(value) != i) {
            return fail("expected EndMass:" + std::to_string(i));
        }
        return true;
    }
}

bool CraftModelReader::readMassSetter(TTMass& m, const std::string& key, const std::string& value,
                                      bool& known) {
    // Assumed true, and taken back only in the last branch. A new setter needs just its own
    // branch, placed before that one.
    known = true;
    if (key == "setMass") {
        std::array<double, 1> mass{};
        // drawn_ goes along so that the mass can be one of the values drawn from the header's R
        // lines.
        parseNumList(value, mass, drawn_);
        // The value as read counts as nominal too, so a setMass line adds the same amount to the
        // nominal and to the actual mass.
        nominalMassSum_ += mass[0];
        m.setMass(mass[0]);
    } else if (key == "setRandomMass") {
        double lower = 0.0;
        double upper = 0.0;
        double nominal = 0.0;
        parse3Dbl(value, lower, upper, nominal);
        // The sum takes the nominal value, not the drawn one. With "90,110,100" it grows by 100
        // whatever mass between 90 and 110 comes out, and that difference is what the maxForce
        // lines scale by. Without a random source the mass is 90, the lower bound.
        nominalMassSum_ += nominal;
        const auto low = static_cast<float>(lower);
        m.setMass(craft_.random != nullptr
                      ? craft_.random->floatRange(low, static_cast<float>(upper))
                      : low);
    } else if (key == "setPosition") {
        std::array<double, 2> position{};
        parseNumList(value, position, drawn_);
        // These are the coordinates of the drawing in the file. The body placement, which follows
        // after the last mass block, turns and moves them.
        m.x = position[0];
        m.y = position[1];
    } else if (key == "setRadius") {
        m.setRadius(toReal(value));
    } else if (key == "setVelocityVector" || key == "setAccelerationVector") {
        std::string mode;
        double scale = 0.0;
        int red = 0;
        int green = 0;
        int blue = 0;
        parseStrDbl3Int(value, mode, scale, red, green, blue);
        if (key == "setVelocityVector") {
            m.displayVelocityVector(craft_.vectorFlag, red, green, blue, static_cast<float>(scale),
                                    isComponents(mode));
        } else {
            m.displayAccelerationVector(craft_.vectorFlag, red, green, blue,
                                        static_cast<float>(scale), isComponents(mode));
        }
    } else if (key == "setImage") {
        int slot = 0;
        std::string imageId;
        double pixels = 0.0;
        double metres = 0.0;
        parseIntStrDblDbl(value, slot, imageId, pixels, metres);
        m.setImage(slot, craft_.findImage(imageId), pixels, metres);
    } else if (key == "setPokey") {
        // Only a yes does something. Another value is accepted as a known line and changes
        // nothing, so it cannot undo an earlier yes; the same goes for rotateWithToy below.
        if (isYes(value)) {
            m.setPokey(craft_.findImage(TTMass::eyeOpenId), craft_.findImage(TTMass::eyeClosedId),
                       craft_.findImage(TTMass::pupilId));
        }
    } else if (key == "rotateWithToy") {
        if (isYes(value)) {
            m.rotateWithToy = true;
        }
    } else if (key == "setType") {
        // A type can take further lines from the file, so its result is returned as it is; known
        // is already true.
        return readMassType(m, value);
    } else {
        known = false;
    }
    return true;
}

// The number after the kind depends on it: the count of thruster blocks for "Thruster", the
// buoyancy channel for "Balloon", and no use for the others. Thrusters, pads and balloons go on to
// read lines of their own, which must follow directly, before other setters of the mass.
bool CraftModelReader::readMassType(TTMass& m, const std::string& value) {
    std::string kind;
    int number = 0;
    modelParseStrInt(value, kind, number);
    if (kind == "Thruster") {
        m.setTypeThruster(number);
        // The blocks follow also when the mass refused the count; it refuses their lines then.
        for (int j = 0; j < number; ++j) {
            if (!readThruster(m, j)) {
                return false;
            }
        }
        return true;
    }
    if (kind == "SpringPad" || kind == "SpringPadRoller") {
        // The next line is taken whatever it is; only "springDamperPars" makes the pad.
        std::string key;
        std::string pars;
        if (!readModelLine(key, pars)) {
            return false;
        }
        if (key == "springDamperPars") {
            double stiffness = 0.0;
            double damping = 0.0;
            // Stiffness comes first, then damping; the roller kind reads the same line and differs
            // only in the setter.
            parse2Dbl(pars, stiffness, damping);
            if (kind == "SpringPad") {
                m.setTypeSpringPad(stiffness, damping);
            } else {
                m.setTypeSpringPadRoller(stiffness, damping);
            }
        }
        return true;
    }
    if (kind == "Balloon") {
        return readBalloon(m, number);
    }
    if (kind == "Indestructible") {
        m.type = physics::massType::indestructible;
        return true;
    }
    return fail("unknown mass type \"" + kind + "\"");
}

// Takes exactly three lines in this order: maxBuoyancy, balloonMaxRadius, balloonImage. Unlike the
// lines of a thruster block they cannot be swapped or left out.
bool CraftModelReader::readBalloon(TTMass& m, int channel) {
    std::string key;
    std::string value;
    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "maxBuoyancy") {
        return error("Expecting maxBuoyancy");
    }
    // Kept in a local until the next line has been checked too, so the mass becomes a balloon only
    // when both keys were right.
    const double maxBuoyancy = toReal(value);
    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "balloonMaxRadius") {
        return error("Expecting balloonMaxRadius");
    }
    m.setTypeBalloon();
    m.setBuoyChannel(channel);
    // The sign is dropped: -5000 in the file counts as 5000.
    m.setMaxBuoyancy(std::fabs(maxBuoyancy));
    m.setBalloonMaxRadius(toReal(value));
    // The balloon starts at buoyancy level 0, whatever its maximum is.
    m.setBuoyancyLevel(0.0);

    if (!readModelLine(key, value)) {
        return false;
    }
    if (key != "balloonImage") {
        return error("Expecting balloonImage");
    }
    std::string imageId;
    double pixels = 0.0;
    double unused = 0.0;
    // The line has the usual image layout with two numbers, but the second is not used: the size
    // in metres is the same constant for each balloon.
    parseStrDblDbl(value, imageId, pixels, unused);
    m.setImage(TinkerToy::balloonImageSlot, craft_.findImage(imageId), pixels,
               TinkerToy::balloonImageMetres);
    return true;
}

// Works like readMass(): lines in any order, until an EndThruster with index j. Each setting is
// passed to the mass along with j, as the thruster's data is kept by the mass.
bool CraftModelReader::readThruster(TTMass& m, int j) {
    if (!expectIndex("NewThruster", j)) {
        return false;
    }
    for (;;) {
        std::string key;
        std::string value;
        if (!readModelLine(key, value)) {
            return false;
        }
        if (key == "setThrustDirection") {
            double angle = 0.0;
            std::string frame;
            modelParseDblStr(value, angle, frame);
            // Snapped before it is stored, so the mass gets the adjusted angle and not the one
            // written in the file.
            angle = TinkerToy::snapThrustAngle(angle);
            // A frame that is neither word, or a line without its comma, sets no direction, and
            // the reading goes on.
            if (frame == "Relative") {
                m.setThrustDirection(j, angle, false);
            } else if (frame == "Absolute") {
                m.setThrustDirection(j, angle, true);
            }
        } else if (key == "setType") {
            std::string map;
            double maxThrust = 0.0;
            char signLetter = '\0';
            modelParseStrDblChar(value, map, maxThrust, signLetter);
            // Only a capital 'N' turns the sign round. "2WayLinMap,4000,N" gives -1; another
            // letter, or none, gives +1.
            const double sign = signLetter == 'N' ? -1.0 : 1.0;
            // Both maps take the same arguments. An unknown map name ends the reading, unlike an
            // unknown frame above.
            if (map == "1WayLinMap") {
                m.setThrust1WayLinMap(j, sign, maxThrust, TinkerToy::thrustFullScaleShare);
            } else if (map == "2WayLinMap") {
                m.setThrust2WayLinMap(j, sign, maxThrust, TinkerToy::thrustFullScaleShare);
            } else {
                return fail("unknown thruster map \"" + map + "\"");
            }
        } else if (key == "setImage") {
            std::string nozzleId;
            std::string flameId;
            double nozzlePixels = 0.0;
            double nozzleMetres = 0.0;
            double flameWidthPixels = 0.0;
            double flameLengthPixels = 0.0;
            double flameLengthMetres = 0.0;
            // The file lists each picture with its own sizes: nozzle, pixels, metres, then flame,
            // width, length, metres. The setter below wants both pictures first, so the two orders
            // must not be mixed up.
            parseStrDblDblStrDbl3(value, nozzleId, nozzlePixels, nozzleMetres, flameId,
                                  flameWidthPixels, flameLengthPixels, flameLengthMetres);
            m.setThrusterParams(j, craft_.findImage(nozzleId), craft_.findImage(flameId),
                                nozzlePixels, nozzleMetres, flameWidthPixels, flameLengthPixels,
                                flameLengthMetres);
        } else if (key == "setArrow") {
            std::string headId;
            std::string shaftId;
            double headPixels = 0.0;
            double headMetres = 0.0;
            double shaftPixels = 0.0;
            // The head has a size in pixels and in metres, the shaft in pixels only. As with the
            // nozzle, the setter takes the two pictures ahead of the numbers.
            parseStrDblDblStrDbl(value, headId, headPixels, headMetres, shaftId, shaftPixels);
            m.setThrusterArrow(j, craft_.findImage(headId), craft_.findImage(shaftId), headPixels,
                               headMetres, shaftPixels, craft_.thrustArrowFlag);
        } else if (key == "setChannel") {
            m.setThrustChannel(j, toInt(value));
        } else if (key == "EndThruster" && toInt(value) == j) {
            // An EndThruster with another index does not match here and falls through to the
            // failure below, which names the index that was due.
            return true;
        } else {
            return fail("expected EndThruster:" + std::to_string(j));
        }
    }
}
