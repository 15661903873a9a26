// The game without an audio device: it says so once and plays on in silence, looking for none of
// its sounds.
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace {

int occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

TEST(menuE2E, WithoutAnAudioDeviceTheGameSaysSoOnceAndLoadsNoSound) {
    // No audio driver of that name exists: the audio device does not open, as on a machine
    // without one.
    zeltest::ScopedEnv driver("SDL_AUDIODRIVER", "no-audio-device");
    zeltest::ScriptedRun run;
    run.closeWindow(30);
    const zeltest::RunOutcome outcome = run.play(100);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(outcome.lastWorld, 0);
    EXPECT_EQ(occurrences(outcome.console, "no audio device: the game runs without sound\n"), 1)
        << outcome.tail(40);
    EXPECT_EQ(occurrences(outcome.console, "error loading sound"), 0) << outcome.tail(40);
    // The reason, from the sound engine, comes just before.
    EXPECT_NE(outcome.console.find("MixerSoundEngine::open: unable to start audio"),
              std::string::npos);
}

} // namespace
