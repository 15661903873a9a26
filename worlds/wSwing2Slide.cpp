// Swingline's levels Slide, Hide and Bona Fide: the level logic the frame runs every running
// frame of levels 1, 2 and 5 (the rules in swing2::stepSlideHideBonaFide, the game's side in
// the port below).
#include "worlds/wSwing2Slide.h"

#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/Billboard.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace swing2 {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The marks' and warnings' lines.
constexpr double kRightMarkX = 169.94;
constexpr double kLeftMarkX = 116.67;
constexpr double kHideLeftMarkX = 116.66;
constexpr double kWarnX = 96.0;
constexpr double kBackX = 98.0;
constexpr double kHideGatherX = 75.0;

BoardLine line(const std::string& text, double scale = 1.0, double seconds = 0.0, int font = 1) {
    return BoardLine{text, scale, seconds, font};
}

void say(LevelPort& port, BoardLine one) {
    BoardMessage m;
    m.lines.push_back(std::move(one));
    port.show(m);
}

// Two lines in turn, the first for s1 and the second for s2 seconds.
void alternate(LevelPort& port, BoardLine a, BoardLine b, double s1 = 1.5, double s2 = 1.9) {
    a.seconds = s1;
    b.seconds = s2;
    BoardMessage m;
    m.lines.push_back(std::move(a));
    m.lines.push_back(std::move(b));
    port.show(m);
}

bool anyAbove(const Readings& r, double x) {
    for (int i = 0; i < 5; ++i) {
        if (r.masses[static_cast<std::size_t>(i)].x > x) {
            return true;
        }
    }
    return false;
}

bool anyBelow(const Readings& r, double x) {
    for (int i = 0; i < 5; ++i) {
        if (r.masses[static_cast<std::size_t>(i)].x < x) {
            return true;
        }
    }
    return false;
}

bool allFiveActive(const Readings& r) {
    for (int i = 0; i < 5; ++i) {
        if (!r.masses[static_cast<std::size_t>(i)].active) {
            return false;
        }
    }
    return true;
}

Wave* wave(World& w, int i) {
    return static_cast<std::size_t>(i) < w.waves.size() ? w.waves[static_cast<std::size_t>(i)].get()
                                                        : nullptr;
}

bool waveActive(World& w, int i) {
    const Wave* v = wave(w, i);
    return v != nullptr && v->shown;
}

// A zapper drawn half quiet (still deadly), and one switched off.
void taper(World& w, int i) {
    if (Wave* v = wave(w, i)) {
        v->envelopeMode = -1;
    }
}

void switchOff(World& w, int i) {
    if (Wave* v = wave(w, i)) {
        v->shown = false;
    }
}

// A level's warning mark, goal and dead end: the warning when the craft goes left of the mark,
// the goal right of goalX, and, once warned, the dead end left of deadEndX and the welcome back
// right of 98.
struct SafeSide {
    bool byCorner; // the warning reads mass 1's x (Hide), else the centre of mass's
    BoardLine warning;
    double goalX;
    double deadEndX;
    const char* back; // the welcome back's text; none: the board is cleared
};

// The level's rules act on the readings as they change within the frame.
class Frame {
public:
    Frame(World& w, Readings& r, LevelPort& port) : w_(w), r_(r), port_(port) {}

    MassState& mass(int i) { return r_.masses[static_cast<std::size_t>(i)]; }

    void kill(int i) {
        mass(i).active = false;
        port_.deactivate(i);
    }

    void killCraft() {
        for (int i = 0; i < 5; ++i) {
            kill(i);
        }
    }

    // The first zapper death of the run sets the cause and logs it at once.
    bool firstZapperDeath() {
        if (w_.causeLogged) {
            return false;
        }
        w_.endingCause = 1;
        w_.causeLogged = true;
        port_.logCoords(1, true);
        return true;
    }

    // The dead end: the craft is lost at once. In Bona Fide its flowers go with it (without
    // sound), so that the craft fails at its next step as in the other levels; left standing,
    // they would keep a dead craft running and its later frames (the energy rule on a dead
    // triangle, for one) would rewrite the ending's cause.
    void deadEnd() {
        killCraft();
        port_.playDeath();
        w_.endingCause = 2;
        port_.logCoords(2, true);
        if (w_.level == BonaFide) {
            dropFlowers();
        }
    }

    void fireLaser() {
        w_.laserOn = true;
        w_.slide.laserStart = r_.runTime;
        port_.play("Laser", 0.5);
        say(port_, line("Bye"));
    }

    void lasers();
    bool safeSide(const SafeSide& rule);
    bool slide();
    bool hide();
    bool bonaFide();

    // Hide's zappers: every mass past the string dies, each with its sound; mass 0 takes the
    // whole craft.
    void hideZapper(bool right) {
        const auto past = [right](double x) {
            return right ? x > kRightZapperX : x < kLeftZapperX;
        };
        if (mass(0).active && past(mass(0).x)) {
            killCraft();
            port_.playDeath();
            firstZapperDeath();
            return;
        }
        for (int i = 1; i < 5; ++i) {
            if (mass(i).active && past(mass(i).x)) {
                kill(i);
                port_.playDeath();
                firstZapperDeath();
            }
        }
    }

    void flowers();
    void bonaFideZapper();
    void dropFlowersWithTheTriangle();
    void dropFlowers();

private:
    World& w_;
    Readings& r_;
    LevelPort& port_;
};

void Frame::lasers() {
    World::SlideHideBonaFide& s = w_.slide;
    const MassState& corner = mass(1);
    w_.laserAngle = laserAngleFor(corner.x, corner.y);

    if (!s.energyWarned && w_.energyPercent < 6.0) {
        port_.play("Warning3", 0.4);
        s.energyWarned = true;
        w_.endingCause = 4;
        s.eventTimer = r_.runTime;
        say(port_, line("Energy too low!"));
        port_.logCoords(4, true);
    }
    if (s.energyWarned && !s.energyLaserFired && r_.runTime - s.eventTimer > 5.0 &&
        corner.x < kLaserReachX) {
        s.energyLaserFired = true;
        fireLaser();
    }

    if (w_.level == Slide || w_.level == Hide) {
        if (!w_.missionDone && !s.energyWarned && !s.timeWarned && r_.runTime > w_.warningTime) {
            port_.play("Warning3", 0.4);
            s.timeWarned = true;
            say(port_, line("Running out of time!", 0.9));
        }
        if (!w_.missionDone && !s.energyWarned && !s.timeLaserFired && s.timeWarned &&
            r_.runTime > w_.laserDeadline && corner.x < kLaserReachX) {
            s.timeLaserFired = true;
            w_.endingCause = 3;
            port_.logCoords(3, false);
            fireLaser();
        }
    }

    if (w_.laserOn) {
        const Beam beam = laserBeam(w_.laserAngle, corner.x, corner.y);
        w_.laserMid = beam.mid;
        w_.laserLength = beam.length;
        if (r_.runTime - s.laserStart > kLaserTime) {
            w_.laserOn = false;
            kill(1);
        }
    }
}

// Answers false when the step ends early (the dead end).
bool Frame::safeSide(const SafeSide& rule) {
    if (w_.onSafeSide) {
        if ((rule.byCorner ? mass(1).x : r_.cgX) < kWarnX) {
            say(port_, rule.warning);
            w_.onSafeSide = false;
        }
        if (mass(1).x > rule.goalX && !w_.missionDone) {
            port_.reachGoal();
        }
        return true;
    }
    // A dead craft does not die again: the dead end takes a corner still on its line.
    if (mass(1).active && mass(1).x < rule.deadEndX) {
        deadEnd();
        return false;
    }
    if (mass(1).x > kBackX) {
        port_.show(rule.back != nullptr ? BoardMessage{{line(rule.back)}} : BoardMessage{});
        w_.onSafeSide = true;
    }
    return true;
}

bool Frame::slide() {
    if (!safeSide({false, line("BEWARE!"), 205.0, 85.0, "Welcome back."})) {
        return false;
    }
    if (w_.stage == 2 && w_.allIntact && anyAbove(r_, kRightMarkX)) {
        port_.play("Zap", 1.0);
        taper(w_, 0);
        say(port_, line("Zapper half disabled", 0.85));
        w_.stage = 3;
    }
    if (w_.stage == 3 && w_.allIntact && anyBelow(r_, kLeftMarkX)) {
        port_.play("Zap", 1.0);
        switchOff(w_, 0);
        alternate(port_, line("Zapper disabled...", 0.95), line("Go for it!", 1.0));
        w_.stage = 4;
    }
    if (waveActive(w_, 0)) {
        if (mass(0).active && mass(0).x > kRightZapperX) {
            killCraft();
            port_.playDeath();
            if (firstZapperDeath()) {
                port_.beginFadeOut();
            }
        } else {
            for (int i = 1; i < 5; ++i) {
                if (mass(i).active && mass(i).x > kRightZapperX) {
                    kill(i);
                    port_.playDeath();
                    firstZapperDeath();
                }
            }
        }
    }
    port_.recordSuccess();
    return true;
}

bool Frame::hide() {
    if (!safeSide({true, line("Pilot via GRAPHS", 1.0, 0.0, 0), 205.0, 60.0, "GO!"})) {
        return false;
    }
    if (w_.stage == 2 && allFiveActive(r_) && anyBelow(r_, kHideLeftMarkX)) {
        port_.play("Zap", 1.0);
        taper(w_, 1);
        say(port_, line("Progress...", 0.85));
        w_.stage = 3;
    }
    if (w_.stage == 3 && allFiveActive(r_) && anyAbove(r_, kRightMarkX)) {
        port_.play("Zap", 1.0);
        switchOff(w_, 1);
        say(port_, line("Go into the dark.", 0.85));
        w_.stage = 4;
    }
    if (w_.stage == 4 && allFiveActive(r_) && !anyAbove(r_, kHideGatherX)) {
        port_.play("Zap", 1.0);
        switchOff(w_, 0);
        say(port_, line("Come Back!", 0.85));
        w_.stage = 5;
        port_.logEvent(0);
    }
    if (waveActive(w_, 0)) {
        hideZapper(true);
    }
    if (waveActive(w_, 1)) {
        hideZapper(false);
    }
    port_.recordSuccess();
    return true;
}

void Frame::flowers() {
    World::SlideHideBonaFide& s = w_.slide;
    Flowers& f = w_.flowers;
    if (s.flowersGrowing && r_.runTime - s.eventTimer > 0.4) {
        const int k = port_.pick(1, kFlowers - 1);
        const auto ks = static_cast<std::size_t>(k);
        if (ks < f.released.size() && f.released[ks] == 0) {
            port_.detachSpring(f.stems[ks]);
            f.released[ks] = 1;
            port_.play("RobotPing4", 1.0);
            ++s.releasedCount;
            if (s.releasedCount == kFlowers) {
                s.flowersGrowing = false;
                alternate(port_, line("Can you soar...", 1.05), line("like an ostrich?", 0.95));
            }
        }
        s.eventTimer = r_.runTime;
    }

    if (s.flowerCrashed) {
        return;
    }
    // A flower meets only a living craft: masses 0 and 2 while they are active.
    const double reach = kFlowerRadius + 1.0;
    bool touched = false;
    for (std::size_t k = 0; k < f.heads.size() && !touched; ++k) {
        if (f.released[k] == 0) {
            continue;
        }
        const auto head = static_cast<std::size_t>(f.heads[k]);
        if (head >= r_.masses.size()) {
            continue;
        }
        for (int m : {0, 2}) {
            const MassState& body = mass(m);
            if (body.active &&
                std::hypot(r_.masses[head].x - body.x, r_.masses[head].y - body.y) < reach) {
                touched = true;
            }
        }
    }
    if (!touched) {
        return;
    }
    killCraft();
    port_.playDeath();
    w_.endingCause = s.releasedCount == 1 ? 5 : 6;
    port_.console(s.releasedCount == 1 ? "single flower crash" : "flower bed crash");
    port_.logCoords(w_.endingCause, true);
    s.flowerCrashed = true;
    port_.beginFadeOut();
}

void Frame::bonaFideZapper() {
    const int count = static_cast<int>(r_.masses.size());
    const auto zapAll = [this, count] {
        for (int i = 0; i < count; ++i) {
            kill(i);
            port_.console("+++++++++++++  " + std::to_string(i) + "  " +
                          std::to_string(kFlowerMasses));
        }
        port_.playDeath();
    };
    bool zapped = false;
    if (mass(0).active) {
        if (mass(0).x > kRightZapperX) {
            zapAll();
            zapped = true;
        }
        if (mass(1).x > kRightZapperX) {
            zapAll();
            zapped = true;
        }
        if (zapped) {
            firstZapperDeath();
        }
    }
    if (zapped) {
        return;
    }
    bool anyLeft = false;
    for (int i = 1; i < 5; ++i) {
        if (mass(i).active && mass(i).x > kRightZapperX) {
            kill(i);
            port_.playDeath();
            firstZapperDeath();
        }
        anyLeft = anyLeft || mass(i).active;
    }
    if (!anyLeft) {
        dropFlowers();
    }
}

// Once none of masses 1 to 4 is active, every mass still active (the flowers) is deactivated
// without sound, so that the craft fails and the run fades out.
void Frame::dropFlowersWithTheTriangle() {
    for (int i = 1; i < 5; ++i) {
        if (mass(i).active) {
            return;
        }
    }
    dropFlowers();
}

void Frame::dropFlowers() {
    for (int i = 0; i < static_cast<int>(r_.masses.size()); ++i) {
        if (mass(i).active) {
            kill(i);
        }
    }
}

bool Frame::bonaFide() {
    World::SlideHideBonaFide& s = w_.slide;
    if (w_.stage >= 1) {
        port_.tracerControls();
    }
    if (s.releasedCount > 0) {
        flowers();
    }
    if (!safeSide({false, line("BEWARE!"), 215.0, 85.0, nullptr})) {
        return false;
    }
    if (w_.stage == 2 && w_.allIntact && anyAbove(r_, kRightMarkX)) {
        port_.play("Zap", 0.2);
        taper(w_, 0);
        alternate(port_, line("Don't be fooled...", 0.85), line("by its beauty.", 0.85), 1.9, 1.5);
        s.eventTimer = r_.runTime;
        w_.stage = 33;
    }
    if (w_.stage == 33 && r_.runTime - s.eventTimer > 0.3) {
        if (!w_.flowers.stems.empty()) {
            port_.detachSpring(w_.flowers.stems[0]);
            w_.flowers.released[0] = 1;
        }
        port_.play("RobotPing4", 1.0);
        s.releasedCount = 1;
        w_.stage = 3;
    }
    if (w_.stage == 3 && w_.allIntact && anyBelow(r_, kLeftMarkX)) {
        port_.play("Zap", 0.2);
        switchOff(w_, 0);
        s.eventTimer = r_.runTime;
        s.flowersGrowing = true;
        BoardMessage m;
        m.lines.push_back(line("They grow like weeds.", 0.9));
        m.x = 122.25;
        port_.show(m);
        w_.stage = 4;
    }
    if (waveActive(w_, 0)) {
        bonaFideZapper();
    } else if (!w_.slide.flowerCrashed) {
        // With the zapper off nothing else ends a run whose triangle is lost (the dead end,
        // the laser): the flowers alone would keep the craft going for ever. A flower crash
        // has started its own fade-out.
        dropFlowersWithTheTriangle();
    }
    port_.recordSuccess();
    return true;
}

} // namespace

ViewPlace fallView(const ViewFollow& f, double cgY) {
    const double m = std::max(cgY, f.bottomY);
    const double v = (f.topY - m) / (f.topY - f.bottomY);
    return {(1.0 - v) * f.startZoom + v * f.bottomZoom, f.descendX, m};
}

ViewPlace blendView(const ViewFollow& f, double fraction) {
    const double F = std::min(fraction, 1.0);
    return {(1.0 - F) * f.bottomZoom + F * f.zoomAfterDrop, f.furtherX, f.yAfterDrop};
}

double laserAngleFor(double x, double y) {
    if (y > kLaserOriginY) {
        return kPi;
    }
    return std::atan2(y - kLaserOriginY, x - kLaserOriginX);
}

Beam laserBeam(double angle, double x, double y) {
    const double sx = kLaserOriginX + kLaserMuzzle * std::cos(angle);
    const double sy = kLaserOriginY + kLaserMuzzle * std::sin(angle);
    return {{(sx + x) * 0.5, (sy + y) * 0.5}, std::hypot(x - sx, y - sy)};
}

void stepSlideHideBonaFide(World& w, Readings r, LevelPort& port) {
    if (r.masses.size() < 5) {
        return; // not a Swingline craft
    }
    // 1. The view follows the fall, then widens over the blend's length once the grip closed.
    if (w.stage == 1) {
        const ViewPlace v = fallView(w.follow, r.cgY);
        port.placeView(v.zoom, v.x, v.y);
        w.follow.transitionStart = -1.0;
        w.slide = World::SlideHideBonaFide{};
    } else if ((w.stage == 200 || w.stage == 2 || w.follow.transitionStart >= 0.0) &&
               !w.slide.viewBlendDone) {
        if (w.follow.transitionStart < 0.0) {
            w.follow.transitionStart = r.runTime;
        }
        const double fraction = (r.runTime - w.follow.transitionStart) / w.follow.transitionLength;
        const ViewPlace v = blendView(w.follow, fraction);
        port.placeView(v.zoom, v.x, v.y);
        w.slide.viewBlendDone = fraction >= 1.0;
    }

    // 2. The hanging start and the energy reference.
    const int before = w.stage;
    if (w.stage == 1 || w.stage == 200) {
        port.startRules();
    }
    if (before == 1 && w.stage == 200) {
        if (w.level == Slide) {
            alternate(port, line("Left: Dead End"), line("Right: Victory"));
        } else if (w.level == Hide) {
            alternate(port, line("Can you fly"), line("(nearly) blind?"));
        } else {
            return;
        }
    }

    // 3. The lasers once the craft hangs; 4 to 6 the level.
    Frame frame(w, r, port);
    if (w.stage != 1) {
        frame.lasers();
    }
    switch (w.level) {
    case Slide:
        frame.slide();
        break;
    case Hide:
        frame.hide();
        break;
    case BonaFide:
        frame.bonaFide();
        break;
    default:
        break;
    }
}

} // namespace swing2

namespace {

// The level rules' effects on the game.
class GamePort : public swing2::LevelPort {
public:
    explicit GamePort(Zelvane& game) : game_(game), w_(swing2::state()) {}

    void startRules() override {
        const swing2::StartStages stages = swing2::startStages(w_.level);
        game_.wSwing2StartRules(stages.hang, stages.reference);
    }
    void reachGoal() override { game_.wSwing2ReachGoal(1, 122.22, 34.65, 1.0); }
    void recordSuccess() override { game_.wSwing2RecordSuccess(); }
    void beginFadeOut() override {
        game_.restartWorld = true;
        game_.selectOnEntry = false;
        game_.wSwing2BeginFadeOut();
    }
    void placeView(double zoom, double x, double y) override {
        game_.view.placeFOV(zoom, x, y, 0.5, 0.5);
    }
    void play(const std::string& sound, double volume) override {
        game_.soundPlayer.play(sound, static_cast<float>(volume));
    }
    void playDeath() override { game_.soundPlayer.playRandomDeath(1.0f); }
    void show(const swing2::BoardMessage& m) override {
        Billboard& board = game_.billboards[1];
        board.reset();
        for (const swing2::BoardLine& l : m.lines) {
            board.addToMessage(l.text, l.font, 0, m.x, m.y, l.scale);
        }
        if (m.lines.size() > 1) {
            for (int i = 0; i < static_cast<int>(m.lines.size()); ++i) {
                board.addToCycle(i + 1, i + 1, m.lines[static_cast<std::size_t>(i)].seconds);
            }
        }
    }
    void logCoords(int code, bool writeNow) override {
        game_.keyManager.createLogEntryCoords(code, writeNow, w_.massPX, w_.massPY, 0.0);
    }
    void logEvent(int code) override { game_.keyManager.createLogEntryEvent(code, false, 0.0); }
    void console(const std::string& line) override { std::cout << line << std::endl; }
    void deactivate(int mass) override { game_.crafts[0]->deactivateMass(mass); }
    void detachSpring(int spring) override { game_.crafts[0]->detachSpring(spring); }
    int pick(int first, int last) override { return game_.random.intRange(first, last); }
    void tracerControls() override { swing2::tracerControls(game_); }

private:
    Zelvane& game_;
    swing2::World& w_;
};

} // namespace

void Zelvane::wSwing2UpdateSlideHideBonaFide() {
    if (crafts == nullptr) {
        return;
    }
    TinkerToy& craft = *crafts[0];
    swing2::Readings r;
    r.masses.resize(static_cast<std::size_t>(craft.nMasses));
    double vx = 0, vy = 0, ax = 0, ay = 0;
    for (int i = 0; i < craft.nMasses; ++i) {
        swing2::MassState& m = r.masses[static_cast<std::size_t>(i)];
        craft.getMassDat(0, i, m.x, m.y, vx, vy, ax, ay);
        m.active = craft.checkMassActive(i);
    }
    craft.getCGDat(0, r.cgX, r.cgY, vx, vy, ax, ay);
    r.runTime = playClock.playTime;
    GamePort port(*this);
    swing2::stepSlideHideBonaFide(swing2::state(), std::move(r), port);
}
