/*
 * Steps a mission world through its fade states and carries the set-up and tear-down around them.
 * runUpdate is the usual path: the survey hold, then runFadeIn while in state 1, the mission step
 * and endRunningStep while in state 2, then runFadeOut, with state changes taking effect within
 * the same call. The blocks share the play clock's stamps, where a negative value means not yet
 * stamped, so writeFrameDefaults has to run before the first update. missionVeilAlpha only reads
 * that state, which leaves drawing free of side effects on the fade.
 */
#include "worlds/missionFrame.h"

#include "framework/Graphics.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"

#include <algorithm>

namespace mission {

namespace {

void call(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

// The veil's opacity for a fraction of full cover: truncated to 0..255 (NaN counts as none).
std::uint32_t opacity(float fraction) {
    // The negated test also catches NaN, which would make the conversion to an integer undefined.
    // A fraction of 0.5 gives 127.5, cut to 127.
    if (!(fraction > 0.0f)) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::min(fraction, 1.0f) * 255.0f);
}

} // namespace

void writeFrameDefaults(Zelvane& game, FrameLengths lengths) {
    PlayClock& clock = game.playClock;
    clock.introLength = lengths.intro;
    clock.outroLength = lengths.outro;
    clock.introStart = -1.0f;
    clock.outroStart = -1.0f;
    game.nextWorld = 0;
    game.restartWorld = true;
    game.secondFamilyFade().setState(1);
    clock.enablePauseAndQuit(PlayClock::kDefaultPauseButton);
}

bool surveyHolds(const Zelvane& game) {
    return game.surveyActive();
}

bool runFadeIn(Zelvane& game, const FrameHooks& hooks) {
    PlayClock& clock = game.playClock;
    if (game.worldState != 1) {
        return game.worldState == 2;
    }
    // The stamp is taken from the clock at the first update instead of at set-up, so time spent
    // before that update does not shorten the fade-in. With a length of 3, a stamp at 0.5 enters
    // running once the clock reaches 3.5.
    if (clock.introStart < 0.0f) {
        clock.introStart = clock.worldClock;
        call(hooks.firstUpdate);
    }
    if (clock.worldClock - clock.introStart >= clock.introLength) {
        clock.playTime = 0.0;
        game.secondFamilyFade().setState(2);
        call(hooks.enterRunning);
        return true;
    }
    return false;
}

Ending endRunningStep(Zelvane& game, const FrameRules& rules, bool craftStepped,
                      const FrameHooks& hooks) {
    const PilotItfNames& names = game.pilotItf.names;
    const bool gateOpen = !rules.parseGated || game.parseOk;
    Ending ending = Ending::None;
    // A quit does not return at once: a selection request in the same step is still looked at
    // below and replaces it, though quitWrites has run by then.
    if (names.quitRequest != 0 && gateOpen) {
        call(hooks.quitWrites);
        game.restartWorld = false;
        enterFadeOut(game);
        ending = Ending::Quit;
    }
    if (rules.submenu && names.selectRequest != 0 && gateOpen) {
        game.restartWorld = true;
        game.selectOnEntry = true;
        call(hooks.pendingLog);
        enterFadeOut(game);
        return Ending::SelectionMenu;
    }
    // A failed craft step counts only when no quit was taken, so quitting in the step of a crash
    // still leaves the world instead of restarting it.
    if (ending == Ending::None && !craftStepped) {
        enterFadeOut(game);
        ending = Ending::Crash;
    }
    return ending;
}

void enterFadeOut(Zelvane& game) {
    game.secondFamilyFade().beginFadeOut();
}

bool runFadeOut(Zelvane& game) {
    if (game.worldState == 3) {
        game.secondFamilyFade().run(game.playClock.worldClock);
    }
    return game.worldState == 4;
}

Ending runUpdate(Zelvane& game, const FrameRules& rules, const FrameHooks& hooks,
                 const std::function<bool()>& missionStep) {
    if (rules.surveyPreamble && surveyHolds(game)) {
        return Ending::None;
    }
    // Once the fade-in completes the state is 2, so control falls through and the first mission
    // step runs in this same update.
    if (game.worldState == 1 && !runFadeIn(game, hooks)) {
        return Ending::None;
    }
    Ending ending = Ending::None;
    if (game.worldState == 2) {
        // A world without a mission step counts as stepped successfully, otherwise it would end as
        // a crash at once.
        const bool stepped = missionStep ? missionStep() : true;
        ending = endRunningStep(game, rules, stepped, hooks);
    }
    // Runs after the ending is decided, so a fade-out begun in this update is also stamped in it.
    runFadeOut(game);
    return ending;
}

std::uint32_t missionVeilAlpha(const Zelvane& game) {
    const PlayClock& clock = game.playClock;
    if (game.worldState == 1) {
        if (clock.introStart < 0.0f) {
            return game.worldUpdates == 0 ? 255 : 0;
        }
        // Goes by kVeilClearSeconds, not introLength: 0.2 s after the stamp the fraction is 0.75
        // and the alpha 191, and from 0.8 s on it is 0 even if the fade-in lasts longer.
        return opacity(1.0f - (clock.worldClock - clock.introStart) / kVeilClearSeconds);
    }
    if (game.worldState == 3 || game.worldState == 4) {
        if (!(clock.outroLength > 0.0f)) {
            return 255;
        }
        // An unstamped fade-out counts as just begun, so the veil starts clear; subtracting the -1
        // stamp would make it jump.
        const float elapsed = clock.outroStart < 0.0f ? 0.0f : clock.worldClock - clock.outroStart;
        return opacity(elapsed / clock.outroLength);
    }
    return 0;
}

void drawMissionVeil(Zelvane& game, Tarn::Graphics& graphics, bool skipDuringSurvey) {
    if (skipDuringSurvey && game.surveyActive()) {
        return;
    }
    if (game.worldState == 2) {
        return;
    }
    const std::uint32_t alpha = missionVeilAlpha(game);
    if (alpha == 0) {
        return;
    }
    ::drawFadeVeil(graphics, alpha);
}

void readBoundary(Zelvane& game, const std::string& path, const std::string& failure) {
    if (!game.boundary.init(game.programFolder + path)) {
        Zelvane::fatalError(failure);
    }
}

TinkerToy& makeCraft(Zelvane& game) {
    auto* craft = new TinkerToy(&game.view, &game.pilotItf.blocks[0], &game.boundary,
                                &game.craftSounds, &game.random);
    // The list is an array of one made with new[], so it must be released with delete[] and the
    // craft separately with delete. The pointer is overwritten here, so an earlier list has to be
    // gone already.
    game.crafts = new TinkerToy* [1] { craft };
    return *craft;
}

TinkerToy& readCraft(Zelvane& game, const std::string& path, double x, double y, double angle,
                     const std::string& failure) {
    // The craft is in the game's list before its file is read.
    TinkerToy& craft = makeCraft(game);
    if (!craft.readModelFile(game.programFolder + path, x, y, angle)) {
        Zelvane::fatalError(failure);
    }
    return craft;
}

void destroyMission(Zelvane& game, const std::string& group, const std::string& unloadingLine,
                    const std::function<void()>& extras) {
    // The extras run before the common tear-down, so they must not count on anything it does.
    call(extras);
    game.destroyWorldCommon(group, unloadingLine);
    game.soundPlayer.stopAll();
}

bool setFixedSlot(TinkerToy& craft, int c, int m, double angle) {
    // Both indices are checked before the casts below, where a negative one would turn into a huge
    // unsigned index.
    if (m < 0 || m >= craft.nMasses || c < 0 || c >= craft.nConstraints) {
        consoleLine("TinkerToy::setConstraintSlotSwitched: index out of range.");
        return false;
    }
    TTConstraint& slot = craft.constraints[static_cast<std::size_t>(c)];
    slot.setTypeFixedSlot(&craft.masses[static_cast<std::size_t>(m)], angle, -1);
    slot.id = c;
    return true;
}

} // namespace mission
