#pragma once

// A world entered in the real game, run headless from its program folder with a fresh data
// folder (zeltest::GameRun), driven by a script of steps by frame number: the entry through the
// registry, keys on keyboard 0, and the deciphered records the world writes.
#include "framework/Environment.h"
#include "framework/Keyboard.h"
#include "game/KeyManager.h"
#include "game/Zelvane.h"
#include "support/GameRun.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zeltest {

// A run whose frames count from the first frame after load complete, with the shipped default
// parse file of that name in its program folder. Each frame runs the script's step of its number,
// then onFrameAlso.
struct EntryRun : GameRun {
    explicit EntryRun(const std::string& parseFile) {
        ready = [] {
            return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
        };
        std::filesystem::copy_file(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/" + parseFile,
                                   programFolder() / "parseDefaults" / parseFile);
        onFrame = [this](int frame) {
            const auto step = script.find(frame);
            if (step != script.end()) {
                step->second(*Zelvane::current());
            }
            if (onFrameAlso) {
                onFrameAlso(*Zelvane::current());
            }
        };
    }

    // Every line of a stored record below the data folder (milestone file or research log),
    // deciphered.
    std::vector<std::string> record(const std::string& name) const {
        KeyManager keys;
        std::ifstream in(dataFolder() / name, std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (keys.readCodedLine(in, line)) {
            lines.push_back(line);
        }
        return lines;
    }
    // The line that follows the line given in a milestone file's lines, or "".
    static std::string after(const std::vector<std::string>& lines, const std::string& line) {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] == line) {
                return lines[i + 1];
            }
        }
        return "";
    }
    // How many of the record's lines hold the text.
    int linesHolding(const std::string& name, const std::string& text) const {
        int n = 0;
        for (const std::string& line : record(name)) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    std::map<int, std::function<void(Zelvane&)>> script;
    // Called after every frame's scripted step.
    std::function<void(Zelvane&)> onFrameAlso;
};

// Leaves the hub for the world at the next update, with its menu or without.
inline void enterFromHub(Zelvane& game, int world, bool withMenu) {
    game.selectOnEntry = withMenu;
    game.restartWorld = false;
    game.nextWorld = world;
    game.worldState = 4;
}

// A key of keyboard 0 pressed or released (a character key gives its character and code -1, a
// special key 0 and its code).
inline void setKey(int character, int code, bool down) {
    Tarn::Keyboard* keyboard = Tarn::env().getKeyboard(0);
    if (down) {
        keyboard->keyDown(character, code, 0);
    } else {
        keyboard->keyUp(character, code, 0);
    }
}

} // namespace zeltest
