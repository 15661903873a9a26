// Sling's parse file of triggers and displays on any file. The input is written where the world
// reads "parseSling.txt" and read as the world reads it; what it kept is then evaluated and its
// triggers tested over a few frames of made-up values and game-pad states.
#include "equations/SimpleItf.h"
#include "fuzz/FuzzSupport.h"
#include "worlds/wBrachiate.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Runs on a freshly read file, before testTriggers has had a chance to arm anything, which is why
// the last check can demand that each trigger is disarmed.
void checkTables(const brachiate::ParseFile& file) {
    zelfuzz::check(file.triggerCount >= 0 && file.triggerCount <= brachiate::kMaxTriggers,
                   "at most eight triggers are kept");
    zelfuzz::check(file.displayCount >= 0 && file.displayCount <= brachiate::kMaxDisplays,
                   "at most four displays are kept");
    // The count serves as an index here, so its range is checked first. With four displays this
    // reads displays[4], so the array needs one entry more than kMaxDisplays.
    zelfuzz::check(file.displays[static_cast<std::size_t>(file.displayCount)].kind == "END",
                   "the entry behind the last display is END");
    for (int i = 0; i < file.displayCount; ++i) {
        const std::string& kind = file.displays[static_cast<std::size_t>(i)].kind;
        zelfuzz::check(kind == "Display" || kind == "ParseError",
                       "a kept display parsed or shows its parse error");
    }
    for (int i = 0; i < file.triggerCount; ++i) {
        const brachiate::Trigger& t = file.triggers[static_cast<std::size_t>(i)];
        // A range test works only while closeH stays the lowest signal and openV the highest.
        zelfuzz::check(t.signal >= brachiate::closeH && t.signal <= brachiate::openV,
                       "a kept trigger has a signal");
        // Either sign is accepted with a size of 1 to 4; zero fails both halves.
        zelfuzz::check((t.button >= 1 && t.button <= 4) || (t.button >= -4 && t.button <= -1),
                       "a kept trigger has a button");
        zelfuzz::check(t.crossing >= -1 && t.crossing <= 1, "a kept trigger has a crossing");
        zelfuzz::check(!t.armed, "a trigger starts disarmed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = zelfuzz::scratchFolder() + "/parseSling.txt";
    zelfuzz::writeFile(path, data, size);
    brachiate::ParseFile file;
    std::ostringstream console;
    zelfuzz::check(file.read(platform::readWholeFile(path, SimpleItf::kParseFileLimit), console),
                   "the file is found");
    checkTables(file);

    // A few frames: values and buttons taken from the input's own bytes.
    unsigned char flags[2] = {1, 0};
    // The grips, flags and file outlive each frame, so what one frame's trigger test leaves in
    // them is there for the next; the pad is made anew.
    brachiate::GripButtons grips;
    for (std::size_t frame = 0; frame < 6; ++frame) {
        double values[brachiate::kVariableCount];
        for (int v = 0; v < brachiate::kVariableCount; ++v) {
            // The remainder wraps within the input, and empty input gives 0 instead of dividing by
            // zero. With 10 bytes, frame 2 and v 3 read data[37 % 10], byte 7.
            const std::uint8_t byte = size > 0 ? data[(frame * 17 + v) % size] : 0;
            // Bytes 0, 128 and 255 become -16, 0 and 15.875, so both signs occur.
            values[v] = (static_cast<double>(byte) - 128.0) / 8.0;
        }
        brachiate::PadState pad;
        const std::uint8_t bits = size > 0 ? data[(frame * 5) % size] : 0;
        for (int b = 1; b <= 8; ++b) {
            // Buttons count from 1 and bits from 0: bits 5 presses buttons 1 and 3.
            pad.buttons[static_cast<std::size_t>(b)] = (bits >> (b - 1) & 1) != 0;
        }
        // The hat reuses the bits of buttons 1 to 4, so bits 5 also gives hat 5.
        pad.hat = static_cast<unsigned char>(bits & 15);
        brachiate::testTriggers(file, values, pad, flags, grips);
        zelfuzz::check(flags[0] <= 1 && flags[1] <= 1, "a gripper's byte is 0 or 1");
        for (int d = 0; d < file.displayCount; ++d) {
            brachiate::Display& display = file.displays[static_cast<std::size_t>(d)];
            // A ParseError entry is counted among the displays but is not evaluated.
            if (display.kind == "Display") {
                (void)display.parser.Eval(values);
            }
        }
    }
    return 0;
}
