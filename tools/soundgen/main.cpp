// Makes the game's sounds and songs as Ogg Vorbis files at the mixer's rate, and the manifest
// fragment that declares them in the group "common".
//
//   soundgen PROGRAM_FOLDER FRAGMENT [ID...]
//
// The files go below the program folder ("res/sounds/", "res/music/"). With ids, only those
// sounds are made (for listening while working on one) and the fragment is not written.
#include "OggWriter.h"
#include "Recipes.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <thread>

namespace {

bool writeFragment(const std::string& path, const std::vector<soundgen::Recipe>& recipes) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(out, "<ResourceManifest>\n  <resources id=\"common\">\n");
    std::string folder;
    for (const soundgen::Recipe& recipe : recipes) {
        const std::filesystem::path file(recipe.file);
        if (file.parent_path().string() != folder) {
            folder = file.parent_path().string();
            std::fprintf(out, "    <SetDefaults idprefix=\"\" path=\"./%s\"/>\n", folder.c_str());
        }
        std::fprintf(out, "    <sound id=\"%s\" path=\"%s\"/>\n", recipe.id.c_str(),
                     file.filename().string().c_str());
    }
    std::fprintf(out, "  </resources>\n</ResourceManifest>\n");
    return std::fclose(out) == 0;
}

// Makes one sound; false after a line on standard error.
bool make(const soundgen::Recipe& recipe, const std::filesystem::path& programFolder) {
    try {
        const std::filesystem::path file = programFolder / (recipe.file + ".ogg");
        std::filesystem::create_directories(file.parent_path());
        return soundgen::writeOgg(file.string(), recipe.make(), platform::kMixerRate);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soundgen: %s: %s\n", recipe.id.c_str(), error.what());
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: soundgen PROGRAM_FOLDER FRAGMENT [ID...]\n");
        return 2;
    }
    const std::filesystem::path programFolder(argv[1]);
    const std::set<std::string> only(argv + 3, argv + argc);

    std::vector<soundgen::Recipe> recipes = soundgen::effectRecipes();
    for (soundgen::Recipe& song : soundgen::songRecipes()) {
        recipes.push_back(std::move(song));
    }
    std::vector<const soundgen::Recipe*> chosen;
    for (const soundgen::Recipe& recipe : recipes) {
        if (only.empty() || only.count(recipe.id) != 0) {
            chosen.push_back(&recipe);
        }
    }
    if (chosen.size() < only.size()) {
        std::fprintf(stderr, "soundgen: unknown ids among those asked for\n");
        return 1;
    }

    // Each sound is independent: a few threads share the list.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < chosen.size(); i = next++) {
                if (!make(*chosen[i], programFolder)) {
                    failed = true;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (failed) {
        return 1;
    }
    if (only.empty() && !writeFragment(argv[2], recipes)) {
        return 1;
    }
    return 0;
}
