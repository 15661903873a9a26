#pragma once

#include <functional>
#include <string>
#include <utility>

namespace Tarn {
class Graphics;
} // namespace Tarn

// One entry of the world registry: a member function of the game, a free function, or a
// callable already bound to whatever it needs (a test's own world); or empty. Calling an empty
// entry does nothing and answers the result type's zero (false for a control-tick entry).
// Entries made from the same member or free function compare equal, so shared entries can be
// recognised.
template <class Game, class R, class... Args> class WorldEntry {
public:
    using Member = R (Game::*)(Args...);
    using Free = R (*)(Args...);
    using Bound = std::function<R(Args...)>;

    WorldEntry() = default;
    WorldEntry(Member function) : member_(function) {}
    WorldEntry(Free function) : free_(function) {}
    WorldEntry(Bound function) : bound_(std::move(function)) {}

    explicit operator bool() const { return member_ != nullptr || free_ != nullptr || bound_; }

    R operator()(Game& game, Args... args) const {
        if (member_ != nullptr) {
            return (game.*member_)(std::forward<Args>(args)...);
        }
        if (free_ != nullptr) {
            return free_(std::forward<Args>(args)...);
        }
        if (bound_) {
            return bound_(std::forward<Args>(args)...);
        }
        return R();
    }

    // The same member function or the same free function (bound callables are never the same).
    bool sameAs(const WorldEntry& other) const {
        return (member_ != nullptr && member_ == other.member_) ||
               (free_ != nullptr && free_ == other.free_);
    }
    Member member() const { return member_; }
    Free freeFunction() const { return free_; }

private:
    Member member_ = nullptr;
    Free free_ = nullptr;
    Bound bound_;
};

// The worlds by index: eight tables of 64 entries, one table per slot. A world is the eight
// entries under its index:
//   init         entering the world
//   preUpdate    every game update while the world is live (step in seconds)
//   preItf       each control tick; true lets the pilot module's update run
//   postItf      each control tick, after preItf and the module's update
//   update       every game update, after the control tick
//   draw         every frame
//   drawOverlay  every frame, after the crafts
//   destroy      leaving the world
// and, beside them, the files of the data folder its entry reads (entryFiles), so that the entry
// reads them ahead, before the world's init runs.
template <class Game> class WorldRegistryOf {
public:
    static constexpr int kWorlds = 64;

    using InitEntry = WorldEntry<Game, void>;
    using StepEntry = WorldEntry<Game, void, double>;
    using TickEntry = WorldEntry<Game, bool, double>;
    using DrawEntry = WorldEntry<Game, void, Tarn::Graphics&>;

    // The eight entries of one world, for filing it at once.
    struct World {
        InitEntry init;
        StepEntry preUpdate;
        TickEntry preItf;
        StepEntry postItf;
        StepEntry update;
        DrawEntry draw;
        DrawEntry drawOverlay;
        InitEntry destroy;
    };

    // The files of the data folder a world's init reads, by name: its milestone file below
    // "persistence/", its parse file below "parseFiles/" (whose default is below the program
    // folder's "parseDefaults/"), and a file of the folder itself that it reads where it is
    // there (Zelvane::entryDataFile); empty where the world reads none. The world's own constants
    // name them, here and in the world's init alike.
    struct EntryFiles {
        std::string progress{};
        std::string parse{};
        std::string data{};
    };

    static bool inRange(int index) { return static_cast<unsigned>(index) < kWorlds; }

    // Empties every entry.
    void clear() {
        for (int i = 0; i < kWorlds; ++i) {
            file(i, World{});
        }
    }

    // Files the world's entries, and the files its entry reads, under the index; an index
    // outside 0..63 is ignored.
    void file(int index, const World& world, EntryFiles files = {}) {
        if (!inRange(index)) {
            return;
        }
        entryFiles[index] = std::move(files);
        init[index] = world.init;
        preUpdate[index] = world.preUpdate;
        preItf[index] = world.preItf;
        postItf[index] = world.postItf;
        update[index] = world.update;
        draw[index] = world.draw;
        drawOverlay[index] = world.drawOverlay;
        destroy[index] = world.destroy;
    }

    InitEntry init[kWorlds];
    StepEntry preUpdate[kWorlds];
    TickEntry preItf[kWorlds];
    StepEntry postItf[kWorlds];
    StepEntry update[kWorlds];
    DrawEntry draw[kWorlds];
    DrawEntry drawOverlay[kWorlds];
    InitEntry destroy[kWorlds];
    EntryFiles entryFiles[kWorlds];
};

class Zelvane;
using WorldRegistry = WorldRegistryOf<Zelvane>;
