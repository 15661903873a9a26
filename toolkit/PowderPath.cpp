/*
 * Flies sets of particles that first spread freely from a launch point and then home on targets
 * moving along a Bezier path. The order is initTools, init, initType, then start for each launch
 * and update for each time step; init resets the types, so they are defined after it. Reading the
 * path also measures its segments, and pathPoint uses those lengths to turn a fraction of the
 * whole into a point. In update a set goes from spreading to the path, where pathPar finds its
 * entry fraction, and then to idle.
 */
#include "toolkit/PowderPath.h"

#include "framework/PlainText.h"
#include "framework/ResourceManager.h"
#include "framework/TextNumbers.h"
#include "platform/RegularFile.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

constexpr double kHomingGain = 5.5;
constexpr double kMaxSpeed = 88888.8;
constexpr double kMaxSpeedSq = 7901218765.44;
// Seven halvings leave 1/128 of a bracket and pathPar answers with its middle, so the error is at
// most 1/256 of the bracket's width: about 0.002 for one from 0 to 0.5.
constexpr int kBisections = 7;
constexpr int kMaxLevels = 20;
// Coarse estimates can agree by chance, so the first comparison is between 17 points (level 5) and
// 33 (level 6).
constexpr int kFirstTestedLevel = 6;
constexpr double kTolerance = 1e-6;

// Reads the path file (whole, at most Tarn::kResourceFileLimit bytes: a path file holds a few
// hundred) a line at a time. A line longer than the limit is cut there and ends the reading: it
// and every later line past it read as they would from a failed stream.
class LineReader {
public:
    // A file that is there but cannot be read gets its console line (platform::readFileIfThere).
    explicit LineReader(const std::string& fileName)
        : open_(platform::readFileIfThere(fileName, content_, std::cout, "Bezier curve data file",
                                          Tarn::kResourceFileLimit)) {}

    bool isOpen() const { return open_; }

    // The next line, or "" once the file has ended or a line was too long.
    std::string next() {
        if (failed_ || at_ >= content_.size()) {
            failed_ = true;
            return {};
        }
        std::string line(Tarn::nextLine(content_, at_));
        if (line.size() > static_cast<std::size_t>(PowderPath::kLineLength)) {
            failed_ = true;
            line.resize(PowderPath::kLineLength);
        }
        return line;
    }

    // The next line as atoi reads it (clamped to the range of an int).
    int nextInt() { return Tarn::toInt(next()); }

    void skip() { next(); }

private:
    // Declared before open_, because members are initialised in this order and the constructor
    // fills content_ while it initialises open_.
    std::string content_;
    bool open_ = false;
    std::size_t at_ = 0;
    bool failed_ = false;
};

} // namespace

PowderPath::~PowderPath() {
    clear();
}

void PowderPath::initTools(Random* newRandom, ViewManager* newView) {
    random = newRandom;
    view = newView;
    toolsSet = random != nullptr && view != nullptr;
    toolsGiven_ = toolsSet;
}

void PowderPath::init(const std::string& fileName, int newSets, int newPerSet, double newT,
                      double newSpreadDistance, double newSpreadTime, double newPathJitter) {
    if (initialized) {
        // Starting over forgets the tools, except those given for this very init.
        const bool given = toolsGiven_;
        // clear drops the flags but leaves the random and view pointers, so putting toolsSet back
        // is enough. A second init without a new initTools stops at the next check, with the old
        // path already released.
        clear();
        toolsSet = given;
    }
    if (!toolsSet) {
        std::cout << "PowderPath::init: tools need to be initialized first." << std::endl;
        return;
    }
    // Written as !(v > 0.0) so that a not-a-number is refused too; v <= 0.0 would let it through.
    if (!(newSpreadDistance > 0.0) || !(newSpreadTime > 0.0) || newSets < 1 || newPerSet < 1) {
        std::cout << "PowderPath::init: parameters must be positive." << std::endl;
        return;
    }
    setCount = newSets;
    particlesPerSet = newPerSet;
    traversalTime = newT;
    spreadDistance = newSpreadDistance;
    spreadTime = newSpreadTime;
    pathJitter = newPathJitter;
    nextSet = 0;

    const auto perSet = static_cast<std::size_t>(particlesPerSet);
    const float spreadSpeed = static_cast<float>(spreadDistance) / static_cast<float>(spreadTime);
    sets.assign(static_cast<std::size_t>(setCount), Set{});
    for (Set& set : sets) {
        set.particles.assign(perSet, Particle{});
        set.spreadX.assign(perSet, 0.0);
        set.spreadY.assign(perSet, 0.0);
        set.pathOffset.assign(perSet, 0.0);
        for (std::size_t i = 0; i < perSet; ++i) {
            Particle& p = set.particles[i];
            p.view = view;
            p.random = random;
            p.type = Particle::kStraight;
            p.homingGain = kHomingGain;
            p.maxSpeed = kMaxSpeed;
            p.maxSpeedSq = kMaxSpeedSq;
            p.jitter = -1.0;
            const float theta = random->uniform() * 6.2831855f - 3.1415927f;
            // The square root fills the disc evenly; without it the particles would crowd the
            // centre. For draws in 0 to 1, 0.25 gives half the full speed, so a quarter of them
            // land within half the radius. The spread is drawn once here and reused by each launch
            // of the set.
            const float rho = std::sqrt(random->uniform()) * spreadSpeed;
            set.spreadX[i] = static_cast<double>(rho * std::cos(theta));
            set.spreadY[i] = static_cast<double>(rho * std::sin(theta));
            set.pathOffset[i] = pathJitter * static_cast<double>(random->gaussDev());
        }
    }
    for (ParticleType& type : types) {
        type = ParticleType{};
    }

    // draw doesn't check initialized, so a failed read must empty the sets. The tools stay set,
    // and init can be tried again without initTools.
    if (!readPath(fileName)) {
        sets.clear();
        sets.shrink_to_fit();
        segments.clear();
        brackets.clear();
        return;
    }
    initialized = true;
    toolsGiven_ = false;
}

bool PowderPath::readPath(const std::string& fileName) {
    LineReader reader(fileName);
    if (!reader.isOpen()) {
        std::cout << "PowderPath::init: Unable to open Bezier curve data file: " << fileName
                  << std::endl;
        return false;
    }
    const int count = reader.nextInt();
    if (count < 1 || count > kMaxSegments) {
        std::cout << "PowderPath::init: nPathSegs out of range in " << fileName << std::endl;
        return false;
    }
    segments.assign(static_cast<std::size_t>(count), Segment{});
    totalLength = 0.0;
    cachedSegment = 0;
    for (int k = 0; k < count; ++k) {
        Segment& segment = segments[static_cast<std::size_t>(k)];
        reader.skip();
        for (std::size_t p = 0; p < 4; ++p) {
            parsePair(reader.next().c_str(), segment.px[p], segment.py[p]);
        }
        // Needs the control points stored above. Lengths 3 and 5 give ranges 0 to 3 and 3 to 8,
        // each start being exactly the previous end, so pathPoint finds no gap.
        segment.length = qtrapLen(k);
        segment.start = totalLength;
        totalLength += segment.length;
        segment.end = totalLength;
    }

    reader.skip();
    int bracketCount = reader.nextInt();
    if (bracketCount < 0 || bracketCount > kMaxBrackets) {
        bracketCount = 0;
    }
    brackets.assign(static_cast<std::size_t>(bracketCount), Bracket{});
    axis = 2;
    if (bracketCount >= 1) {
        reader.skip();
        axis = reader.nextInt() == 1 ? 1 : 2;
    }
    for (Bracket& bracket : brackets) {
        reader.skip();
        parsePair(reader.next().c_str(), bracket.f0, bracket.c0);
        parsePair(reader.next().c_str(), bracket.f1, bracket.c1);
    }
    return true;
}

void PowderPath::initType(int type, Tarn::Image* image, double size, double imagePixels,
                          double /*share*/) {
    if (!initialized) {
        std::cout << "PowderPath::initType: must be initialized first." << std::endl;
        return;
    }
    if (type < 0 || type >= kTypes) {
        std::cout << "PowderPath::initType: invalid type index." << std::endl;
        return;
    }
    ParticleType& t = types[static_cast<std::size_t>(type)];
    t.defined = true;
    t.image = image;
    t.size = size;
    t.pixels = imagePixels;
}

void PowderPath::start(int type, double x, double y, double vx, double vy) {
    if (type < 0 || type >= kTypes || !types[static_cast<std::size_t>(type)].defined) {
        std::cout << "PowderPath::start: invalid type index." << std::endl;
        return;
    }
    // A type can only be defined on an initialised path, so the sets exist.
    const ParticleType& kind = types[static_cast<std::size_t>(type)];
    const float scale = view->getNomObjScale(2.0 * kind.size, kind.pixels);
    Set& set = sets[static_cast<std::size_t>(nextSet)];
    for (std::size_t i = 0; i < set.particles.size(); ++i) {
        Particle& p = set.particles[i];
        // A set taken over on the path spreads again like a fresh one.
        p.type = Particle::kStraight;
        p.x = x;
        p.y = y;
        p.vx = vx + set.spreadX[i];
        p.vy = vy + set.spreadY[i];
        p.image = kind.image;
        p.scale = scale;
        p.alive = true;
    }
    // set.fraction keeps its old value here; update has pathPar write it before it is read.
    set.state = kSpreading;
    set.time = 0.0;
    set.launch = axis == 1 ? x : y;
    // With 3 sets the turn goes 0, 1, 2, 0, so the set taken over is the one launched longest ago.
    nextSet = (nextSet + 1) % setCount;
}

bool PowderPath::update(double& xOut, double& yOut, double dt) {
    if (!initialized) {
        return false;
    }
    bool entered = false;
    for (Set& set : sets) {
        if (set.state == kIdle) {
            continue;
        }
        // Particles move before the state is handled, so targets set below take effect in the next
        // step.
        for (Particle& p : set.particles) {
            p.update(dt);
        }
        set.time += dt;
        if (set.state == kSpreading) {
            // Strictly past the time: with spreadTime 1 and steps of 0.25 the set enters on the
            // fifth step, not the fourth.
            if (set.time > spreadTime) {
                // Entry is found from the launch point's coordinate, not from where the particles
                // have drifted, and must come first because the targets build on the fraction.
                pathPar(set.fraction, set.launch);
                for (std::size_t i = 0; i < set.particles.size(); ++i) {
                    Particle& p = set.particles[i];
                    p.type = Particle::kHoming;
                    pathPoint(set.fraction + set.pathOffset[i], p.targetX, p.targetY);
                }
                pathPoint(set.fraction, xOut, yOut);
                entered = true;
                set.state = kOnPath;
            }
        } else {
            // Entering further along shortens the ride: with a traversalTime of 10 s, a set
            // entering at 0.4 takes about 6 s to the end.
            set.fraction += dt / traversalTime;
            for (std::size_t i = 0; i < set.particles.size(); ++i) {
                Particle& p = set.particles[i];
                pathPoint(set.fraction + set.pathOffset[i], p.targetX, p.targetY);
            }
            // Tested on the set's own fraction. Particles with a positive offset have their
            // targets held at the end point by pathPoint until then, and those with a negative
            // offset can vanish before their targets get there.
            if (set.fraction > 1.0) {
                for (Particle& p : set.particles) {
                    p.alive = false;
                    p.type = Particle::kStraight;
                }
                set.state = kIdle;
            }
        }
    }
    return entered;
}

void PowderPath::draw(Tarn::Graphics& g) const {
    for (const Set& set : sets) {
        if (set.state == kIdle) {
            continue;
        }
        for (const Particle& p : set.particles) {
            p.draw(g);
        }
    }
}

void PowderPath::pathPoint(double f, double& x, double& y) {
    if (!initialized) {
        std::cout << "PowderPath::pathPoint: Must be initialized first." << std::endl;
        return;
    }
    if (f <= 0.0) {
        x = segments.front().px[0];
        y = segments.front().py[0];
        return;
    }
    if (f >= 1.0) {
        x = segments.back().px[3];
        y = segments.back().py[3];
        return;
    }
    const double s = f * totalLength;
    const int last = static_cast<int>(segments.size()) - 1;
    // Searches from the segment found last, which is quick when successive calls ask for nearby
    // points. With lengths 3 and 5, f = 0.5 gives s = 4, the second segment and t = (4 - 3) / 5 =
    // 0.2.
    int k = std::clamp(cachedSegment, 0, last);
    while (k > 0 && segments[static_cast<std::size_t>(k)].start > s) {
        --k;
    }
    while (k < last && segments[static_cast<std::size_t>(k)].end < s) {
        ++k;
    }
    cachedSegment = k;
    const Segment& segment = segments[static_cast<std::size_t>(k)];
    // A segment without length (or whose length didn't converge) stays on its start point.
    // Rounding may put s an ulp past the segment's end; stay on it.
    const double t =
        segment.length > 0.0 ? std::clamp((s - segment.start) / segment.length, 0.0, 1.0) : 0.0;
    const double c = 1.0 - t;
    const double b0 = c * c * c;
    const double b1 = 3.0 * c * c * t;
    const double b2 = 3.0 * c * t * t;
    const double b3 = t * t * t;
    x = b0 * segment.px[0] + b1 * segment.px[1] + b2 * segment.px[2] + b3 * segment.px[3];
    y = b0 * segment.py[0] + b1 * segment.py[1] + b2 * segment.py[2] + b3 * segment.py[3];
}

double PowderPath::axisCoordinate(double f) {
    double x = 0.0;
    double y = 0.0;
    pathPoint(f, x, y);
    return axis == 1 ? x : y;
}

void PowderPath::pathPar(double& fraction, double value) {
    for (const Bracket& bracket : brackets) {
        // A positive product puts the value on the same side of both ends, outside the bracket.
        // With ends 2 and 5, 6 gives 4 * 1 and is passed over, 4 gives 2 * -1 and is taken. The
        // first bracket that fits wins, so their order in the file matters.
        if ((value - bracket.c0) * (value - bracket.c1) > 0.0) {
            continue;
        }
        double lo = bracket.f0;
        double hi = bracket.f1;
        double atLo = bracket.c0;
        // The halving keeps the value strictly between the ends' coordinates; a coordinate
        // that equals it is the answer (halving on would walk away from it).
        if (value == atLo) {
            fraction = lo;
            return;
        }
        for (int i = 0; i < kBisections; ++i) {
            const double mid = 0.5 * lo + 0.5 * hi; // (lo + hi) / 2 without overflow
            const double g = axisCoordinate(mid);
            if (value == g) {
                fraction = mid;
                return;
            }
            // Opposite signs mean the value lies between lo's coordinate and the middle's, so the
            // half at lo is kept, whether the coordinate rises or falls. With 2 at lo, 4 in the
            // middle and value 3, (3 - 4) * (3 - 2) = -1 moves hi.
            if ((value - g) * (value - atLo) < 0.0) {
                hi = mid;
            } else {
                lo = mid;
                atLo = g;
            }
        }
        fraction = 0.5 * lo + 0.5 * hi;
        return;
    }
    std::cout << "PowderPath::pathPar: unable to bracket" << std::endl;
    if (brackets.empty()) {
        // No bracket to fall back on: enter at the start of the path.
        fraction = 0.0;
        return;
    }
    const Bracket& last = brackets.back();
    fraction = std::fabs(value - last.c0) < std::fabs(value - last.c1) ? last.f0 : last.f1;
}

void PowderPath::clear() {
    // On a path not initialised the tools survive, since initTools comes before init.
    if (initialized) {
        sets.clear();
        sets.shrink_to_fit();
        segments.clear();
        segments.shrink_to_fit();
        brackets.clear();
        brackets.shrink_to_fit();
        setCount = 0;
        particlesPerSet = 0;
        totalLength = 0.0;
        cachedSegment = 0;
        nextSet = 0;
        initialized = false;
        toolsSet = false;
        toolsGiven_ = false;
    }
    for (ParticleType& type : types) {
        type = ParticleType{};
    }
}

bool PowderPath::parsePair(const char* text, double& x, double& y) {
    const char* comma = std::strchr(text, ',');
    if (comma == nullptr || comma == text) {
        std::cout << "PowderPath::parsePair: string not in proper format." << std::endl;
        x = 0.0;
        y = 0.0;
        return false;
    }
    const double readX = Tarn::toReal(std::string(text, comma));
    const double readY = Tarn::toReal(comma + 1);
    // Held at the largest real means the text was beyond range; no point of a path is.
    auto usable = [](double v) { return std::isfinite(v) && std::fabs(v) < DBL_MAX; };
    if (!usable(readX) || !usable(readY)) {
        std::cout << "PowderPath::parsePair: value out of range." << std::endl;
        x = 0.0;
        y = 0.0;
        return false;
    }
    x = readX;
    y = readY;
    return true;
}

// The derivative weights the three edges between control points. Points evenly spaced 1 apart on a
// line give speed 3 at each t, and so a length of 3.
double PowderPath::bezierSpeed(double t, int segment) const {
    const Segment& b = segments[static_cast<std::size_t>(segment)];
    const double c = 1.0 - t;
    const double k0 = 3.0 * c * c;
    const double k1 = 6.0 * t * c;
    const double k2 = 3.0 * t * t;
    const double dx =
        k0 * (b.px[1] - b.px[0]) + k1 * (b.px[2] - b.px[1]) + k2 * (b.px[3] - b.px[2]);
    const double dy =
        k0 * (b.py[1] - b.py[0]) + k1 * (b.py[2] - b.py[1]) + k2 * (b.py[3] - b.py[2]);
    return std::hypot(dx, dy);
}

// Builds on trapezoid_ as the previous call left it, so the levels of one segment must run 1, 2, 3
// and on, without another segment in between.
double PowderPath::trapzd(int level, int segment) {
    if (level <= 1) {
        trapezoid_ = (bezierSpeed(0.0, segment) + bezierSpeed(1.0, segment)) / 2.0;
        return trapezoid_;
    }
    // Level 2 adds the midpoint 0.5, level 3 adds 0.25 and 0.75: just the points earlier levels
    // haven't sampled.
    const long points = 1L << (level - 2);
    const double spacing = 1.0 / static_cast<double>(points);
    double sum = 0.0;
    for (long j = 0; j < points; ++j) {
        sum += bezierSpeed((static_cast<double>(j) + 0.5) * spacing, segment);
    }
    // The mean of the old estimate and the midpoints' mean is the trapezoid rule at half the
    // spacing: end speeds 2 and 4 give 3, and a middle speed of 5 makes it (3 + 5) / 2 = 4.
    trapezoid_ = (trapezoid_ + sum / static_cast<double>(points)) / 2.0;
    return trapezoid_;
}

double PowderPath::qtrapLen(int segment) {
    double previous = 0.0;
    for (int level = 1; level <= kMaxLevels; ++level) {
        const double s = trapzd(level, segment);
        // An estimate that isn't finite never settles: no point refining it further.
        if (!std::isfinite(s)) {
            break;
        }
        // A segment whose points coincide gives 0 at each level, where the relative test 0 < 0
        // fails; the second test accepts it.
        if (level >= kFirstTestedLevel &&
            (std::fabs(s - previous) < kTolerance * std::fabs(previous) ||
             (s == 0.0 && previous == 0.0))) {
            return s;
        }
        previous = s;
    }
    std::cout << "PowderPath::qtrapLen: Too many steps; does not converge." << std::endl;
    return 0.0;
}
