#pragma once

// The guide's way through a Swingline level from the keyboard (docs/parse-files.md): its parse
// file and its presses, read from the guide's fenced blocks, and a student who follows them,
// reading the screen as it is drawn: the displays' texts under "Pilot Displays" and the level's
// board.
//
// A block "keys example=NAME" holds one press of Enter a line:
//
//   [after "TEXT"[ and N s]: ]Enter when COND[, or when COND | , or at "TEXT"]
//
// where COND is "D changes sign", "D rises through V" or "D falls through V" of the display
// named D. A line's moment comes after the press before it, once the board has shown its
// "after" text (and N seconds more); the student then presses Enter `delay` seconds later.
#include "game/Zelvane.h"
#include "support/GuideText.h"
#include "support/ScriptedRun.h"
#include "support/SwingRecord.h"
#include "worlds/wSwing2.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeltest {

// The lines of the guide's fenced block "```KIND example=NAME" in Swingline's part.
inline std::vector<std::string> swinglineBlock(const std::string& kind,
                                               const std::string& example) {
    return guideBlock(guidePart(swing2::kWorld), kind + " example=" + example);
}

// A run of Slide on the guide's file: the file as the student's own, the shipped default beside
// it, and a world file whose stored level is Slide (a first visit's record).
inline void prepareGuideSlide(ScriptedRun& run) {
    shipSwingDefault(run);
    std::string file;
    for (const std::string& line : swinglineBlock("parse", "swingline-slide")) {
        file += line + "\n";
    }
    run.writeData("parseFiles/swing2.txt", file);
    run.writeCodedData("persistence/swing2.zvp",
                       swingRecord(run.profile.userName, swing2::Slide, {}));
}

// One press of the guide's keys block.
struct GuideKey {
    struct Condition {
        enum Kind { ChangesSign, RisesThrough, FallsThrough };
        std::string display;
        Kind kind = ChangesSign;
        double value = 0.0;
    };
    std::string afterText; // empty: the moment may come at once
    double afterSeconds = 0.0;
    Condition when;
    std::optional<Condition> orWhen;
    std::string orAtText;
};

namespace guidekeys {

inline std::string quoted(const std::string& text, std::size_t& at) {
    const std::size_t open = text.find('"', at);
    const std::size_t close = text.find('"', open + 1);
    if (open != at || close == std::string::npos) {
        throw std::runtime_error("a quoted text expected: " + text.substr(at));
    }
    at = close + 1;
    return text.substr(open + 1, close - open - 1);
}

inline bool startsAt(const std::string& text, std::size_t& at, const std::string& words) {
    if (text.compare(at, words.size(), words) != 0) {
        return false;
    }
    at += words.size();
    return true;
}

inline GuideKey::Condition condition(const std::string& text) {
    std::istringstream in(text);
    GuideKey::Condition c;
    std::string verb;
    std::string through;
    in >> c.display >> verb;
    if (verb == "changes") {
        std::string sign;
        in >> sign;
        if (sign != "sign") {
            throw std::runtime_error("unknown condition: " + text);
        }
        return c;
    }
    in >> through >> c.value;
    if ((verb != "rises" && verb != "falls") || through != "through" || in.fail()) {
        throw std::runtime_error("unknown condition: " + text);
    }
    c.kind =
        verb == "rises" ? GuideKey::Condition::RisesThrough : GuideKey::Condition::FallsThrough;
    return c;
}

} // namespace guidekeys

// The block's presses; a line the grammar above does not read throws, naming it.
inline std::vector<GuideKey> readGuideKeys(const std::vector<std::string>& lines) {
    using namespace guidekeys;
    std::vector<GuideKey> keys;
    for (const std::string& line : lines) {
        GuideKey key;
        std::size_t at = 0;
        if (startsAt(line, at, "after ")) {
            key.afterText = quoted(line, at);
            if (startsAt(line, at, " and ")) {
                const std::size_t end = line.find(" s: ", at);
                if (end == std::string::npos) {
                    throw std::runtime_error("no \" s: \" in " + line);
                }
                key.afterSeconds = std::stod(line.substr(at, end - at));
                at = end + 2;
            }
            if (!startsAt(line, at, ": ")) {
                throw std::runtime_error("no \": \" after the text in " + line);
            }
        }
        if (!startsAt(line, at, "Enter when ")) {
            throw std::runtime_error("no \"Enter when \" in " + line);
        }
        const std::size_t alternative = line.find(", or ", at);
        key.when = condition(line.substr(at, alternative - at));
        if (alternative != std::string::npos) {
            at = alternative + 5;
            if (startsAt(line, at, "when ")) {
                key.orWhen = condition(line.substr(at));
            } else if (startsAt(line, at, "at ")) {
                key.orAtText = quoted(line, at);
            } else {
                throw std::runtime_error("unknown alternative in " + line);
            }
        }
        keys.push_back(key);
    }
    return keys;
}

// The student at the keyboard, pressing Enter as the guide's lines say, each press `delay`
// seconds after its moment. Call fly once a frame while the level runs.
class GuideKeysPilot {
public:
    GuideKeysPilot(ScriptedRun& run, std::vector<GuideKey> keys, double delay)
        : run_(run), keys_(std::move(keys)), delay_(delay) {}

    bool done() const { return next_ >= keys_.size() && !keyDown_ && pressAt_ < 0.0; }
    std::size_t presses() const { return next_; }
    // The run's time of the last press (-1 before the first).
    double lastPress() const { return lastPress_; }

    void fly(Zelvane& game) {
        const double t = game.playClock.playTime;
        if (keyDown_) {
            run_.sendKey(false, SDLK_RETURN, '\r');
            keyDown_ = false;
            readDisplays(); // the next line looks for changes from here on
            return;
        }
        if (game.worldState != 2 || next_ >= keys_.size()) {
            return;
        }
        if (pressAt_ >= 0.0) {
            if (t >= pressAt_) {
                run_.sendKey(true, SDLK_RETURN, '\r');
                keyDown_ = true;
                pressAt_ = -1.0;
                lastPress_ = t;
                ++next_;
                seenAt_ = -1.0;
            }
            return;
        }
        const GuideKey& key = keys_[next_];
        const std::vector<std::string> board = boardTexts(game);
        const auto shows = [&board](const std::string& text) {
            return std::find(board.begin(), board.end(), text) != board.end();
        };
        if (seenAt_ < 0.0 && (key.afterText.empty() || shows(key.afterText))) {
            seenAt_ = t;
        }
        const std::vector<double> before = shown_;
        readDisplays();
        if (seenAt_ < 0.0 || t < seenAt_ + key.afterSeconds || before.empty() || shown_.empty()) {
            return;
        }
        const bool moment = holds(key.when, before) || (key.orWhen && holds(*key.orWhen, before)) ||
                            (!key.orAtText.empty() && shows(key.orAtText));
        if (moment) {
            pressAt_ = t + delay_;
        }
    }

    // The texts of the level's board (billboard 1), all of its lines.
    static std::vector<std::string> boardTexts(const Zelvane& game) {
        const Billboard& board = game.billboards[1];
        std::vector<std::string> texts;
        for (int i = 0; i < board.stringCount; ++i) {
            texts.push_back(board.strings[static_cast<std::size_t>(i)].text);
        }
        return texts;
    }

private:
    // The displays as the screen shows them, "name: value", in the order of the names the
    // guide's lines use; none while one of them is not on the screen.
    void readDisplays() {
        const swing2::World& w = swing2::state();
        names();
        shown_.assign(names_.size(), 0.0);
        for (std::size_t n = 0; n < names_.size(); ++n) {
            const std::string prefix = names_[n] + ": ";
            bool found = false;
            for (int d = 0; d < w.displayCount; ++d) {
                const std::string text = w.displayTexts[static_cast<std::size_t>(d)].c_str();
                if (text.rfind(prefix, 0) == 0) {
                    shown_[n] = std::atof(text.c_str() + prefix.size());
                    found = true;
                }
            }
            if (!found) {
                shown_.clear();
                return;
            }
        }
    }
    void names() {
        if (!names_.empty()) {
            return;
        }
        for (const GuideKey& key : keys_) {
            for (const GuideKey::Condition* c : {&key.when, key.orWhen ? &*key.orWhen : nullptr}) {
                if (c != nullptr &&
                    std::find(names_.begin(), names_.end(), c->display) == names_.end()) {
                    names_.push_back(c->display);
                }
            }
        }
    }
    bool holds(const GuideKey::Condition& c, const std::vector<double>& before) const {
        const auto n = static_cast<std::size_t>(std::find(names_.begin(), names_.end(), c.display) -
                                                names_.begin());
        const double was = before[n];
        const double now = shown_[n];
        switch (c.kind) {
        case GuideKey::Condition::ChangesSign:
            return (was < 0.0) != (now < 0.0);
        case GuideKey::Condition::RisesThrough:
            return was < c.value && now >= c.value;
        case GuideKey::Condition::FallsThrough:
            return was > c.value && now <= c.value;
        }
        return false;
    }

    ScriptedRun& run_;
    std::vector<GuideKey> keys_;
    double delay_;
    std::size_t next_ = 0;
    double seenAt_ = -1.0;
    double pressAt_ = -1.0;
    double lastPress_ = -1.0;
    bool keyDown_ = false;
    std::vector<std::string> names_;
    std::vector<double> shown_;
};

} // namespace zeltest
