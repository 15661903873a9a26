#include "framework/windows/WinResourceLoader.h"
#include "framework/windows/WinSound.h"
#include "framework/windows/WinSoundPlayer.h"
#include "platform/Clock.h"
#include "platform/MixerSoundEngine.h"
#include "support/Capture.h"
#include "support/FakeSoundEngine.h"
#include "support/SoundProbe.h"
#include "support/TempDir.h"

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
            EXPECT_EQ(zeltest::withoutTimePrefixes(output.text()),
                      "error loading sound 'x.ogg': No such file or directory\n");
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
// to decode its sounds there all the same (through the tests' probe, which can hold its decoder
// thread back). The player plays through an engine that counts the plays that wait.
class MixerSound : public testing::Test {
protected:
    void SetUp() override {
        zeltest::ProbedMixer opened = zeltest::openProbedMixer();
        ASSERT_NE(opened.engine, nullptr) << "the dummy audio driver did not open";
        engine = opened.engine.get();
        decoder = opened.decoder;
        auto owned = std::make_unique<zeltest::CountingSoundEngine>(std::move(opened.engine));
        counting = owned.get();
        player = std::make_unique<Tarn::WinSoundPlayer>(std::move(owned));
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
        decoded(static_cast<Tarn::WinSound&>(*sound).getSource());
        return sound;
    }

    void decoded(platform::SoundSource* source) { zeltest::waitUntilDecoded(*engine, source); }

    // Updates the player, as the game does, until the sound stops playing.
    void updateUntilQuiet(Tarn::Sound* sound) {
        while (player->isPlaying(sound)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            player->update();
        }
    }

    platform::MixerSoundEngine* engine = nullptr;
    zeltest::ProbeDecoder* decoder = nullptr;
    zeltest::CountingSoundEngine* counting = nullptr;
    std::unique_ptr<Tarn::WinSoundPlayer> player;
    Tarn::WinResourceLoader loader{"en", "", nullptr};
};

// The seconds of sound the mixer has mixed while a channel played, counted on its audio thread
// after each mixing buffer (SDL_mixer's post-mix hook): time as the sound plays it, however
// fast or slow the machine runs the dummy driver. A channel counts from its start, paused or
// not, to the buffer before the one its sound ends in.
class MixedWhilePlaying {
public:
    MixedWhilePlaying() { Mix_SetPostMix(&MixedWhilePlaying::mixed, this); }
    ~MixedWhilePlaying() { Mix_SetPostMix(nullptr, nullptr); }
    MixedWhilePlaying(const MixedWhilePlaying&) = delete;
    MixedWhilePlaying& operator=(const MixedWhilePlaying&) = delete;

    double seconds() const {
        return static_cast<double>(bytes_.load()) / (4.0 * platform::kMixerRate);
    }
    // Two mixing buffers (1024 frames each): the start's and the end's.
    static constexpr double kSlack = 2 * 1024.0 / platform::kMixerRate;

private:
    static void mixed(void* self, Uint8*, int length) {
        if (Mix_Playing(-1) > 0) {
            static_cast<MixedWhilePlaying*>(self)->bytes_ += length;
        }
    }
    std::atomic<long long> bytes_{0};
};

TEST_F(MixerSound, AGeneratedSoundPlaysToItsEnd) {
    std::unique_ptr<Tarn::Sound> sound = generated("pop");
    auto& winSound = static_cast<Tarn::WinSound&>(*sound);
    ASSERT_NE(winSound.getSource(), nullptr);
    const double length = winSound.getSource()->seconds();
    EXPECT_NEAR(length, 0.25, 0.01);

    MixedWhilePlaying mixed;
    player->play(sound.get(), 1.0f, false);
    EXPECT_TRUE(player->isPlaying(sound.get()));
    updateUntilQuiet(sound.get());
    // Played once, whole: a sound cut short, played twice or never seen to end falls outside.
    EXPECT_GE(mixed.seconds(), length - MixedWhilePlaying::kSlack);
    EXPECT_LE(mixed.seconds(), length + MixedWhilePlaying::kSlack);
    sound->release();
}

TEST_F(MixerSound, ALoopingSoundOutlivesItsLength) {
    std::unique_ptr<Tarn::Sound> sound = generated("pop");
    const double length = static_cast<Tarn::WinSound&>(*sound).getSource()->seconds();
    MixedWhilePlaying mixed;
    player->play(sound.get(), 1.0f, true);
    // Three lengths of sound mixed, updated as the game does: the loop is still going.
    while (mixed.seconds() < 3.0 * length) {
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
    EXPECT_GE(Mix_AllocateChannels(-1), 40);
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
    decoder->hold(true);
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
    EXPECT_EQ(counting->waited, 1);
    for (int frame = 0; frame < 3; ++frame) {
        player->update();
        EXPECT_TRUE(player->isPlaying(sound.get()));
        EXPECT_EQ(engine->mixerVolume(instance), -1); // no channel yet
        EXPECT_FLOAT_EQ(engine->getVolume(instance), 0.5f);
        EXPECT_EQ(Mix_Playing(-1), 0);
    }

    zeltest::StdoutCapture output;
    decoder->hold(false);
    decoded(source);
    player->update();
    EXPECT_EQ(engine->mixerVolume(instance), 64);
    EXPECT_TRUE(player->isPlaying(sound.get()));
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(output.text(), "") << "not skipped";
    EXPECT_FALSE(decoder->decodedOn(std::this_thread::get_id()));
    player->stop(sound.get());
    EXPECT_EQ(Mix_Playing(-1), 0);
    sound->release();
}

// A waiting instance takes a stop, a release, stopAll and the removal of its source as a sounding
// one does; a single pass whose sound is decoded too late for it (by the platform's clock, here
// the test's) is skipped, and the first skip of the sound is said.
TEST_F(MixerSound, AWaitingInstanceEndsAsASoundingOneDoes) {
    platform::ManualClock clock;
    platform::setClock(&clock);
    const auto late = [&clock](auto&, platform::SoundInstance, platform::SoundSource*) {
        clock.advance(static_cast<std::uint32_t>(platform::SoundEngine::kLatestStart * 1000) + 1);
    };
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
        {"a single pass decoded too late", false, late, false},
        {"a loop decoded as late", true, late, true},
        {"a single pass just in time", false,
         [&clock](auto&, platform::SoundInstance, platform::SoundSource*) {
             clock.advance(static_cast<std::uint32_t>(platform::SoundEngine::kLatestStart * 1000));
         },
         true},
        {"the same sound's single pass too late again", false, late, false},
    };
    zeltest::StdoutCapture output;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        decoder->hold(true);
        std::string why;
        platform::SoundSource* source = engine->addSource(file("pop"), why);
        ASSERT_NE(source, nullptr) << why;
        const platform::SoundInstance instance = engine->play(source, c.loop);
        ASSERT_TRUE(instance);
        engine->setVolume(instance, 0.5f);
        engine->unpause(instance);
        EXPECT_FALSE(engine->isFinished(instance));
        c.act(*engine, instance, source);
        const bool removed = engine->findSource(file("pop")) == nullptr;
        const bool released = std::string(c.name) == "released";
        // Ended for the caller at once when stopped or let go; otherwise it still waits.
        EXPECT_EQ(engine->isFinished(instance), !c.sounds || released ? c.loop : false);
        decoder->hold(false);
        if (!removed) {
            decoded(source);
        }
        player->update();
        EXPECT_EQ(engine->isFinished(instance), !c.sounds || released);
        EXPECT_EQ(engine->mixerVolume(instance), c.sounds && !released ? 64 : -1);
        EXPECT_EQ(Mix_Playing(-1), c.sounds ? 1 : 0);
        engine->stopAll();
        if (!removed) {
            engine->removeSource(source);
        }
    }
    platform::setClock(nullptr);
    const std::string said = output.text();
    EXPECT_EQ(zeltest::countOf(said, "MixerSoundEngine::update: " + file("pop") +
                                         " was decoded 0.25 s after its play"),
              1)
        << said;
    EXPECT_EQ(zeltest::countOf(said, "\n"), 1) << said;
    EXPECT_FALSE(decoder->decodedOn(std::this_thread::get_id()));
}

// A sound is decoded straight into the buffer it plays from, byte for byte what the mixer's
// own loader makes of the file (its one channel doubled for the stereo mixer).
TEST_F(MixerSound, DecodedSoundsAreWhatTheMixersOwnLoaderMakes) {
    for (const char* name : {"pop", "thrust", "cheer", "rolloverbc4"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(ZEL_PROGRAM_DIR) + "/res/sounds/" + name + ".ogg";
        std::string why;
        platform::SoundSource* source = engine->addSource(file, why);
        ASSERT_NE(source, nullptr) << why;
        ASSERT_LE(source->seconds(), platform::MixerSoundEngine::kStreamSeconds)
            << "decoded, not streamed";
        const std::vector<std::uint8_t> samples = decoder->samples(file);
        decoded(source);
        Mix_Chunk* own = Mix_LoadWAV(file.c_str());
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), own->abuf, own->abuf + own->alen));
        EXPECT_NEAR(source->seconds(), own->alen / 4.0 / platform::kMixerRate, 1e-6);
        Mix_FreeChunk(own);
        engine->removeSource(source);
    }
}

// What the mixer plays of the source: the chunk on the channel its instance starts on, found
// through SDL_mixer itself (the instance is the only one playing).
std::vector<std::uint8_t> playedSamples(platform::MixerSoundEngine& engine,
                                        platform::SoundSource* source,
                                        platform::SoundInstance& instance) {
    while (!engine.isDecoded(source)) {
        std::this_thread::yield();
    }
    instance = engine.play(source, false);
    EXPECT_GE(engine.mixerVolume(instance), 0) << "the play waited";
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
        const Mix_Chunk* chunk = Mix_GetChunk(channel);
        if (Mix_Playing(channel) != 0 && chunk != nullptr) {
            return std::vector<std::uint8_t>(chunk->abuf, chunk->abuf + chunk->alen);
        }
    }
    ADD_FAILURE() << "no channel plays the source";
    return {};
}

// On the dummy driver, where nothing is heard, the engine's own decoder makes a sound silence of
// the length its file decodes to, and it plays and ends as a decoded one does; an engine given
// the file decoder decodes it there.
TEST(MixerSoundUnheard, SoundsAreSilenceOfTheirLengthUnlessDecodingIsAskedFor) {
    const std::string file = std::string(ZEL_PROGRAM_DIR) + "/res/sounds/pop.ogg";
    for (const bool decodes : {false, true}) {
        SCOPED_TRACE(decodes ? "decoding" : "silent");
        auto engine = decodes ? platform::MixerSoundEngine::open(platform::fileDecoder())
                              : platform::MixerSoundEngine::open();
        ASSERT_NE(engine, nullptr);
        std::string why;
        platform::SoundSource* source = engine->addSource(file, why);
        ASSERT_NE(source, nullptr) << why;
        platform::SoundInstance instance;
        const std::vector<std::uint8_t> samples = playedSamples(*engine, source, instance);
        Mix_Chunk* own = Mix_LoadWAV(file.c_str());
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(samples.size(), own->alen);
        EXPECT_EQ(std::equal(samples.begin(), samples.end(), own->abuf), decodes);
        EXPECT_EQ(std::count(samples.begin(), samples.end(), 0) == std::ptrdiff_t(own->alen),
                  !decodes);
        Mix_FreeChunk(own);

        engine->unpause(instance);
        EXPECT_EQ(Mix_Playing(-1), 1);
        while (!engine->isFinished(instance)) {
            engine->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        engine->removeSource(source);
    }
}

// A song is streamed from its file, never decoded ahead: it plays, loops, takes its volume and
// ends as a sound does, and the next song ends the one playing, as the game's songs take turns.
TEST_F(MixerSound, SongsAreStreamedOneAtATime) {
    const std::string folder = std::string(ZEL_PROGRAM_DIR) + "/res/music/";
    std::string why;
    platform::SoundSource* first = engine->addSource(folder + "jelly.ogg", why);
    platform::SoundSource* second = engine->addSource(folder + "n2.ogg", why);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(first->seconds(), platform::MixerSoundEngine::kStreamSeconds);
    // The decoder takes its sources in the order they were added: a sound added after the songs
    // is decoded after them, had they been queued.
    platform::SoundSource* after = engine->addSource(file("pop"), why);
    ASSERT_NE(after, nullptr);
    decoded(after);
    EXPECT_FALSE(decoder->hasDecoded(folder + "jelly.ogg"));
    EXPECT_FALSE(decoder->hasDecoded(folder + "n2.ogg"));

    const platform::SoundInstance a = engine->play(first, true);
    ASSERT_TRUE(a);
    // It plays on the music channel, not on a mixing channel.
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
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
    engine->removeSource(after);
}

// Every sound the game ships decodes on the engine's decoder thread, none on the thread that adds
// and plays them.
TEST_F(MixerSound, TheGamesSoundsDecodeOnTheDecoderThreadOnly) {
    std::vector<platform::SoundSource*> sources;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ZEL_PROGRAM_DIR) + "/res/sounds")) {
        std::string why;
        if (platform::SoundSource* source = engine->addSource(entry.path().string(), why);
            source != nullptr && source->seconds() <= platform::MixerSoundEngine::kStreamSeconds) {
            sources.push_back(source);
        }
    }
    ASSERT_GT(sources.size(), 20u);
    for (platform::SoundSource* source : sources) {
        decoded(source);
        EXPECT_TRUE(decoder->hasDecoded(source->name())) << source->name();
        EXPECT_FALSE(decoder->samples(source->name()).empty()) << source->name();
        engine->removeSource(source);
    }
    EXPECT_FALSE(decoder->decodedOn(std::this_thread::get_id()));
}

// A sound file damaged as a copy or a disk damages one is named, with its path as on disk and
// what is wrong, when it is loaded or when it is decoded: whether it plays what it holds or
// nothing, none is taken without a word.
TEST_F(MixerSound, EveryDamagedSoundIsNamedWithItsFileAndWhy) {
    struct Damage {
        const char* name;
        std::function<std::string(std::string)> make;
        std::vector<std::string> said; // what the line may say is wrong
    };
    const auto cut = [](double share) {
        return [share](std::string bytes) {
            bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
            return bytes;
        };
    };
    const Damage damages[] = {
        // A short sound's one page of sound may be what the cut takes.
        {"cut to a quarter", cut(0.25), {"cut short", "damaged", "without a length"}},
        {"cut to half", cut(0.5), {"cut short", "damaged", "without a length"}},
        {"cut to nine tenths", cut(0.9), {"cut short", "damaged", "without a length"}},
        {"cut within its first page",
         [](std::string bytes) { return bytes.substr(0, 40); },
         {"no sound file the mixer reads"}},
        {"a stretch zeroed in the middle",
         [](std::string bytes) {
             const std::size_t from = bytes.size() / 2;
             for (std::size_t i = from; i < from + 64 && i < bytes.size(); ++i) {
                 bytes[i] = '\0';
             }
             return bytes;
         },
         // Its last page may be what was zeroed.
         {"damaged", "cut short", "without a length"}},
    };
    zeltest::TempDir dir;
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ZEL_PROGRAM_DIR) + "/res/sounds")) {
        const std::string whole = zeltest::readFile(entry.path().string());
        for (const Damage& damage : damages) {
            const std::string name = entry.path().stem().string() + "-" + std::to_string(files++);
            dir.write(name + ".ogg", damage.make(whole));
            const std::string path = dir.file(name);
            SCOPED_TRACE(path + ".ogg, " + damage.name);
            zeltest::StdoutCapture output;
            std::unique_ptr<Tarn::Sound> sound = loader.createSound(path);
            if (sound->acquire()) {
                platform::SoundSource* source = static_cast<Tarn::WinSound&>(*sound).getSource();
                decoded(source);
            }
            const std::string said = zeltest::withoutTimePrefixes(output.text());
            EXPECT_NE(said.find(path + ".ogg"), std::string::npos) << said;
            EXPECT_TRUE(std::any_of(
                damage.said.begin(), damage.said.end(),
                [&said](const std::string& why) { return said.find(why) != std::string::npos; }))
                << said;
            sound->release();
        }
    }
    EXPECT_GT(files, 100);
}

TEST_F(MixerSound, UnreadableFilesGiveNoSourceAndSayWhy) {
    std::string why;
    EXPECT_EQ(engine->addSource(std::string(ZEL_SOURCE_DIR) + "/README.md", why), nullptr);
    EXPECT_EQ(why.rfind("no sound file the mixer reads (", 0), 0u) << why;
    why.clear();
    EXPECT_EQ(engine->addSource("/nonexistent/x.ogg", why), nullptr);
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_EQ(platform::MixerSoundEngine::open(), nullptr); // one at a time
}

} // namespace
