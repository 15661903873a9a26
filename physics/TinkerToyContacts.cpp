// The craft against the world after each step: trigger patches, terrain contacts with their
// landing counts and mass losses, crashes into carried pads, the destruction of the whole craft,
// and the intact test that ends the step.
//
// Mass 0 is the craft's vital mass: any chain contact of it, on any terrain, destroys the craft,
// and so does any mass on instant-kill terrain or a crash of mass 0 into a carried pad. Other
// masses are lost to lethal terrain (or to any terrain while lethalContact is set), to landing
// terrain unless they are spring pads, to liquid and fire, and to a crash into a carried pad;
// indestructible masses are lost only with the whole craft.

#include "physics/BoundaryDef.h"
#include "physics/CraftSounds.h"
#include "physics/TinkerToy.h"

#include <iostream>

namespace {

bool has(int bits, int flag) {
    return (bits & flag) == flag;
}

} // namespace

void TinkerToy::processContacts() {
    // Trigger patches: the craft occupies a patch while every mass lies inside it (with its
    // whole circle under the radius rule), judged at the positions the step ended with.
    if (boundary != nullptr) {
        for (BdyPatch& patch : boundary->patches) {
            const int rule = patch.normalSize ? patch.checkEnter : patch.checkStay;
            bool occupied = true;
            for (int i = 0; i < nMasses && occupied; ++i) {
                const TTMass& m = masses[static_cast<std::size_t>(i)];
                const double depth = patch.getDepth(m.x, m.y);
                if (depth < 0.0 || (rule == BdyPatch::checkRadius && depth < m.radius)) {
                    occupied = false;
                }
            }
            patch.update(occupied, time);
        }
    }

    nLandContactsPrev = nLandContacts;
    nLandContacts = 0;
    bool destroyAll = false;

    if (boundary != nullptr) {
        for (BdyChainClosed& chain : boundary->chains) {
            if (destroyAll) {
                break;
            }
            if (!chain.active) {
                continue;
            }
            for (int i = 0; i < nMasses && !destroyAll; ++i) {
                const TTMass& m = masses[static_cast<std::size_t>(i)];
                if (!m.active) {
                    continue;
                }
                int flags = 0;
                const bool clear = chain.checkCircle(m.x, m.y, m.radius, flags);
                bool remove = false;
                if (!clear) {
                    if (i == 0 || has(flags, physics::terrain::instaKill)) {
                        destroyAll = true;
                    } else {
                        if (lethalContact || has(flags, physics::terrain::lethal)) {
                            remove = true;
                        }
                        if (has(flags, physics::terrain::landing)) {
                            if (has(m.type, physics::massType::padBit)) {
                                ++nLandContacts;
                            } else {
                                remove = true;
                            }
                        }
                        if (has(flags, physics::terrain::liquid) &&
                            !has(m.type, physics::massType::liquidProofBit)) {
                            remove = true;
                        }
                        if (has(flags, physics::terrain::fire) &&
                            !has(m.type, physics::massType::fireProofBit)) {
                            remove = true;
                        }
                    }
                }
                // Counted for every active mass examined while no landing contact has been
                // found since a pass that had some.
                if (nLandContactsPrev > 0 && nLandContacts == 0) {
                    ++nLiftOffs;
                }
                if (remove && !has(m.type, physics::massType::indestructibleBit)) {
                    loseMass(i);
                }
            }
        }
    }

    for (int p = 0; p < nPortaPads; ++p) {
        PortaPad& pad = portaPads[static_cast<std::size_t>(p)];
        if (!padCarried(pad)) {
            continue;
        }
        pad.updateFrame(0);
        for (int i = 0; i < nMasses; ++i) {
            bool resting = false;
            if (pad.checkContact(masses[static_cast<std::size_t>(i)], resting)) {
                loseMass(i);
                if (i == 0) {
                    destroyAll = true;
                }
            } else if (resting) {
                ++nLandContacts;
            }
        }
    }

    if (destroyAll) {
        intact = false;
        // Every mass goes, lost before or not, indestructible or not: each one counts once more
        // in nMassesLost and plays its own death sound, also one this pass has already taken.
        for (int i = 0; i < nMasses; ++i) {
            loseMass(i);
        }
    }
}

void TinkerToy::loseMass(int i) {
    TTMass& m = masses[static_cast<std::size_t>(i)];
    m.active = false;
    m.inCG = false;
    ++nMassesLost;
    if (sound != nullptr) {
        sound->playRandomDeath(1.0f);
    }
    intact = false;
}

void TinkerToy::pruneMass(int i, bool withSound) {
    if (!validMass(i)) {
        std::cout << "TinkerToy::pruneMass: idx out of range." << std::endl;
        return;
    }
    TTMass& m = masses[static_cast<std::size_t>(i)];
    m.active = false;
    m.inCG = false;
    ++nMassesLost;
    if (withSound && sound != nullptr) {
        sound->playRandomDeath(1.0f);
    }
}

void TinkerToy::destroyCraft() {
    intact = false;
    for (int i = 0; i < nMasses; ++i) {
        pruneMass(i, true);
    }
}

void TinkerToy::enableThrustSound() {
    maxThrustSum = 0.0;
    for (int i = 0; i < nMasses; ++i) {
        maxThrustSum += masses[static_cast<std::size_t>(i)].getMaxThrustSum();
    }
    thrustSum = 0.0;
    thrustSound = true;
    thrustSoundOn = false;
}

bool TinkerToy::anyMassActive() const {
    for (int i = 0; i < nMasses; ++i) {
        if (masses[static_cast<std::size_t>(i)].active) {
            return true;
        }
        std::cout << "Mass " << i << " inactive." << std::endl;
    }
    return false;
}
