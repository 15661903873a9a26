#include "physics/BdyChainClosed.h"

#include <cmath>
#include <cstdio>

BdyChainClosed::BdyChainClosed() = default;

BdyChainClosed::~BdyChainClosed() {
    std::printf("Entering BdyChainClosed Destructor, %d\n", nVertices);
    std::fflush(stdout);
    if (nVertices > 0) {
        std::printf("Dip\n");
        std::fflush(stdout);
        std::printf("    A \n");
        std::fflush(stdout);
        for (int i = 0; i < nVertices; ++i) {
            std::printf("      %d  %s\n", i, segInRange[i] ? "True" : "False");
            std::fflush(stdout);
        }
        std::printf("    B\n");
        std::fflush(stdout);
    }
    std::printf("Leaving BdyChainClosed Destructor\n");
    std::fflush(stdout);
    nVertices = 0;
}

int BdyChainClosed::terrainFlags(const std::string& word) {
    using namespace physics::terrain;
    if (word == "LandRough") {
        return landRough;
    }
    if (word == "LandSmooth") {
        return landSmooth;
    }
    if (word == "Liquid") {
        return liquid;
    }
    if (word == "Fire") {
        return fire;
    }
    if (word == "Kill") {
        return kill;
    }
    if (word == "InstaKill") {
        return instaKill;
    }
    return 0;
}

bool BdyChainClosed::takeVertices(const char* method, int n, const double* xs, const double* ys,
                                  const int* vertexFlags, const int* segmentFlags,
                                  const bool* lines) {
    if (n < 0) {
        std::printf("BdyChainClosed::%s: Need positive number of vertices.\n", method);
        std::fflush(stdout);
        return false;
    }
    if (nVertices > 0) {
        std::printf("BdyChainClosed::%s: Number of vertices already set.\n", method);
        std::fflush(stdout);
        return false;
    }
    // Fewer than three vertices or a zero-length segment give no tangent, normal or corner
    // region to measure against: such a chain is refused rather than queried.
    if (n < 3) {
        std::printf("BdyChainClosed::%s: Need at least three vertices (%d).\n", method, n);
        std::fflush(stdout);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const int j = i + 1 == n ? 0 : i + 1;
        if (xs[i] == xs[j] && ys[i] == ys[j]) {
            std::printf("BdyChainClosed::%s: Segment %d has zero length.\n", method, i);
            std::fflush(stdout);
            return false;
        }
    }
    nVertices = n;
    x.assign(xs, xs + n);
    y.assign(ys, ys + n);
    vertexTerrain.assign(vertexFlags, vertexFlags + n);
    segmentTerrain.assign(segmentFlags, segmentFlags + n);
    lineFlag.assign(lines, lines + n);
    segLength.assign(n, 0.0);
    tangentX.assign(n, 0.0);
    tangentY.assign(n, 0.0);
    normalX.assign(n, 0.0);
    normalY.assign(n, 0.0);
    cornerSign.assign(n, 0.0);
    segInRange.assign(n, false);
    segContact.assign(n, false);
    segDist.assign(n, 0.0);
    cornerInRange.assign(n, false);
    cornerContact.assign(n, false);
    cornerDist.assign(n, 0.0);
    segSide.assign(n, Side::within);
    nContacts = 0;
    return true;
}

// Segment lengths, then the corner signs: the corner at the end of segment i is -1 when the
// vertex after it lies on the open side of segment i (the chain turns toward open space) and +1
// otherwise.
void BdyChainClosed::computeLengthsAndCornerSigns(const std::vector<double>& xs,
                                                  const std::vector<double>& ys) {
    for (int i = 0; i < nVertices; ++i) {
        const int j = next(i);
        segLength[i] = std::hypot(xs[j] - xs[i], ys[j] - ys[i]);
    }
    for (int i = 0; i < nVertices; ++i) {
        const int j = next(i);
        const int k = next(j);
        const double nx = (ys[j] - ys[i]) / segLength[i];
        const double ny = -(xs[j] - xs[i]) / segLength[i];
        const double turn = (xs[k] - xs[i]) * nx + (ys[k] - ys[i]) * ny;
        cornerSign[i] = turn >= 0.0 ? -1.0 : 1.0;
    }
}

void BdyChainClosed::computeDirections() {
    for (int i = 0; i < nVertices; ++i) {
        const int j = next(i);
        tangentX[i] = (x[j] - x[i]) / segLength[i];
        tangentY[i] = (y[j] - y[i]) / segLength[i];
        normalX[i] = tangentY[i];
        normalY[i] = -tangentX[i];
    }
}

bool BdyChainClosed::setVertices(int n, const double* xs, const double* ys, const int* vertexFlags,
                                 const int* segmentFlags, const bool* lines) {
    if (!takeVertices("setVertices", n, xs, ys, vertexFlags, segmentFlags, lines)) {
        return false;
    }
    computeLengthsAndCornerSigns(x, y);
    computeDirections();
    dynamic = false;
    active = true;
    return true;
}

bool BdyChainClosed::setDynamicVertices(int n, const double* xs, const double* ys,
                                        const int* vertexFlags, const int* segmentFlags,
                                        const bool* lines) {
    if (!takeVertices("setDynamicVertices", n, xs, ys, vertexFlags, segmentFlags, lines)) {
        return false;
    }
    localX = x;
    localY = y;
    computeLengthsAndCornerSigns(localX, localY);
    dynamic = true;
    active = true;
    setDynamicRef(0.0, 0.0, 0.0);
    return true;
}

void BdyChainClosed::setDynamicRef(double x0, double y0, double angle) {
    if (!dynamic) {
        return;
    }
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int i = 0; i < nVertices; ++i) {
        x[i] = x0 + c * localX[i] - s * localY[i];
        y[i] = y0 + s * localX[i] + c * localY[i];
    }
    computeDirections();
}

bool BdyChainClosed::checkCircle(double px, double py, double r, int& flags) {
    flags = 0;
    for (int i = 0; i < nVertices; ++i) {
        const double dx = px - x[i];
        const double dy = py - y[i];
        const double along = tangentX[i] * dx + tangentY[i] * dy;
        if (along < 0.0) {
            segSide[i] = Side::before;
        } else if (along > segLength[i]) {
            segSide[i] = Side::after;
        } else {
            segSide[i] = Side::within;
        }
        segInRange[i] = segSide[i] == Side::within;
        if (segInRange[i]) {
            segDist[i] = normalX[i] * dx + normalY[i] * dy;
            // A centre behind the line counts as touching.
            segContact[i] = segDist[i] < r;
        } else {
            segContact[i] = false;
        }
    }

    // Corner j's region: past the end of the segment that arrives at it and before the start
    // of the segment that leaves it. Its distance takes the sign of the corner.
    for (int j = 0; j < nVertices; ++j) {
        const int arriving = previous(j);
        cornerInRange[j] = segSide[j] == Side::before && segSide[arriving] == Side::after;
        if (cornerInRange[j]) {
            cornerDist[j] = std::hypot(px - x[j], py - y[j]) * cornerSign[arriving];
            cornerContact[j] = cornerDist[j] < r;
        } else {
            cornerContact[j] = false;
        }
    }

    // The nearest feature; ties keep the earlier one, a segment before the corner of its index.
    nearestDist = physics::farAway;
    nearestIndex = -1;
    nearestIsSegment = true;
    double nearestSigned = physics::farAway;
    for (int j = 0; j < nVertices; ++j) {
        if (segInRange[j] && std::fabs(segDist[j]) < nearestDist) {
            nearestDist = std::fabs(segDist[j]);
            nearestSigned = segDist[j];
            nearestIndex = j;
            nearestIsSegment = true;
        }
        if (cornerInRange[j] && std::fabs(cornerDist[j]) < nearestDist) {
            nearestDist = std::fabs(cornerDist[j]);
            nearestSigned = cornerDist[j];
            nearestIndex = j;
            nearestIsSegment = false;
        }
    }

    // The circle is closed: one whose nearest feature lies exactly at its radius touches, with
    // no terrain of its own (only features nearer than the radius are in contact). With no
    // feature in range at all it is clear.
    const double d = nearestSigned;
    if (nearestIndex < 0 || d > r) {
        return true;
    }
    auto rejected = [d](double dist) { return (d > 0.0 && dist < 0.0) || (d < 0.0 && dist < d); };
    for (int j = 0; j < nVertices; ++j) {
        if (segInRange[j] && segContact[j]) {
            if (rejected(segDist[j])) {
                segContact[j] = false;
            } else {
                flags |= segmentTerrain[j];
            }
        }
        if (cornerInRange[j] && cornerContact[j]) {
            if (rejected(cornerDist[j])) {
                cornerContact[j] = false;
            } else {
                flags |= vertexTerrain[j];
            }
        }
    }
    return false;
}

int BdyChainClosed::findContacts(double px, double py, double r) {
    int flags = 0;
    nContacts = 0;
    if (checkCircle(px, py, r, flags)) {
        return 0;
    }
    for (int j = 0; j < nVertices; ++j) {
        if (segInRange[j] && segContact[j]) {
            contactIndex[nContacts] = j;
            contactIsSegment[nContacts] = true;
            contactDepth[nContacts] = r - segDist[j];
            if (++nContacts == physics::maxChainContacts) {
                return nContacts;
            }
        }
        if (cornerInRange[j] && cornerContact[j]) {
            contactIndex[nContacts] = j;
            contactIsSegment[nContacts] = false;
            contactDepth[nContacts] = r - cornerDist[j];
            contactDx[nContacts] = px - x[j];
            contactDy[nContacts] = py - y[j];
            if (++nContacts == physics::maxChainContacts) {
                return nContacts;
            }
        }
    }
    return nContacts;
}

void BdyChainClosed::retreiveCollisionDat(int k, int& flags, double& depth, double& normalOutX,
                                          double& normalOutY, double& tangentOutX,
                                          double& tangentOutY) const {
    if (k < 0 || k >= nContacts) {
        std::printf("BdyChainClosed::retreiveCollisionDat: index out of range.\n");
        std::fflush(stdout);
        flags = 0;
        depth = 0.0;
        normalOutX = 1.0;
        normalOutY = 0.0;
        tangentOutX = 1.0;
        tangentOutY = 0.0;
        return;
    }
    const int j = contactIndex[k];
    depth = contactDepth[k];
    if (contactIsSegment[k]) {
        flags = segmentTerrain[j];
        normalOutX = normalX[j];
        normalOutY = normalY[j];
        tangentOutX = tangentX[j];
        tangentOutY = tangentY[j];
        return;
    }
    flags = vertexTerrain[j];
    const int arriving = previous(j);
    const double length = std::hypot(contactDx[k], contactDy[k]);
    if (length > 0.0) {
        // From the vertex toward the centre, turned round for a corner of a wall around open
        // space (there the centre lies in the solid), so the normal always leads to open space.
        normalOutX = cornerSign[arriving] * contactDx[k] / length;
        normalOutY = cornerSign[arriving] * contactDy[k] / length;
    } else {
        // The centre sits on the vertex: the bisector of the two segments' normals, which
        // points into open space at either kind of corner.
        double nx = normalX[arriving] + normalX[j];
        double ny = normalY[arriving] + normalY[j];
        const double bisector = std::hypot(nx, ny);
        if (bisector > 0.0) {
            nx /= bisector;
            ny /= bisector;
        } else {
            nx = normalX[arriving];
            ny = normalY[arriving];
        }
        normalOutX = nx;
        normalOutY = ny;
    }
    tangentOutX = -normalOutY;
    tangentOutY = normalOutX;
}
