#pragma once

// Numbers of the craft physics and world geometry, each with its unit and its reason.
namespace physics {

// Terrain flags: the bit set each boundary segment and corner carries, reported per contact.
// What a bit does to a mass (removal, landing count, pad friction) is the craft's business.
namespace terrain {
inline constexpr int rough = 1;    // rough ground; only ever set together with landing
inline constexpr int landing = 2;  // a mass may set down here
inline constexpr int liquid = 4;   // liquid surface
inline constexpr int fire = 8;     // fire
inline constexpr int lethal = 16;  // removes the mass that touches it
inline constexpr int instant = 32; // with lethal: destroys the whole craft

// The values of the terrain words of the boundary file.
inline constexpr int landSmooth = landing;
inline constexpr int landRough = landing | rough;
inline constexpr int kill = lethal;
inline constexpr int instaKill = lethal | instant;
} // namespace terrain

// Most contacts one chain hands to a spring pad from one query: a circle touching more features
// of one chain than this is deep in a tangle, and the first ones in index order decide.
inline constexpr int maxChainContacts = 16;

// The nearest-feature search of a chain starts from this distance (metres), farther than any
// world is wide.
inline constexpr double farAway = 99999999.9;

// Mass types: the values of a mass's type, tested as bits by the contact pass.
namespace massType {
inline constexpr int plain = 0;
inline constexpr int thruster = 1;
inline constexpr int springPad = 2;       // spring and friction on landing terrain
inline constexpr int springPadRoller = 3; // a spring pad without friction
inline constexpr int balloon = 32;
inline constexpr int indestructible = 64;

// Bits of a type that the contact pass and the carried pads test.
inline constexpr int padBit = 2;             // spring pads and rollers may land
inline constexpr int liquidProofBit = 8;     // no type carries it yet
inline constexpr int fireProofBit = 16;      // no type carries it yet
inline constexpr int indestructibleBit = 64; // never removed by terrain or pads
} // namespace massType

// The craft's limits.
inline constexpr int maxBodies = 16;           // bodies of a craft
inline constexpr int maxThrusters = 4;         // thrusters of one mass
inline constexpr int maxMassGyros = 7;         // gyros one mass follows
inline constexpr int massGyroSlots = 8;        // room kept for them
inline constexpr int massImageSlots = 32;      // image slots of one mass
inline constexpr int maxPortaPads = 64;        // carried pads of a craft
inline constexpr int maxSprings = 4096;        // spring-dampers of a craft
inline constexpr int commandChannels = 128;    // command reals and switch bytes of a pilot block
inline constexpr int vectorDisplayMasses = 16; // masses that can show craft-set arrows
// m: a rod, servo or muscle needs its masses at least this far apart when it is made; closer,
// its row has no direction and the solve fails.
inline constexpr double minJoinDistance = 1e-4;

// Gains of the constraint solver's feedback on drift: each row asks for
// C'' = -errorGain C - rateGain C', which pulls a drifted constraint back with roots -2 +- i per
// second (a rod's row is in m^2, so errorGain is in 1/s^2 and rateGain in 1/s).
inline constexpr double errorGain = 5.0;
inline constexpr double rateGain = 4.0;

// Impact sounds after a change of shape, by the share r of body 0's kinetic energy K0 (J) lost
// in the impulse: nothing below a barely audible loss; with emotive impacts a fast, nearly
// lossless catch sometimes cheers and a loss of most of the energy usually groans.
namespace impact {
inline constexpr double audibleLoss = 0.00005;
inline constexpr double gleeLossBelow = 0.01;
inline constexpr double gleeEnergyAbove = 400.0; // J
inline constexpr float gleeChance = 0.3f;
inline constexpr double groanLoss = 0.8; // above it a groan is likely; below it a rollover
inline constexpr float groanChance = 0.8f;
} // namespace impact

// Spring pads: friction and its soft zone around standstill.
inline constexpr double padFriction = 0.7;   // sliding friction coefficient
inline constexpr double padSlideSpeed = 0.1; // m/s: above it a pad slides
inline constexpr double padViscosity = 2.0;  // N s/m: friction per m/s below the sliding speed

// Balloons.
inline constexpr double balloonMaxBuoyancy = 15.0; // N at level 1 when nothing else is set
inline constexpr double buoyancyLimit = 9999.9;    // N: the largest buoyancy accepted
inline constexpr double wobbleNone = -12.0;        // rad: a wobble input that shows no wobble
inline constexpr double wobbleThreshold = -10.0;   // rad: at or below it there is no wobble

// Actuators: a travel limit no flight reaches (m of accumulated coordinate travel).
inline constexpr double unlimitedTravel = 99999999.9;

// Drawn width of a rod, servo or muscle as a share of the mean radius of its masses.
inline constexpr double rodImageWidthShare = 0.67;

// Springs shorter than this (m) have no direction, so they push nowhere.
inline constexpr double springMinLength = 1e-6;

// Carried pads: the smallest pad and the closest carrying masses (m).
inline constexpr double padMinLength = 0.1;
inline constexpr double padMinThickness = 0.05;
inline constexpr double padMinMassDistance = 0.1;

// Tracked positions follow this command real once set up.
inline constexpr int trackerChannel = 4;

// Catchers: spring stiffness (N/m) until the world gives its own.
inline constexpr double catcherStiffness = 20.0;

// Eyes: a blink lasts blinkLength seconds; the pupils reach their full offset at pupilSpeed m/s.
inline constexpr double blinkLength = 0.15;
inline constexpr double pupilSpeed = 0.5;
// A uniform draw below the first keeps the first eye open in the next blink, above the second
// the second eye: one blink in five is a wink.
inline constexpr float winkFirstBelow = 0.1f;
inline constexpr float winkSecondAbove = 0.9f;

// Drawing. Depth z runs from 0 (back) to 1 (front), and items at equal depth paint in call
// order; the craft's parts sit at fixed depths so that crafts, the world's pictures and the
// panels in front of them layer the same way in every world.
namespace drawing {
inline constexpr float backDepth = 0.53f;      // constraints, and springs behind the masses
inline constexpr float padDepth = 0.54f;       // carried pads
inline constexpr float massDepth = 0.55f;      // masses with their flames and eyes
inline constexpr float frontDepth = 0.56f;     // springs in front, the centre-of-mass marker
inline constexpr float vectorDepth = 0.57f;    // arrows of the centre of mass and of masses 0..15
inline constexpr float massVectorDepth = 0.7f; // arrows a mass gets from the craft model file
inline constexpr float patchImageDepth = 0.4f; // trigger patch pictures, behind every craft

// Eyes: centres 0.65 radius to either side of the mass centre and 0.15 radius above it, turned
// with the body; pupils at 1.4 times the body's scale, up to 0.08 radius off centre towards
// where the mass goes, and centred below a speed of 0.001 m/s.
inline constexpr double eyeAcross = 0.65;
inline constexpr double eyeAbove = 0.15;
inline constexpr float pupilScale = 1.4f;
inline constexpr double pupilTravel = 0.08;
inline constexpr double pupilStillSpeed = 0.001;

// Arrows too short to read are left out: a thrust arrow below 3 % of its full scale, a vector
// arrow shorter than 3 % of the mass's radius (or of its offset from the centre of mass).
inline constexpr double thrustArrowMinShare = 0.03;
inline constexpr double vectorMinShare = 0.03;
// A mass's own vector arrows are lines with a head a quarter of its radius wide each side.
inline constexpr double massArrowHeadShare = 0.25;
// The craft's arrows are bands 0.18 m wide whose chevron arms reach 0.8 of the arrow's offset
// back and out from the tip; those of the centre of mass start 0.5 m from it (the lone
// acceleration arrow 0.25 m).
inline constexpr double arrowHalfWidth = 0.09; // m
inline constexpr double arrowHeadShare = 0.8;
inline constexpr double cgArrowOffset = 0.5;     // m
inline constexpr double cgAccArrowOffset = 0.25; // m
} // namespace drawing

// Mass values below this (kg) are refused where a mass is reset, and a body lighter than this
// has no centre of mass.
inline constexpr double minMass = 0.0001;

} // namespace physics
