#pragma once

#include "physics/PhysicsConstants.h"

#include <array>
#include <string>
#include <vector>

// A closed polygon chain of the world's solid geometry. Segment i runs from vertex i to vertex
// i+1, and segment n-1 closes the chain back to vertex 0. The open side of every segment lies
// to the right of its direction (y up), so an enclosing wall runs clockwise around the space it
// encloses and a solid island counter-clockwise; signed distances are positive in open space and
// negative inside the solid. Every corner and every segment carries terrain flags.
//
// The one question a chain answers: which of its segments and corners does a circle (a point
// mass) touch, how deep, with which normal, and which terrain flags result. A chain is fixed
// (vertices in world coordinates) or moving (vertices relative to a reference point and angle
// that its world changes while it runs).
//
// Queries allocate nothing: the per-feature results are sized with the vertices and the contact
// list is a fixed array. The results describe the last circle asked about.
class BdyChainClosed {
public:
    BdyChainClosed();
    ~BdyChainClosed();
    BdyChainClosed(const BdyChainClosed&) = delete;
    BdyChainClosed& operator=(const BdyChainClosed&) = delete;

    // The terrain flags a boundary file's word stands for; any other word is plain solid (0).
    static int terrainFlags(const std::string& word);

    // Gives a fixed chain its n vertices in world coordinates, with the terrain flags of each
    // corner and of the segment that starts there, and the segment's line mark. The vertices
    // are set once. A chain needs at least three vertices and no segment of zero length: other
    // data prints a message and leaves the chain empty. Answers whether the chain took them.
    bool setVertices(int n, const double* xs, const double* ys, const int* vertexFlags,
                     const int* segmentFlags, const bool* lines);
    // The same for a moving chain, with positions relative to its reference point at angle 0.
    // The chain is placed at the reference (0, 0, 0) until setDynamicRef moves it.
    bool setDynamicVertices(int n, const double* xs, const double* ys, const int* vertexFlags,
                            const int* segmentFlags, const bool* lines);
    // Places a moving chain at the reference point (metres) and angle (radians); a fixed chain
    // ignores the call. The motion is rigid: lengths and corner signs stay.
    void setDynamicRef(double x0, double y0, double angle);

    // Answers true when the circle is clear of the chain (flags 0); false when it touches, with
    // flags the OR of the terrain flags of every accepted contact. Features on the far side of a
    // thin wall do not count: with the centre in open space, no feature that has the centre
    // behind it counts; with the centre inside the solid, only features at least as shallow as
    // the nearest count.
    bool checkCircle(double px, double py, double r, int& flags);
    // Runs the query and collects the accepted contacts in index order (a segment before the
    // corner of the same index), at most maxChainContacts; answers their number.
    int findContacts(double px, double py, double r);
    // Held contact k: its terrain flags, depth (radius minus signed distance), unit normal
    // pointing out of the solid into open space, and unit tangent (the normal turned a quarter
    // turn counter-clockwise). A bad k prints a message and gives flags 0, depth 0, normal and
    // tangent (1, 0).
    void retreiveCollisionDat(int k, int& flags, double& depth, double& normalOutX,
                              double& normalOutY, double& tangentOutX, double& tangentOutY) const;

    // The craft skips chains whose flag is clear; worlds clear it to take a barrier away.
    bool active = false;
    bool dynamic = false;
    int nVertices = 0;

    std::vector<double> x, y;           // vertex positions in the world
    std::vector<double> localX, localY; // moving chains: positions relative to the reference
    std::vector<double> segLength;
    std::vector<double> tangentX, tangentY;
    std::vector<double> normalX, normalY; // the tangent turned clockwise: toward open space
    // Corner at the end of segment i (vertex i+1): -1 where the next segment turns toward the
    // open side (a corner of a wall around open space: its region lies in the solid), +1 where
    // it turns away (the tip of an island).
    std::vector<double> cornerSign;
    std::vector<int> vertexTerrain;
    std::vector<int> segmentTerrain;
    std::vector<bool> lineFlag; // marked as a solid line in the boundary file; kept, not used

    // Results of the last query; flags a byte each (every contact query of every mass reads
    // and writes them, and std::vector<bool>'s packed bits cost far more to reach).
    std::vector<char> segInRange, segContact;
    std::vector<double> segDist; // signed distance from the segment's line, where in range
    std::vector<char> cornerInRange, cornerContact;
    std::vector<double> cornerDist; // signed distance from the vertex, where in range
    double nearestDist = physics::farAway;
    int nearestIndex = -1;
    bool nearestIsSegment = true;

    // Contacts held from the last findContacts.
    int nContacts = 0;
    std::array<int, physics::maxChainContacts> contactIndex{};
    std::array<bool, physics::maxChainContacts> contactIsSegment{};
    std::array<double, physics::maxChainContacts> contactDepth{};
    std::array<double, physics::maxChainContacts> contactDx{}; // corner contacts: centre - vertex
    std::array<double, physics::maxChainContacts> contactDy{};

private:
    enum class Side { before, within, after };

    bool takeVertices(const char* method, int n, const double* xs, const double* ys,
                      const int* vertexFlags, const int* segmentFlags, const bool* lines);
    void computeLengthsAndCornerSigns(const std::vector<double>& xs, const std::vector<double>& ys);
    void computeDirections();
    int previous(int i) const { return i == 0 ? nVertices - 1 : i - 1; }
    int next(int i) const { return i + 1 == nVertices ? 0 : i + 1; }

    std::vector<Side> segSide; // last query: where the point projects along each segment
};
