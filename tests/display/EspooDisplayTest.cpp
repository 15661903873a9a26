// Espoo (world 26) in a scripted run of the whole game on the real window: on "1. Ahchoo" the hand
// falls onto ring 1, swings, and a closed-loop pilot lets it go toward the finish net; the frame
// of its flight is kept as artefacts/espoo-L1-flight.png for a person to look at.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/EspooPilot.h"
#include "support/ScriptedRun.h"
#include "worlds/wTarzan.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

bool artefactSaved(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

std::string shippedEspooDefault() {
    std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/" + tarzan::kParseFile);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(EspooDisplay, Espoo_HandInFlightTowardTheNet) {
    zeltest::ScriptedRun run;
    run.writeProgram(std::string("parseDefaults/") + tarzan::kParseFile, shippedEspooDefault());
    run.enterWorld(1, tarzan::kWorld);
    run.window = true;
    run.drawFrom = 70001;
    int released = 0;
    int shot = 0;
    int lastFrame = 0;
    bool spaceDown = false;
    run.everyFrame = [&](Zelvane& game, int frame) {
        lastFrame = frame;
        if (spaceDown) {
            run.sendKey(false, SDLK_SPACE);
            spaceDown = false;
        }
        if (game.currentWorld != tarzan::kWorld || game.worldState != 2 || game.crafts == nullptr) {
            return;
        }
        const tarzan::WorldValues& w = tarzan::worldValues();
        const TTMass& hand = game.crafts[0]->masses[0];
        if (released == 0 && w.handFlying[0] == 0 && w.handHold[0] == 1 && hand.vx > 0.0 &&
            zeltest::espooPathReachesTheNet(hand.x, hand.y, hand.vx, hand.vy, *w.nets[0])) {
            run.sendKey(true, SDLK_SPACE, ' ');
            spaceDown = true;
            released = frame;
        }
        if (released > 0 && shot == 0 && w.handFlying[0] != 0) {
            shot = frame + 120; // 0.6 s into the flight
            run.drawFrom = shot - 3;
            run.screenshot(shot, "espoo-L1-flight", [&run](Zelvane& g, const auto&) {
                const TTMass& m = g.crafts[0]->masses[0];
                std::ostringstream seen;
                seen << (tarzan::worldValues().handFlying[0] != 0 ? "flying" : "held") << " "
                     << (m.vx > 0.0 ? "right" : "left") << " " << (m.x > 19.5 ? "past" : "before");
                run.keep("flight", seen.str());
            });
        }
    };
    run.screenshot(70001, "espoo-unused");
    run.endWhen = [&](Zelvane&) { return shot > 0 && lastFrame > shot; };
    ASSERT_TRUE(run.play(70000).endedWith(0));
    EXPECT_EQ(run.kept("flight").rfind("flying right", 0), 0u) << run.kept("flight");
    EXPECT_TRUE(artefactSaved("espoo-L1-flight"));
}

} // namespace
