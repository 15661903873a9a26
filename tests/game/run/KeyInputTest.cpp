/*
 * Plays key events into a KeyState record and compares its bytes with expected values. Each key
 * has a held byte and, at a fixed offset, an armed byte: a press counts only while the key is
 * armed, setting the first and clearing the second, and a release arms it again. The scripted
 * cases go twice through the same steps, once through a small listener that calls the translation
 * functions directly and once through a real Zelvane object, so both must behave alike. The
 * remaining tests call the translation functions on records of their own, the last one with a
 * LocRecorder reading the result.
 */
#include "game/KeyInput.h"

#include "framework/Keyboard.h"
#include "framework/KeyboardListener.h"
#include "framework/Mouse.h"
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/TempDir.h"
#include "toolkit/KeyState.h"
#include "toolkit/LocRecorder.h"
#include "toolkit/ViewManager.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kb = Tarn::Keyboard;

// One step of a key script: a press or release as the keyboard delivers it, a reader
// consuming a held byte, or a world entry that resets the record.
struct Step {
    enum Kind { Down, Up, Consume, Reset } kind;
    // Holds the typed character for a press or release. For Consume it carries the KeyState::Key
    // instead, which run casts back, and for Reset it is ignored.
    int character = 0;
    int keyCode = Kb::kOrdinaryKey;
};

Step down(int character, int keyCode = Kb::kOrdinaryKey) {
    return {Step::Down, character, keyCode};
}
Step up(int character, int keyCode = Kb::kOrdinaryKey) {
    return {Step::Up, character, keyCode};
}
// A special key: character 0 and its code.
Step downKey(int keyCode) {
    return {Step::Down, 0, keyCode};
}
Step upKey(int keyCode) {
    return {Step::Up, 0, keyCode};
}
// The key travels in the character field, so this step never reaches the listener.
Step consume(KeyState::Key key) {
    return {Step::Consume, key, 0};
}
Step worldEntry() {
    return {Step::Reset, 0, 0};
}

// Runs the script on a fresh record; after each step listed in checks, the held byte and the
// armed byte (or the arrow-down byte) named must have the given values.
struct Check {
    // Counts from 0, and the check is made after that step has been carried out. An index past the
    // end of the script would never be compared.
    std::size_t afterStep;
    // An index into the record's bytes: a KeyState::Key for a held or arrow-down byte, or the
    // result of armed() for an armed byte.
    int byte;
    int value;
};

struct Case {
    const char* name;
    std::vector<Step> script;
    std::vector<Check> checks;
};

// The translation as a keyboard listener of its own, over its own record.
struct TranslatingListener : Tarn::KeyboardListener {
    // The third argument is left unnamed because the translation doesn't use it: a capital is told
    // from a small letter by its character alone.
    void keyUp(int character, int keyCode, int) override { keyUpToState(keys, character, keyCode); }
    void keyDown(int character, int keyCode, int) override {
        keyDownToState(keys, character, keyCode);
    }
    KeyState keys;
};

// Runs the script through a listener whose record is keys. Capitals are pressed with Shift, as
// the keyboard delivers them.
void run(const Case& c, Tarn::KeyboardListener& listener, KeyState& keys) {
    SCOPED_TRACE(c.name);
    // One listener serves all the cases in turn, so without this a key left held by one script
    // would spoil the next.
    keys.reset();
    for (std::size_t i = 0; i < c.script.size(); ++i) {
        const Step& s = c.script[i];
        switch (s.kind) {
        case Step::Down:
            listener.keyDown(s.character, s.keyCode,
                             s.character >= 'A' && s.character <= 'Z' ? Kb::kShift : 0);
            break;
        case Step::Up:
            listener.keyUp(s.character, s.keyCode, 0);
            break;
        case Step::Consume:
            // Only the held byte is cleared, as a reader does once it has acted on the press. The
            // key stays unarmed, so repeats that follow are not taken for new presses.
            keys.clearHeld(static_cast<KeyState::Key>(s.character));
            break;
        case Step::Reset:
            keys.reset();
            break;
        }
        for (const Check& check : c.checks) {
            // Several checks may name the same step, so the whole list is gone through each time.
            if (check.afterStep == i) {
                EXPECT_EQ(keys.bytes[static_cast<std::size_t>(check.byte)], check.value)
                    << "byte " << check.byte << " after step " << i;
            }
        }
    }
}

// Takes the index of a key's held byte. The arrow-down bytes are named directly in the checks and
// don't go through here.
constexpr int armed(int held) {
    return held + KeyState::kArmedOffset;
}

// In the first script, step 0 sets Q and disarms it, step 2 consumes it, and the repeats at steps
// 3 and 4 leave it at 0. The release at step 5 arms it, so the press at step 6 counts again.
TEST(KeyInput, PressesCountOnceUntilTheRelease) {
    // Letter releases are written as capitals whatever was pressed, because a lower-case release
    // is ignored, as the last case shows. In the T case the reset arms a key that is still down,
    // so its next repeat at step 2 counts as a new press. Return and Escape arrive twice, as a key
    // code and as character 13 or 27, and only the key code changes the record.
    const std::vector<Case> cases = {
        {"Q held with repeats, consumed, then released and pressed again",
         {down('q'), down('q'), consume(KeyState::Q), down('q'), down('q'), up('Q'), down('q')},
         {{0, KeyState::Q, 1},
          {0, armed(KeyState::Q), 0},
          {1, KeyState::Q, 1},
          {3, KeyState::Q, 0},
          {4, KeyState::Q, 0},
          {5, armed(KeyState::Q), 1},
          {6, KeyState::Q, 1}}},
        {"Shift+D and d have bytes of their own; releasing D clears both",
         {down('D'), down('d'), up('D')},
         {{0, KeyState::UpperD, 1},
          {0, KeyState::LowerD, 0},
          {1, KeyState::LowerD, 1},
          {1, KeyState::UpperD, 1},
          {2, KeyState::LowerD, 0},
          {2, KeyState::UpperD, 0},
          {2, armed(KeyState::LowerD), 1},
          {2, armed(KeyState::UpperD), 1}}},
        {"l and Shift+L likewise",
         {down('l'), down('L', Kb::kOrdinaryKey), up('L')},
         {{0, KeyState::LowerL, 1},
          {1, KeyState::UpperL, 1},
          {2, KeyState::LowerL, 0},
          {2, KeyState::UpperL, 0}}},
        {"Left held: its arrow-down byte follows every repeat after the press is consumed",
         {downKey(Kb::kLeft), consume(KeyState::Left), downKey(Kb::kLeft), downKey(Kb::kLeft),
          upKey(Kb::kLeft)},
         {{0, KeyState::Left, 1},
          {0, KeyState::LeftIsDown, 1},
          {1, KeyState::LeftIsDown, 1},
          {3, KeyState::Left, 0},
          {3, KeyState::LeftIsDown, 1},
          {4, KeyState::LeftIsDown, 0},
          {4, armed(KeyState::Left), 1}}},
        {"the other arrows",
         {downKey(Kb::kRight), downKey(Kb::kUp), downKey(Kb::kDown), upKey(Kb::kUp)},
         {{2, KeyState::Right, 1},
          {2, KeyState::RightIsDown, 1},
          {2, KeyState::Up, 1},
          {2, KeyState::UpIsDown, 1},
          {2, KeyState::Down, 1},
          {2, KeyState::DownIsDown, 1},
          {3, KeyState::Up, 0},
          {3, KeyState::UpIsDown, 0},
          {3, KeyState::DownIsDown, 1}}},
        {"a world entry while T is held: released and armed, the next press counts",
         {down('t'), worldEntry(), down('t'), up('T'), down('T', Kb::kOrdinaryKey)},
         {{0, KeyState::T, 1},
          {1, KeyState::T, 0},
          {1, armed(KeyState::T), 1},
          {2, KeyState::T, 1},
          {4, KeyState::T, 1}}},
        {"Return and Escape with their second press, and Space",
         {downKey(Kb::kEnter), down(13), downKey(Kb::kEscape), down(27), down(' '),
          consume(KeyState::Return), downKey(Kb::kEnter), down(13), upKey(Kb::kEnter),
          upKey(Kb::kEscape), up(' ')},
         {{1, KeyState::Return, 1},
          {1, armed(KeyState::Return), 0},
          {3, KeyState::Escape, 1},
          {3, armed(KeyState::Escape), 0},
          {4, KeyState::Space, 1},
          {7, KeyState::Return, 0},
          {8, armed(KeyState::Return), 1},
          {9, KeyState::Escape, 0},
          {9, armed(KeyState::Escape), 1},
          {10, KeyState::Space, 0},
          {10, armed(KeyState::Space), 1}}},
        {"a lower-case release changes nothing",
         {down('a'), up('a'), up('b')},
         {{1, KeyState::A, 1}, {2, KeyState::A, 1}, {2, armed(KeyState::B), 1}}},
    };
    // Keeps its own record, so the two runs of each case below share no state.
    TranslatingListener translation;
    zeltest::StdoutCapture quiet; // the game's own folder search finds nothing here
    // The object is neither loaded nor registered with a keyboard; run calls its listener
    // functions directly, and only its key record matters here.
    Zelvane game(std::vector<std::string>{});
    quiet.text();
    for (const Case& c : cases) {
        run(c, translation, translation.keys);
        run(c, game, game.keyState);
    }
}

TEST(KeyInput, EveryLetterOfTheTableInEitherCase) {
    // D and L are left out because their small and capital forms have separate bytes, which the
    // scripted cases cover. Here both forms of a letter must land in the same byte.
    const std::vector<std::pair<char, KeyState::Key>> letters = {
        {'A', KeyState::A}, {'B', KeyState::B}, {'C', KeyState::C}, {'P', KeyState::P},
        {'Q', KeyState::Q}, {'R', KeyState::R}, {'S', KeyState::S}, {'T', KeyState::T},
        {'U', KeyState::U}, {'V', KeyState::V}, {'W', KeyState::W}, {'X', KeyState::X},
        {'Y', KeyState::Y}, {'Z', KeyState::Z}};
    for (const auto& [letter, key] : letters) {
        // The first value is the small letter: for 'Q' it is 81 - 65 + 97 = 113, which is 'q'.
        for (const int typed : {letter - 'A' + 'a', static_cast<int>(letter)}) {
            KeyState keys;
            KeyState expected;
            keyDownToState(keys, typed, Kb::kOrdinaryKey);
            // The expected record starts fresh and differs in just the held and armed bytes. Whole
            // records are compared, so a press that touched some other key's byte would fail too.
            expected.bytes[static_cast<std::size_t>(key)] = 1;
            expected.bytes[static_cast<std::size_t>(armed(key))] = 0;
            EXPECT_EQ(keys.bytes, expected.bytes) << static_cast<char>(typed);
            // The release is sent as a capital for both forms, and it must bring the record back
            // to its fresh state completely.
            keyUpToState(keys, letter, Kb::kOrdinaryKey);
            EXPECT_EQ(keys.bytes, KeyState().bytes) << letter;
        }
    }
}

TEST(KeyInput, KeysTheGameDoesNotUseChangeNothing) {
    // The values outside the plain character range catch careless conversions: 'q' + 256 is 369,
    // which cut down to one byte would be 113, 'q' again, and a negative value must not be used as
    // an index. Characters 13 and 27 do nothing without the key codes for Enter and Escape.
    const std::vector<std::pair<int, int>> unused = {{'7', Kb::kOrdinaryKey},
                                                     {'.', Kb::kOrdinaryKey},
                                                     {'e', Kb::kOrdinaryKey},
                                                     {'O', Kb::kOrdinaryKey},
                                                     {13, Kb::kOrdinaryKey},
                                                     {27, Kb::kOrdinaryKey},
                                                     {8, Kb::kOrdinaryKey},
                                                     {0, Kb::kTab},
                                                     {0, Kb::kF1},
                                                     {0, Kb::kShiftKey},
                                                     {200, Kb::kOrdinaryKey},
                                                     {-3, Kb::kOrdinaryKey},
                                                     {0x4E2D, Kb::kOrdinaryKey},
                                                     {-'q', Kb::kOrdinaryKey},
                                                     {'q' + 256, Kb::kOrdinaryKey}};
    const KeyState fresh;
    // Releases are tried on a record with P held and unarmed, since on a fresh record a wrongly
    // applied release could go unnoticed.
    KeyState pressed;
    keyDownToState(pressed, 'p', Kb::kOrdinaryKey);
    for (const auto& [character, keyCode] : unused) {
        KeyState keys;
        keyDownToState(keys, character, keyCode);
        EXPECT_EQ(keys.bytes, fresh.bytes) << character << " " << keyCode;
        // A copy, so that each unused key is released against the same starting record.
        KeyState held = pressed;
        keyUpToState(held, character, keyCode);
        EXPECT_EQ(held.bytes, pressed.bytes) << character << " " << keyCode;
    }
}

TEST(KeyInput, ThePointRecorderReadsR) {
    zeltest::TempDir folder{true};
    KeyState keys;
    ViewManager view;
    Tarn::Mouse mouse{0};
    LocRecorder recorder;
    // The recorder is wired by hand to the local objects above, which are declared before it and
    // so outlive it.
    recorder.view = &view;
    recorder.mouse = &mouse;
    recorder.keyState = &keys;
    recorder.initialised = true;
    recorder.open("points.txt");
    // Capturing starts after the file is opened, so the comparison at the end covers only what is
    // printed from here on.
    zeltest::StdoutCapture out;
    keyDownToState(keys, 'r', Kb::kOrdinaryKey);
    EXPECT_EQ(recorder.update(), LocRecorder::RecordingOn);
    // R has not been released, so this repeat makes no new press and the next update has nothing
    // to report.
    keyDownToState(keys, 'r', Kb::kOrdinaryKey); // a repeat
    EXPECT_EQ(recorder.update(), 0);
    // The release arms R again. The capital that follows uses the same byte as the small letter,
    // so it counts as the second press and switches recording off.
    keyUpToState(keys, 'R', Kb::kOrdinaryKey);
    keyDownToState(keys, 'R', Kb::kOrdinaryKey); // with Shift
    EXPECT_EQ(recorder.update(), LocRecorder::RecordingOff);
    recorder.close();
    EXPECT_EQ(out.text(), "Recording ON\nRecording OFF\n");
}

} // namespace
