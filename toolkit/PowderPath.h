#pragma once

#include "toolkit/Particle.h"

#include <array>
#include <string>
#include <vector>

// Streams of powder. A set of particles is launched from a point with a random spread; after
// the spread time every particle of the set homes onto the path and is carried along it to
// its end, where the set disappears. Several sets are in flight at once, reused in turn.
//
// The path is a chain of cubic Bezier segments read from a text file, with brackets that let
// it be entered where its x (or y) coordinate matches the launch point. Path fractions are
// fractions of the total arc length: 0 at the start, 1 at the end.
//
// The file, read line by line (a line is at most 63 characters; a longer one is cut there and
// every later line reads as empty, as do lines past the end of the file); "skipped" lines are
// headings and may hold anything:
//   nPathSegs                       1 to 100
//   per segment:  skipped, then P0, P1, P2, P3, each "x,y"
//   skipped, then the bracket count (outside 0 to 50 counts as 0)
//   when there are brackets:  skipped, then the axis (1 x; anything else y)
//   per bracket:  skipped, then two points "f,c": a path fraction and the axis coordinate
//                 of the path there
// Integers and reals are read as atoi and atof read them.
class PowderPath {
public:
    static constexpr int kMaxSegments = 100;
    static constexpr int kMaxBrackets = 50;
    static constexpr int kTypes = 8;
    static constexpr int kLineLength = 63;

    // Set states.
    static constexpr int kIdle = 0;
    static constexpr int kSpreading = 1;
    static constexpr int kOnPath = 2;

    PowderPath() = default;
    ~PowderPath();
    PowderPath(const PowderPath&) = delete;
    PowderPath& operator=(const PowderPath&) = delete;

    // The random source and the view; both are needed before every init (clear, and an init
    // over an initialised path, forget them).
    void initTools(Random* random, ViewManager* view);
    // Makes the particle sets and reads the path file (see above). The traversal time T is
    // how long a set takes along the whole path; the spread distance and time (both > 0) set
    // the launch spread; the path jitter spreads the particles of a set along the path.
    void init(const std::string& fileName, int sets, int particlesPerSet, double traversalTime,
              double spreadDistance, double spreadTime, double pathJitter);
    // Particle type 0 to 7: its image, spanning size metres for an image that many pixels
    // wide. The share is accepted and has no effect.
    void initType(int type, Tarn::Image* image, double size, double imagePixels, double share);
    // Launches the next set with type k's image from (x, y) at velocity (vx, vy); a set still
    // in flight is taken over.
    void start(int type, double x, double y, double vx, double vy);
    // Advances every set by dt. True when a set reached the path in this step, with (x, y)
    // set to the path point where the last such set entered it; otherwise the outputs stay.
    bool update(double& x, double& y, double dt);
    // Every particle of every set in flight.
    void draw(Tarn::Graphics& g) const;
    // The point at fraction f of the path's length: its first control point for f <= 0, its
    // last for f >= 1.
    void pathPoint(double f, double& x, double& y);
    // The path fraction at which the axis coordinate equals the value.
    void pathPar(double& fraction, double value);
    // Releases what init made and forgets the tools and the particle types.
    void clear();

    // A point line split at its first comma; false, with a message and (0, 0), without one or
    // when the line begins with it.
    static bool parsePair(const char* text, double& x, double& y);
    // |B'(t)| of the segment.
    double bezierSpeed(double t, int segment) const;
    // The trapezoid estimate of the segment's length at this refinement level (1 is the two
    // end points, each level adds 2^(level - 2) midpoints to the previous estimate).
    double trapzd(int level, int segment);
    // The segment's length by refining until successive estimates agree to 1e-6 (from level
    // 6 on); 0, with a message, when 20 levels don't converge.
    double qtrapLen(int segment);

    struct Segment {
        std::array<double, 4> px{};
        std::array<double, 4> py{};
        double length = 0.0;
        double start = 0.0; // the total length of the segments before it
        double end = 0.0;   // start + length
    };
    struct Bracket {
        double f0 = 0.0; // path fraction and axis coordinate at one end ...
        double c0 = 0.0;
        double f1 = 0.0; // ... and at the other
        double c1 = 0.0;
    };
    struct ParticleType {
        bool defined = false;
        Tarn::Image* image = nullptr;
        double size = 0.0;   // metres
        double pixels = 0.0; // the image's width
    };
    struct Set {
        std::vector<Particle> particles;
        std::vector<double> spreadX; // launch velocity on top of the set's
        std::vector<double> spreadY;
        std::vector<double> pathOffset; // fraction of the path ahead of the set's own
        int state = kIdle;
        double time = 0.0; // since launch
        double fraction = 0.0;
        double launch = 0.0; // the launch point's axis coordinate
    };

    bool initialized = false;
    bool toolsSet = false;
    Random* random = nullptr;
    ViewManager* view = nullptr;
    int setCount = 0;
    int particlesPerSet = 0;
    std::vector<Set> sets;
    int nextSet = 0;
    double traversalTime = 0.0;
    double spreadDistance = 0.0;
    double spreadTime = 0.0;
    double pathJitter = 0.0;
    std::array<ParticleType, kTypes> types{};
    std::vector<Segment> segments;
    double totalLength = 0.0;
    int cachedSegment = 0;
    std::vector<Bracket> brackets;
    int axis = 2; // 1 x, 2 y

private:
    bool readPath(const std::string& fileName);
    double axisCoordinate(double f);

    bool toolsGiven_ = false; // the tools were given since the last successful init
    double trapezoid_ = 0.0;  // the running estimate of trapzd
};
