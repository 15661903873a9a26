/*
 * Checks that the sound ids fetched by SoundPlayer::loadSounds match the resource manifest and
 * real sound files. The first test reads the manifest itself, hands loadSounds a fetch function
 * that loads each file through a mixer engine, and then examines the loaded sources. The second
 * test starts the environment, loads the group "common" and calls loadSounds without arguments, so
 * that the same tables are filled from the resource manager.
 */
#include "framework/ResourceManager.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinResourceLoader.h"
#include "framework/windows/WinSound.h"
#include "framework/windows/WinSoundPlayer.h"
#include "platform/MixerSoundEngine.h"
#include "support/Capture.h"
#include "support/IdleGame.h"
#include "support/RecordingVideo.h"
#include "support/TempDir.h"
#include "toolkit/SoundPlayer.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace {

// The files the built manifest declares in the group "common", by id (paths without
// extension, below the program folder).
std::map<std::string, std::string> commonSounds() {
    std::map<std::string, std::string> paths;
    TiXmlDocument manifest;
    const std::string file = std::string(ZEL_PROGRAM_DIR) + "/res/resources.xml";
    // On failure the map stays empty, so the caller also reports each id it looks up.
    if (!manifest.LoadFile(file.c_str())) {
        ADD_FAILURE() << "cannot read " << file;
        return paths;
    }
    for (const TiXmlElement* group = manifest.RootElement()->FirstChildElement("resources");
         group != nullptr; group = group->NextSiblingElement("resources")) {
        if (group->Attribute("id") == nullptr || std::string(group->Attribute("id")) != "common") {
            continue;
        }
        // The prefix starts empty in each group and holds for the sounds that follow a SetDefaults
        // entry, until the next one replaces it; the order of entries therefore matters.
        std::string prefix;
        for (const TiXmlElement* entry = group->FirstChildElement(); entry != nullptr;
             entry = entry->NextSiblingElement()) {
            if (entry->ValueStr() == "SetDefaults") {
                prefix = entry->Attribute("path");
                // The path is made relative to the program folder: "./sounds" becomes "sounds/",
                // and a plain "." becomes an empty prefix.
                if (prefix.rfind("./", 0) == 0) {
                    prefix = prefix.substr(2);
                }
                prefix = prefix == "." ? "" : prefix + "/";
            } else if (entry->ValueStr() == "sound") {
                paths[entry->Attribute("id")] = prefix + entry->Attribute("path");
            }
        }
    }
    return paths;
}

// Every id the tables fetch is declared in the manifest, and its file loads in the mixer.
TEST(SoundManifest, EveryIdTheTablesFetchHasItsFile) {
    const std::map<std::string, std::string> declared = commonSounds();
    // The loader gets a plain pointer to this engine, so the engine is declared first and
    // destroyed last of the two.
    auto engine = platform::MixerSoundEngine::open();
    ASSERT_NE(engine, nullptr);
    Tarn::WinResourceLoader loader("en", "", nullptr);
    loader.setSoundEngine(engine.get());
    Tarn::WinSoundPlayer player(nullptr);

    // Owns the sounds, while the tables receive plain pointers to them. Being declared before the
    // tables, it is destroyed after them.
    std::map<std::string, std::unique_ptr<Tarn::Sound>> loaded;
    SoundPlayer tables;
    zeltest::StdoutCapture output;
    tables.loadSounds(&player, [&](const std::string& id) -> Tarn::Sound* {
        auto path = declared.find(id);
        if (path == declared.end()) {
            ADD_FAILURE() << id << " is not in the group common";
            return nullptr;
        }
        // An id fetched again finds its entry filled and returns the same sound, so each file is
        // loaded and acquired once.
        auto& sound = loaded[id];
        if (!sound) {
            sound = loader.createSound(std::string(ZEL_PROGRAM_DIR) + "/" + path->second);
            EXPECT_TRUE(sound->acquire()) << id;
        }
        return sound.get();
    });
    // The whole output must be this one line, so an extra message from loading fails the test too.
    EXPECT_EQ(zeltest::withoutTimePrefixes(output.text()),
              "*** permission to play all sounds/music\n");
    // Counts distinct ids, since repeated fetches share one entry. The number has to change when
    // the tables gain or lose an id.
    EXPECT_EQ(loaded.size(), 104u);
    for (auto& [id, sound] : loaded) {
        const platform::SoundSource* source = static_cast<Tarn::WinSound&>(*sound).getSource();
        // Stops the test here on a null source, which the next checks would dereference.
        ASSERT_NE(source, nullptr) << id;
        EXPECT_GT(source->seconds(), 0.1f) << id;
        // The songs, and only they, are long enough to be streamed: the mixer streams one sound
        // at a time, and the game plays one song at a time.
        EXPECT_EQ(source->seconds() > platform::MixerSoundEngine::kStreamSeconds,
                  id.rfind("MUSIC_", 0) == 0)
            << id << ", " << source->seconds() << " s";
        // Gives back the acquire made in the fetch function.
        sound->release();
    }
}

// The game calls loadSounds without arguments once the group "common" is loaded: the tables
// then fetch from the environment's resources and play through its player.
TEST(SoundManifest, TheGamesOwnLoadTakesTheEnvironmentsSounds) {
    zeltest::TempDir folder{true};
    zeltest::ScopedEnv home{"HOME", folder.path().c_str()};
    // With no XDG_DATA_HOME, the standard data folder lies below HOME, which is the temporary
    // folder here.
    zeltest::ScopedEnv dataHome{"XDG_DATA_HOME", nullptr};
    zeltest::UseRecordingVideo video;
    zeltest::IdleGame game;
    Tarn::winEnv().init(&game, 968, 726, false, "caption", Tarn::WideString("zelvane.dat"),
                        nullptr);
    Tarn::ResourceManager& resources = *Tarn::env().getResourceManager();
    const std::string program = std::string(ZEL_PROGRAM_DIR) + "/";
    // Parsing declares the groups, so it has to come before loading one by name.
    ASSERT_TRUE(resources.parseResourceFile(program + "res/resources.xml", program, nullptr));
    ASSERT_TRUE(resources.loadResourceGroup("common"));

    {
        // The inner block ends the tables, which hold plain pointers to the environment's sounds,
        // before destroy is called.
        SoundPlayer tables;
        zeltest::StdoutCapture output;
        tables.loadSounds();
        EXPECT_EQ(tables.player, Tarn::env().getSoundPlayer());
        // Rules out a null first, since two null pointers would pass the comparison that follows.
        ASSERT_NE(tables.thrustLoop, nullptr);
        EXPECT_EQ(tables.thrustLoop, resources.getSound("SOUND_THRUST"));
        EXPECT_EQ(tables.hydraulicSounds,
                  (std::vector<Tarn::Sound*>{resources.getSound("SOUND_HYDRAULICSTART"),
                                             resources.getSound("SOUND_HYDRAULICLOOP")}));

        // The name "Motor1" is one of the tables' own; it leads to the resource
        // SOUND_TRAINMOTORIDLE, whose playing state is then asked of the environment's player.
        tables.play("Motor1", 1.0f, false, true);
        Tarn::Sound* motor = resources.getSound("SOUND_TRAINMOTORIDLE");
        ASSERT_NE(motor, nullptr);
        EXPECT_TRUE(Tarn::env().getSoundPlayer()->isPlaying(motor));
        tables.stopAll();
        EXPECT_FALSE(Tarn::env().getSoundPlayer()->isPlaying(motor));
    }
    Tarn::winEnv().destroy();
}

} // namespace
