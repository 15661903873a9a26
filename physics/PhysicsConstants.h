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

} // namespace physics
