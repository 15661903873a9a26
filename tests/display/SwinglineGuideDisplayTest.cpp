// Swingline's Slide flown on the real window as the parse-file guide tells a student with a
// keyboard (tests/e2e/SwinglineGuideTest.cpp flies it headless to its goal): a second after the
// last press, the craft slides right over the switched-off zapper, the board says "Zapper
// disabled..." or "Go for it!", and the guide's three displays stand under "Pilot Displays"
// (artefacts/swing2-guide-slide.png).
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "support/SwingGuideKeys.h"
#include "worlds/wSwing2.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace swing2;

TEST(SwinglineGuideDisplay, swing2_TheGuidesSlideAfterItsLastPress) {
    zeltest::ScriptedRun run;
    zeltest::prepareGuideSlide(run);
    run.enterWorld(1, kWorld);
    run.window = true;
    run.drawFrom = 1000000; // nothing drawn until the shot is near
    zeltest::GuideKeysPilot student(
        run, zeltest::readGuideKeys(zeltest::swinglineBlock("keys", "swingline-slide")),
        zeltest::guideFigure(zeltest::guidePart(kWorld), "with each press up to"));
    bool asked = false;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (game.currentWorld != kWorld || game.crafts == nullptr || asked) {
            return;
        }
        student.fly(game);
        if (student.done() && game.playClock.playTime > student.lastPress() + 1.0) {
            run.drawFrom = frame - 5;
            run.screenshot(frame + 3, "swing2-guide-slide",
                           [&run](Zelvane& shown, const zeltest::ScriptedRun::Shot& shot) {
                               const World& w = state();
                               std::string seen = std::to_string(shot.width > 0) + " " +
                                                  std::to_string(w.waves[0]->shown);
                               for (int d = 0; d < w.displayCount; ++d) {
                                   const std::string text = w.displayTexts[d].c_str();
                                   seen += "|" + text.substr(0, text.find(": "));
                               }
                               seen += "|" + zeltest::GuideKeysPilot::boardTexts(shown).front();
                               run.keep("shot", seen);
                           });
            run.closeWindow(frame + 5);
            asked = true;
        }
    };
    ASSERT_TRUE(run.play(30000).endedWith(0));
    EXPECT_EQ(run.kept("shot"), "1 0|under|corner|x|Zapper disabled...");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                        "swing2-guide-slide.png"));
}

} // namespace
