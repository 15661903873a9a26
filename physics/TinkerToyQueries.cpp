// The craft's queries of single masses, the changes the worlds make between steps, and the
// set-up of its vector displays.
#include "framework/Environment.h"
#include "framework/TriStrip.h"
#include "physics/TinkerToy.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <iostream>

namespace {

// Vertices of an arrow's strips: a chevron head and a bar of a shaft.
constexpr int arrowHeadVertices = 6;
// drawArrow places head vertices 0 to 5 and shaft vertices 0 to 3, so these two counts and that
// method must change together.
constexpr int arrowShaftVertices = 4;

// The components are packed into one word by shifts; a value of 256 would spill into the
// neighbouring component.
bool colourComponent(int c) {
    return c >= 0 && c <= 255;
}

} // namespace

// A lost or inactive mass still reports its value here; checkMassActive tells the two apart.
double TinkerToy::getMassVal(int i) const {
    if (!validMass(i)) {
        std::cout << "TinkerToy::getMassVal: index out of range: " << i << std::endl;
        return 0.0;
    }
    return masses[static_cast<std::size_t>(i)].mass;
}

// A result of 0 can mean no force, an inactive mass or a bad index; only the last prints a line.
double TinkerToy::getMassFNormal(int i) const {
    if (!validMass(i)) {
        std::cout << "TinkerToy::getMassFNormal: index out of range: " << i << std::endl;
        return 0.0;
    }
    const TTMass& m = masses[static_cast<std::size_t>(i)];
    return m.active ? m.normalForce : 0.0;
}

// Returns the values of getMassDat as one object, so a bad index or state gives a motion of all
// zeros.
MassMotion TinkerToy::getMassMotion(int s, int i) const {
    MassMotion m;
    getMassDat(s, i, m.x, m.y, m.vx, m.vy, m.ax, m.ay);
    return m;
}

void TinkerToy::getMassDat(int s, int i, double& x, double& y, double& vx, double& vy, double& ax,
                           double& ay) const {
    // Clearing first gives the caller defined values on each path, including the two refusals
    // below.
    x = y = vx = vy = ax = ay = 0.0;
    if (!validMass(i)) {
        std::cout << "TinkerToy::getMassDat: index out of range: " << i << std::endl;
        return;
    }
    if (s != 0 && s != 1) {
        std::cout << "TinkerToy::getMassDat: state index out of range: " << s << std::endl;
        return;
    }
    const TTMass& m = masses[static_cast<std::size_t>(i)];
    const MassState state = m.stateAt(s);
    x = state.x;
    y = state.y;
    vx = state.vx;
    vy = state.vy;
    // The acceleration comes from k[0] for both states; s selects only position and velocity.
    ax = m.k[0].ax;
    ay = m.k[0].ay;
}

// False stands for an inactive mass as well as for an index out of range.
bool TinkerToy::checkMassActive(int i) const {
    if (!validMass(i)) {
        std::cout << "TinkerToy::checkMassActive: index out of range: " << i << std::endl;
        return false;
    }
    return masses[static_cast<std::size_t>(i)].active;
}

void TinkerToy::setGravity(double g) {
    // The craft and each mass hold their own value, so both have to be written for them to agree.
    gravity = g;
    for (int i = 0; i < nMasses; ++i) {
        masses[static_cast<std::size_t>(i)].gravity = g;
    }
}

// Changes the mass alone; body totals are not recomputed here, and the initial body masses from
// finishDefinition stay as they were.
void TinkerToy::resetMassVal(int i, double m) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::resetMassVal: index (" << i << ") out of range." << std::endl;
        return;
    }
    // Written as a negated comparison so that NaN is refused too; a value equal to the minimum is
    // accepted.
    if (!(m >= physics::minMass)) {
        std::cout << "TinkerToy::resetMassVal: mass must be bigger than 0.0001." << std::endl;
        return;
    }
    masses[static_cast<std::size_t>(i)].mass = m;
}

// Moves one mass and nothing attached to it. Its velocity is kept.
void TinkerToy::shiftMassTo(int i, double x, double y) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::shiftMassTo: index (" << i << ") out of range." << std::endl;
        return;
    }
    TTMass& m = masses[static_cast<std::size_t>(i)];
    m.x = x;
    m.y = y;
}

// Shifts masses first to last together so that mass mIdx lands on (x, y). It works like
// shiftBodyPointTo, but on a free index range that need not match a body.
void TinkerToy::shiftMassRangeTo(int mIdx, int first, int last, double x, double y) {
    if (!validMass(mIdx)) {
        std::cout << "TinkerToy::shiftMassRangeTo: index mIdx (" << mIdx << ") out of range."
                  << std::endl;
        return;
    }
    // The range must hold at least two masses: 3 to 4 passes, 3 to 3 does not. For one mass there
    // is shiftMassTo.
    if (!(first >= 0 && first < last && last < nMasses)) {
        std::cout << "TinkerToy::shiftMassRangeTo: beginning and ending indices out of range."
                  << std::endl;
        return;
    }
    if (mIdx < first || mIdx > last) {
        std::cout << "TinkerToy::shiftMassRangeTo: selected mass index not in specified range."
                  << std::endl;
        return;
    }
    const TTMass& selected = masses[static_cast<std::size_t>(mIdx)];
    // Taken before the loop, because the selected mass is moved along with the others.
    const double dx = x - selected.x;
    const double dy = y - selected.y;
    for (int i = first; i <= last; ++i) {
        TTMass& m = masses[static_cast<std::size_t>(i)];
        m.x += dx;
        m.y += dy;
    }
    // The selected mass lands exactly on the point, whatever the rounding of the shift.
    TTMass& landed = masses[static_cast<std::size_t>(mIdx)];
    landed.x = x;
    landed.y = y;
}

// Brings a mass back into the simulation and the centre of mass. The count of lost masses and the
// intact flag keep their values.
void TinkerToy::activateMass(int mIdx) {
    if (!validMass(mIdx)) {
        std::cout << "TinkerToy::activateMass: index mIdx (" << mIdx << ") out of range."
                  << std::endl;
        return;
    }
    TTMass& m = masses[static_cast<std::size_t>(mIdx)];
    m.active = true;
    m.inCG = true;
}

// Clears the same two flags as pruneMass, but counts no loss and plays no sound.
void TinkerToy::deactivateMass(int mIdx) {
    if (!validMass(mIdx)) {
        std::cout << "TinkerToy::deactivateMass: index mIdx (" << mIdx << ") out of range."
                  << std::endl;
        return;
    }
    TTMass& m = masses[static_cast<std::size_t>(mIdx)];
    m.active = false;
    m.inCG = false;
}

// The mass stays active, so processContacts still tests it against the terrain; activateMass puts
// it back into the centre of mass.
void TinkerToy::removeMassFromCGCalc(int mIdx) {
    if (!validMass(mIdx)) {
        std::cout << "TinkerToy::removeMassFromCGCalc: index mIdx (" << mIdx << ") out of range."
                  << std::endl;
        return;
    }
    masses[static_cast<std::size_t>(mIdx)].inCG = false;
}

void TinkerToy::setBalloonMaxBuoyancy(int i, double b) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::setBalloonMaxBuoyancy: Error. Index out of range." << std::endl;
        return;
    }
    TTMass& m = masses[static_cast<std::size_t>(i)];
    // The whole type is compared, not one bit, and a mass of another kind is passed over without a
    // message.
    if (m.type == physics::massType::balloon) {
        m.setMaxBuoyancy(b < 0.0 ? 0.0 : b);
    }
}

// Note the changed order: the channel comes second here but last in the call to the mass.
void TinkerToy::setBalloonWobbleDat(int i, int channel, double amplitude, double phase) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::setBalloonWobbleDat: Error. Index out of range." << std::endl;
        return;
    }
    TTMass& m = masses[static_cast<std::size_t>(i)];
    if (m.type == physics::massType::balloon) {
        m.setBalloonWobbleDat(amplitude, phase, channel);
    }
}

// The view supplies the scale from pixels to metres, so it must be set first. On refusal the
// earlier image, scale and shown flag remain.
void TinkerToy::setCGImage(Tarn::Image* image, double pixels, double metres) {
    if (view == nullptr) {
        std::cout << "TinkerToy::setCGImage: View manager must be set first" << std::endl;
        return;
    }
    cgImage = image;
    cgImageScale = view->getNomObjScale(metres, pixels);
    cgShown = true;
}

namespace {

// One display of the marker: its arrows (one, or two for the x and y components), scale and
// flags. False, with nothing set up, for a colour component outside 0..255 or a scale that is
// not above 0 at float precision.
struct CGDisplay {
    // These refer to the craft's own members, which lets one function set up either display. The
    // order of the fields must match the brace lists in displayCGVel and displayCGAcc: head and
    // shaft have the same type, so swapping them would still compile.
    float& scale;
    std::uint32_t& colour;
    bool& components;
    bool& shown;
    std::array<std::unique_ptr<Tarn::TriStrip>, 2>& head;
    std::array<std::unique_ptr<Tarn::TriStrip>, 2>& shaft;
};

bool setUpCGDisplay(const CGDisplay& display, int red, int green, int blue, bool components,
                    double scale) {
    // The scale is tested after narrowing, as it is stored as a float: 1e-50 is above 0 as a
    // double but becomes 0 here. NaN fails as well. Testing everything first keeps a former
    // display unchanged on refusal.
    if (!(static_cast<float>(scale) > 0.0f) || !colourComponent(red) || !colourComponent(green) ||
        !colourComponent(blue)) {
        return false;
    }
    display.scale = static_cast<float>(scale);
    // Packs the bytes as 0xFF, red, green, blue: 255, 128, 0 gives 0xFFFF8000.
    display.colour = 0xFF000000u | static_cast<std::uint32_t>(red) << 16 |
                     static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue);
    display.components = components;
    for (std::size_t a = 0; a < 2; ++a) {
        // Strip 0 serves the whole vector or its x part, strip 1 only the y part. A change from
        // two arrows to one therefore releases the second pair.
        if (a == 0 || components) {
            display.head[a].reset(Tarn::env().createTriStrip(arrowHeadVertices));
            display.shaft[a].reset(Tarn::env().createTriStrip(arrowShaftVertices));
            display.head[a]->setColor(display.colour);
            display.shaft[a]->setColor(display.colour);
        } else {
            display.head[a].reset();
            display.shaft[a].reset();
        }
    }
    display.shown = true;
    return true;
}

} // namespace

// Sets up the velocity arrows of the marker and, on success, turns them on through the switch. The
// pointer is kept and read at each drawing, so the byte must outlive its use by the craft. With a
// null switch drawCentreOfMass draws no arrows.
void TinkerToy::displayCGVel(unsigned char* vectorSwitch, int red, int green, int blue,
                             bool components, double scale) {
    if (!setUpCGDisplay(
            {cgVelScale, cgVelColour, cgVelComponents, cgVelShown, cgVelHead, cgVelShaft}, red,
            green, blue, components, scale)) {
        std::cout << "TinkerToy::displayCGVel: unable to initialize." << std::endl;
        return;
    }
    cgVectorSwitch = vectorSwitch;
    if (vectorSwitch != nullptr) {
        *vectorSwitch = 1;
    }
}

void TinkerToy::displayCGAcc(unsigned char* vectorSwitch, int red, int green, int blue,
                             bool components, double scale) {
    if (!setUpCGDisplay(
            {cgAccScale, cgAccColour, cgAccComponents, cgAccShown, cgAccHead, cgAccShaft}, red,
            green, blue, components, scale)) {
        std::cout << "TinkerToy::displayCGAcc: unable to initialize." << std::endl;
        return;
    }
    // There is one switch for both displays, so the last successful call decides which byte
    // governs velocity and acceleration arrows alike.
    cgVectorSwitch = vectorSwitch;
    if (vectorSwitch != nullptr) {
        *vectorSwitch = 1;
    }
}

// Creates the velocity arrow of mass i and shows it. The arrays have room only for the first
// vectorDisplayMasses masses, so a higher index is refused even where the mass exists. Calling
// again replaces strips and scale.
void TinkerToy::displayMassVel(int i, double scale) {
    if (!validMass(i) || i >= physics::vectorDisplayMasses || !(static_cast<float>(scale) > 0.0f)) {
        std::cout << "TinkerToy::displayMassVel: unable to initialize." << std::endl;
        return;
    }
    const auto mi = static_cast<std::size_t>(i);
    massVelScale[mi] = static_cast<float>(scale);
    massVelHead[mi].reset(Tarn::env().createTriStrip(arrowHeadVertices));
    massVelShaft[mi].reset(Tarn::env().createTriStrip(arrowShaftVertices));
    massVelHead[mi]->setColor(massVelColour);
    massVelShaft[mi]->setColor(massVelColour);
    massVelShown[mi] = true;
}

// The counterpart of displayMassVel for acceleration, with strips, scale and flag of its own, so
// each arrow can be shown without the other.
void TinkerToy::displayMassAcc(int i, double scale) {
    if (!validMass(i) || i >= physics::vectorDisplayMasses || !(static_cast<float>(scale) > 0.0f)) {
        std::cout << "TinkerToy::displayMassAcc: unable to initialize." << std::endl;
        return;
    }
    const auto mi = static_cast<std::size_t>(i);
    massAccScale[mi] = static_cast<float>(scale);
    massAccHead[mi].reset(Tarn::env().createTriStrip(arrowHeadVertices));
    massAccShaft[mi].reset(Tarn::env().createTriStrip(arrowShaftVertices));
    massAccHead[mi]->setColor(massAccColour);
    massAccShaft[mi]->setColor(massAccColour);
    massAccShown[mi] = true;
}

// Shows or hides an arrow that displayMassVel has made, keeping its strips and scale for the next
// time. The index is checked against the size of the arrays, not the number of masses.
void TinkerToy::switchDisplayVelVector(int i, bool on) {
    if (i < 0 || i >= physics::vectorDisplayMasses) {
        std::cout << "TinkerToy::switchDisplayVelVector: index out of range" << std::endl;
        return;
    }
    const auto mi = static_cast<std::size_t>(i);
    if (massVelHead[mi]) {
        massVelShown[mi] = on;
    }
}

void TinkerToy::switchDisplayAccVector(int i, bool on) {
    if (i < 0 || i >= physics::vectorDisplayMasses) {
        std::cout << "TinkerToy::switchDisplayAccVector: index out of range" << std::endl;
        return;
    }
    const auto mi = static_cast<std::size_t>(i);
    // Without strips there is nothing to draw, so the request is dropped silently until
    // displayMassAcc has run for this mass.
    if (massAccHead[mi]) {
        massAccShown[mi] = on;
    }
}
