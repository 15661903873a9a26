#include "framework/windows/WinResourceLoader.h"
#include "framework/windows/WinSound.h"
#include "framework/windows/WinSoundPlayer.h"
#include "platform/MixerSoundEngine.h"
#include "support/Capture.h"
#include "support/ChildProcess.h"
#include "support/FakeSoundEngine.h"

#include <SDL_mixer.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using zeltest::FakeSoundEngine;
using zeltest::StdoutCapture;

TEST(SoundResource, LoaderTriesTheLanguagesThenThePlainFile) {
    struct Case {
        const char* language;
        const char* fallback;
        std::vector<std::string> files; // readable ones
        std::vector<std::string> tried;
        const char* used; // nullptr when none loads
    };
    const Case cases[] = {
        {"de", "en", {"x.ogg"}, {"x.de.ogg", "x.en.ogg", "x.ogg"}, "x.ogg"},
        {"de", "en", {"x.en.ogg", "x.ogg"}, {"x.de.ogg", "x.en.ogg"}, "x.en.ogg"},
        {"en", "", {"x.ogg"}, {"x.en.ogg", "x.ogg"}, "x.ogg"},
        {"en", "", {}, {"x.en.ogg", "x.ogg"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "/" + c.fallback);
        FakeSoundEngine engine;
        for (const std::string& file : c.files) {
            engine.addFile(file);
        }
        Tarn::WinResourceLoader loader(c.language, c.fallback, nullptr);
        loader.setSoundEngine(&engine);
        std::unique_ptr<Tarn::Sound> sound = loader.createSound("x");
        auto& winSound = static_cast<Tarn::WinSound&>(*sound);
        EXPECT_FLOAT_EQ(winSound.fadeStart, -1.0f);

        StdoutCapture output;
        EXPECT_EQ(sound->acquire(), c.used != nullptr);
        EXPECT_EQ(sound->getReferenceCount(), 1);
        EXPECT_EQ(engine.tried, c.tried);
        if (c.used != nullptr) {
            ASSERT_NE(winSound.getSource(), nullptr);
            EXPECT_EQ(winSound.getSource()->name(), c.used);
            EXPECT_EQ(output.text(), "");
        } else {
            EXPECT_EQ(winSound.getSource(), nullptr);
            EXPECT_EQ(zeltest::withoutTimePrefixes(output.text()), "error loading sound 'x'\n");
        }
        sound->release();
        EXPECT_EQ(sound->getReferenceCount(), 0);
        EXPECT_EQ(winSound.getSource(), nullptr);
    }
}

// Without an audio device the environment says once that the game runs without sound; the
// loader then neither looks for a sound's file nor says anything about it.
TEST(SoundResource, WithoutAnEngineNoSoundLoadsAndNoneIsMentioned) {
    Tarn::WinResourceLoader loader("en", "", nullptr);
    std::unique_ptr<Tarn::Sound> sound = loader.createSound("x");
    StdoutCapture output;
    EXPECT_FALSE(sound->acquire());
    EXPECT_EQ(output.text(), "");
    EXPECT_EQ(static_cast<Tarn::WinSound&>(*sound).getSource(), nullptr);
}

TEST(SoundResource, UnloadStopsThePlayingSoundAndGivesBackItsSource) {
    FakeSoundEngine engine;
    engine.addFile("x.ogg");
    Tarn::WinResourceLoader loader("en", "", nullptr);
    loader.setSoundEngine(&engine);
    std::unique_ptr<Tarn::Sound> sound = loader.createSound("x");
    ASSERT_TRUE(sound->acquire());
    EXPECT_TRUE(sound->acquire()); // counted twice, loaded once
    auto& winSound = static_cast<Tarn::WinSound&>(*sound);
    winSound.currentInstance = engine.play(winSound.getSource(), true);
    engine.unpause(winSound.currentInstance);

    sound->release();
    EXPECT_TRUE(engine.isSounding(engine.findSource("x.ogg")));
    // A device reset leaves sounds alone.
    EXPECT_TRUE(sound->load(false));
    sound->unload(false);
    EXPECT_NE(winSound.getSource(), nullptr);

    sound->release();
    EXPECT_FALSE(winSound.currentInstance);
    EXPECT_EQ(engine.findSource("x.ogg"), nullptr);
    EXPECT_EQ(engine.events,
              (std::vector<std::string>{"play x.ogg loop", "stop x.ogg", "remove x.ogg"}));
    EXPECT_EQ(engine.liveInstances(), 0);
}

// The real mixer on SDL's dummy audio driver, which plays in real time without a device, asked
// to decode its sounds there all the same.
class MixerSound : public testing::Test {
protected:
    void SetUp() override {
        auto opened = platform::MixerSoundEngine::open(true);
        ASSERT_NE(opened, nullptr) << "the dummy audio driver did not open";
        engine = opened.get();
        player = std::make_unique<Tarn::WinSoundPlayer>(std::move(opened));
        loader.setSoundEngine(engine);
    }

    static std::string file(const std::string& name) {
        return std::string(ZEL_PROGRAM_DIR) + "/res/sounds/" + name + ".ogg";
    }

    // The generated sound of that name, loaded and decoded, so that its plays start at once.
    std::unique_ptr<Tarn::Sound> generated(const std::string& name) {
        std::unique_ptr<Tarn::Sound> sound =
            loader.createSound(std::string(ZEL_PROGRAM_DIR) + "/res/sounds/" + name);
        EXPECT_TRUE(sound->acquire());
        engine->samples(static_cast<Tarn::WinSound&>(*sound).getSource());
        return sound;
    }

    // Updates the player until the source is decoded; false when it takes too long.
    bool updateUntilDecoded(platform::SoundSource* source) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!engine->isDecoded(source)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        player->update();
        return true;
    }

    // Updates the player until the sound stops playing; the seconds that took, or -1.
    double secondsUntilQuiet(Tarn::Sound* sound) {
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            player->update();
            if (!player->isPlaying(sound)) {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                    .count();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1.0;
    }

    platform::MixerSoundEngine* engine = nullptr;
    std::unique_ptr<Tarn::WinSoundPlayer> player;
    Tarn::WinResourceLoader loader{"en", "", nullptr};
};

TEST_F(MixerSound, AGeneratedSoundPlaysToItsEnd) {
    std::unique_ptr<Tarn::Sound> sound = generated("pop");
    auto& winSound = static_cast<Tarn::WinSound&>(*sound);
    ASSERT_NE(winSound.getSource(), nullptr);
    const double length = winSound.getSource()->seconds();
    EXPECT_NEAR(length, 0.25, 0.01);

    player->play(sound.get(), 1.0f, false);
    EXPECT_TRUE(player->isPlaying(sound.get()));
    const double took = secondsUntilQuiet(sound.get());
    ASSERT_GE(took, 0.0) << "still playing";
    // The audio thread plays in real time, though the driver takes its first few mixing
    // buffers (23 ms each) at once and the end is seen as the last buffer is mixed. The upper
    // bound leaves room for a loaded machine, yet a sound played twice or never seen to end
    // falls outside it.
    EXPECT_GE(took, length - 0.1);
    EXPECT_LE(took, 2.0 * length + 1.0);
    sound->release();
}

TEST_F(MixerSound, ALoopingSoundOutlivesItsLength) {
    std::unique_ptr<Tarn::Sound> sound = generated("pop");
    const double length = static_cast<Tarn::WinSound&>(*sound).getSource()->seconds();
    player->play(sound.get(), 1.0f, true);
    // Three lengths of real time, updated as the game does: the loop is still going.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
           3.0 * length) {
        player->update();
        ASSERT_TRUE(player->isPlaying(sound.get()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(engine->isFinished(static_cast<Tarn::WinSound&>(*sound).currentInstance));
    player->stop(sound.get());
    EXPECT_FALSE(player->isPlaying(sound.get()));
    sound->release();
}

TEST_F(MixerSound, InstancesOnReusedChannelsStayApart) {
    std::unique_ptr<Tarn::Sound> loop = generated("thrust");
    std::unique_ptr<Tarn::Sound> blip = generated("rolloverbc4");
    auto* source = static_cast<Tarn::WinSound&>(*blip).getSource();

    // Far more looping instances than the mixer's first channels: it makes more.
    std::vector<platform::SoundInstance> instances;
    for (int i = 0; i < 40; ++i) {
        instances.push_back(engine->play(source, true));
        ASSERT_TRUE(instances.back());
    }
    EXPECT_GE(engine->channelCount(), 40);
    for (platform::SoundInstance instance : instances) {
        engine->stop(instance);
        EXPECT_TRUE(engine->isFinished(instance));
        engine->release(instance);
    }

    // A stopped instance's channel plays the next sound; the old instance can't touch it.
    const platform::SoundInstance old = engine->play(source, false);
    engine->stop(old);
    player->play(loop.get(), 0.5f, true);
    const platform::SoundInstance current = static_cast<Tarn::WinSound&>(*loop).currentInstance;
    engine->setVolume(old, 0.1f);
    engine->stop(old);
    EXPECT_TRUE(player->isPlaying(loop.get()));
    EXPECT_EQ(engine->mixerVolume(old), -1);
    EXPECT_EQ(engine->mixerVolume(current), 64);

    // Master and instance volumes stay floats; the mixer gets their product.
    player->setMasterVolume(0.3f);
    player->setVolume(loop.get(), 0.7f);
    EXPECT_FLOAT_EQ(player->getMasterVolume(), 0.3f);
    EXPECT_FLOAT_EQ(engine->getVolume(current), 0.7f);
    EXPECT_EQ(engine->mixerVolume(current), 27); // 0.21 of 128
    player->setMasterVolume(0.0f);
    player->setMasterVolume(1.0f);
    EXPECT_FLOAT_EQ(engine->getVolume(current), 0.7f);
    EXPECT_EQ(engine->mixerVolume(current), 90);
    // A volume outside [0, 1] (a share of thrust above the most, or a negative one) plays at
    // the nearest end.
    const std::pair<float, int> held[] = {
        {1.6f, 128}, {-0.6f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& [volume, mixer] : held) {
        player->setVolume(loop.get(), volume);
        EXPECT_EQ(engine->mixerVolume(current), mixer) << volume;
    }

    player->stopAll();
    EXPECT_FALSE(player->isPlaying(loop.get()));
    loop->release();
    blip->release();
}

TEST_F(MixerSound, RemovingASourceEndsItsInstances) {
    std::unique_ptr<Tarn::Sound> sound = generated("thrust");
    player->play(sound.get(), 1.0f, true);
    const platform::SoundInstance instance = static_cast<Tarn::WinSound&>(*sound).currentInstance;
    engine->removeSource(static_cast<Tarn::WinSound&>(*sound).getSource());
    EXPECT_TRUE(engine->isFinished(instance));
    static_cast<Tarn::WinSound&>(*sound).setSource(engine, nullptr);
    sound->release();
}

// A play that comes before its sound is decoded returns at once: the instance waits, playing as
// far as the player can tell, with the volume it was given, and starts, unpaused, at the first
// update after the decoder thread has decoded the sound. No sound is decoded on the thread that
// plays.
TEST_F(MixerSound, APlayBeforeItsSoundIsDecodedWaitsAndStartsAtAnUpdate) {
    engine->holdDecoder(true);
    std::unique_ptr<Tarn::Sound> sound =
        loader.createSound(std::string(ZEL_PROGRAM_DIR) + "/res/sounds/thrust");
    ASSERT_TRUE(sound->acquire());
    auto& winSound = static_cast<Tarn::WinSound&>(*sound);
    platform::SoundSource* source = winSound.getSource();
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(engine->isDecoded(source));

    player->play(sound.get(), 0.5f, true);
    const platform::SoundInstance instance = winSound.currentInstance;
    ASSERT_TRUE(instance);
    EXPECT_EQ(engine->waitedPlays(), 1);
    for (int frame = 0; frame < 3; ++frame) {
        player->update();
        EXPECT_TRUE(player->isPlaying(sound.get()));
        EXPECT_EQ(engine->mixerVolume(instance), -1); // no channel yet
        EXPECT_FLOAT_EQ(engine->getVolume(instance), 0.5f);
        EXPECT_EQ(Mix_Playing(-1), 0);
    }

    engine->holdDecoder(false);
    ASSERT_TRUE(updateUntilDecoded(source));
    EXPECT_EQ(engine->mixerVolume(instance), 64);
    EXPECT_TRUE(player->isPlaying(sound.get()));
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(engine->skippedPlays(), 0);
    EXPECT_EQ(engine->decodesElsewhere(), 0);
    player->stop(sound.get());
    EXPECT_EQ(Mix_Playing(-1), 0);
    sound->release();
}

// A waiting instance takes a stop, a release, stopAll and the removal of its source as a sounding
// one does; a single pass whose sound is decoded too late for it is skipped.
TEST_F(MixerSound, AWaitingInstanceEndsAsASoundingOneDoes) {
    using Act = std::function<void(platform::MixerSoundEngine&, platform::SoundInstance,
                                   platform::SoundSource*)>;
    struct Case {
        const char* name;
        bool loop;
        Act act;
        bool sounds; // whether the instance starts once its sound is decoded
    };
    const Case cases[] = {
        {"stopped", true,
         [](auto& e, platform::SoundInstance i, platform::SoundSource*) { e.stop(i); }, false},
        // A released instance is no longer the caller's, yet it plays to its end.
        {"released", true,
         [](auto& e, platform::SoundInstance i, platform::SoundSource*) { e.release(i); }, true},
        {"all stopped", true,
         [](auto& e, platform::SoundInstance, platform::SoundSource*) { e.stopAll(); }, false},
        {"source removed", true,
         [](auto& e, platform::SoundInstance, platform::SoundSource* s) { e.removeSource(s); },
         false},
        {"a single pass decoded too late", false,
         [](auto&, platform::SoundInstance, platform::SoundSource*) {
             std::this_thread::sleep_for(
                 std::chrono::duration<double>(platform::SoundEngine::kLatestStart + 0.1));
         },
         false},
    };
    int skipped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->holdDecoder(true);
        platform::SoundSource* source = engine->addSource(file("pop"));
        ASSERT_NE(source, nullptr);
        const platform::SoundInstance instance = engine->play(source, c.loop);
        ASSERT_TRUE(instance);
        engine->setVolume(instance, 0.5f);
        engine->unpause(instance);
        EXPECT_FALSE(engine->isFinished(instance));
        c.act(*engine, instance, source);
        const bool removed = engine->findSource(file("pop")) == nullptr;
        // Ended for the caller at once (a released one too: the caller let it go); only the
        // single pass still waits.
        EXPECT_EQ(engine->isFinished(instance), c.loop);
        engine->holdDecoder(false);
        if (removed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            player->update();
        } else {
            ASSERT_TRUE(updateUntilDecoded(source));
        }
        EXPECT_TRUE(engine->isFinished(instance));
        EXPECT_EQ(engine->mixerVolume(instance), -1);
        EXPECT_EQ(Mix_Playing(-1), c.sounds ? 1 : 0);
        skipped += c.loop ? 0 : 1;
        EXPECT_EQ(engine->skippedPlays(), skipped);
        engine->stopAll();
        if (!removed) {
            engine->removeSource(source);
        }
    }
    EXPECT_EQ(engine->decodesElsewhere(), 0);
}

// A sound is decoded straight into the buffer it plays from, byte for byte what the mixer's
// own loader makes of the file (its one channel doubled for the stereo mixer).
TEST_F(MixerSound, DecodedSoundsAreWhatTheMixersOwnLoaderMakes) {
    for (const char* name : {"pop", "thrust", "cheer", "rolloverbc4"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(ZEL_PROGRAM_DIR) + "/res/sounds/" + name + ".ogg";
        platform::SoundSource* source = engine->addSource(file);
        ASSERT_NE(source, nullptr);
        EXPECT_FALSE(platform::MixerSoundEngine::isStreamed(source));
        const std::vector<std::uint8_t> samples = engine->samples(source);
        EXPECT_TRUE(engine->isDecoded(source));
        Mix_Chunk* own = Mix_LoadWAV(file.c_str());
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), own->abuf, own->abuf + own->alen));
        EXPECT_NEAR(source->seconds(), own->alen / 4.0 / platform::kMixerRate, 1e-6);
        Mix_FreeChunk(own);
        engine->removeSource(source);
    }
}

// On the dummy driver, where nothing is heard, a sound is silence of the length its file
// decodes to, and plays and ends as a decoded one does; a decoding engine decodes it there.
TEST(MixerSoundUnheard, SoundsAreSilenceOfTheirLengthUnlessDecodingIsAskedFor) {
    const std::string file = std::string(ZEL_PROGRAM_DIR) + "/res/sounds/pop.ogg";
    for (const bool decodes : {false, true}) {
        SCOPED_TRACE(decodes ? "decoding" : "silent");
        auto engine = platform::MixerSoundEngine::open(decodes);
        ASSERT_NE(engine, nullptr);
        platform::SoundSource* source = engine->addSource(file);
        ASSERT_NE(source, nullptr);
        const std::vector<std::uint8_t> samples = engine->samples(source);
        Mix_Chunk* own = Mix_LoadWAV(file.c_str());
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(samples.size(), own->alen);
        EXPECT_EQ(std::equal(samples.begin(), samples.end(), own->abuf), decodes);
        EXPECT_EQ(std::count(samples.begin(), samples.end(), 0) == std::ptrdiff_t(own->alen),
                  !decodes);
        Mix_FreeChunk(own);

        const platform::SoundInstance instance = engine->play(source, false);
        ASSERT_TRUE(instance);
        engine->unpause(instance);
        EXPECT_EQ(Mix_Playing(-1), 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!engine->isFinished(instance) && std::chrono::steady_clock::now() < deadline) {
            engine->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(engine->isFinished(instance));
        EXPECT_EQ(engine->waitedPlays(), 0);
        engine->removeSource(source);
    }
}

// A song is streamed from its file, never decoded ahead: it plays, loops, takes its volume and
// ends as a sound does, and the next song ends the one playing, as the game's songs take turns.
TEST_F(MixerSound, SongsAreStreamedOneAtATime) {
    const std::string folder = std::string(ZEL_PROGRAM_DIR) + "/res/music/";
    platform::SoundSource* first = engine->addSource(folder + "jelly.ogg");
    platform::SoundSource* second = engine->addSource(folder + "n2.ogg");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(platform::MixerSoundEngine::isStreamed(first));
    EXPECT_GT(first->seconds(), platform::MixerSoundEngine::kStreamSeconds);
    EXPECT_TRUE(engine->samples(first).empty());

    const platform::SoundInstance a = engine->play(first, true);
    ASSERT_TRUE(a);
    engine->unpause(a);
    engine->setVolume(a, 0.5f);
    EXPECT_EQ(engine->mixerVolume(a), 64);
    // Real time on the dummy driver: the looping song goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(engine->isFinished(a));

    const platform::SoundInstance b = engine->play(second, false);
    ASSERT_TRUE(b);
    EXPECT_TRUE(engine->isFinished(a));
    EXPECT_EQ(engine->mixerVolume(a), -1);
    engine->setVolume(a, 0.1f); // reaches nothing
    EXPECT_EQ(engine->mixerVolume(b), 128);
    engine->setMasterVolume(0.25f);
    EXPECT_EQ(engine->mixerVolume(b), 32);
    engine->unpause(b);
    EXPECT_FALSE(engine->isFinished(b));
    engine->stop(b);
    EXPECT_TRUE(engine->isFinished(b));

    // Removing a playing song ends its instance too.
    const platform::SoundInstance c = engine->play(first, false);
    engine->unpause(c);
    engine->removeSource(first);
    EXPECT_TRUE(engine->isFinished(c));
    engine->removeSource(second);
}

// A fork (a test's child) while the decoder thread decodes the game's sounds waits for the decode
// under way: the child inherits no lock that thread held, its allocator's included, so threads
// the child starts allocate freely. In the parent the decoder goes on with the rest. (Without
// the wait, a sanitizer build's child hung in most runs: its allocator is not locked around a
// fork.)
TEST_F(MixerSound, AForkWhileSoundsDecodeLeavesTheChildFreeToAllocate) {
    std::vector<platform::SoundSource*> sources;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ZEL_PROGRAM_DIR) + "/res/sounds")) {
        if (platform::SoundSource* source = engine->addSource(entry.path().string());
            source != nullptr && !platform::MixerSoundEngine::isStreamed(source)) {
            sources.push_back(source);
        }
    }
    ASSERT_GT(sources.size(), 20u);
    for (int fork = 0; fork < 5; ++fork) {
        SCOPED_TRACE(fork);
        const zeltest::ChildRun child = zeltest::runInChild([] {
            // A child left waiting for a lock nobody holds any more ends instead of hanging.
            ::alarm(20);
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t) {
                threads.emplace_back([] {
                    std::vector<std::unique_ptr<char[]>> blocks;
                    for (std::size_t size = 8; size <= (1u << 20); size += size / 4 + 8) {
                        blocks.push_back(std::make_unique<char[]>(size));
                    }
                });
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
        });
        EXPECT_TRUE(child.exited) << "ended by signal " << child.signal;
        EXPECT_EQ(child.status, 0);
    }
    for (platform::SoundSource* source : sources) {
        EXPECT_FALSE(engine->samples(source).empty()) << source->name();
        engine->removeSource(source);
    }
    EXPECT_EQ(engine->decodesElsewhere(), 0);
}

TEST_F(MixerSound, UnreadableFilesGiveNoSource) {
    EXPECT_EQ(engine->addSource(std::string(ZEL_SOURCE_DIR) + "/README.md"), nullptr);
    EXPECT_EQ(engine->addSource("/nonexistent/x.ogg"), nullptr);
    EXPECT_EQ(platform::MixerSoundEngine::open(), nullptr); // one at a time
}

} // namespace
