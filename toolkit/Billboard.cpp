/*
 * Stores strings and timed stages in fixed arrays and writes the ones due through a ScreenWriter.
 * Strings go in first, then the stages that refer to them by position. Each draw asks
 * visibleStrings which run is due, and that call also advances the cycle, so stage timing depends
 * on the times passed in. drawScaled sets the shared text scale and then goes through draw.
 */
#include "toolkit/Billboard.h"

#include "toolkit/ScreenWriter.h"
#include "toolkit/ViewManager.h"

#include <iostream>

namespace {

const char* const kSmallFont = "WhiteOnBlack18";
const char* const kLargeFont = "WhiteOnBlack26";

} // namespace

void Billboard::addToMessage(const std::string& text, int font, int alignment, double x, double y,
                             double size) {
    if (stringCount >= kMaxStrings) {
        std::cout << "Billbooard::addToMessage: cannot add more strings" << std::endl;
        return;
    }
    Entry& entry = strings[static_cast<std::size_t>(stringCount)];
    entry.text = text;
    entry.font = font;
    entry.alignment = alignment;
    entry.x = static_cast<float>(x);
    entry.y = static_cast<float>(y);
    entry.size = static_cast<float>(size);
    ++stringCount;
    hasStrings = true;
}

void Billboard::addToCycle(int first, int last, double duration) {
    if (stageCount >= kMaxStages) {
        std::cout << "Billboard::addToCycle: cannot add more stages" << std::endl;
        return;
    }
    // Checked against the strings added so far, so a stage cannot refer to one that is added
    // later.
    if (!(1 <= first && first <= last && last <= stringCount)) {
        std::cout << "Billboard::addToCycle: problem with indices: " << first << ", " << last
                  << std::endl;
        return;
    }
    Stage& stage = stages[static_cast<std::size_t>(stageCount)];
    // Callers count from 1, the arrays from 0: strings 1 to 3 are stored as 0 to 2.
    stage.first = first - 1;
    stage.last = last - 1;
    stage.duration = duration < 0.0 ? 0.0 : duration;
    ++stageCount;
    hasStages = true;
    // Makes the next visibleStrings call begin again at stage 0, timed from that call.
    currentStage = -1;
}

void Billboard::reset() {
    // The old entries stay in their arrays; the zero counts put them out of reach and they are
    // overwritten as new ones are added.
    stringCount = 0;
    stageCount = 0;
    hasStrings = false;
    hasStages = false;
    currentStage = -1;
    gap = 0.5;
    // A new message starts at its own sizes: a scale left by an earlier owner's zoom would
    // otherwise shrink or grow it until someone sets the scale again.
    textScale = 1.0f;
}

// currentStage runs from 0 to stageCount, where stageCount itself stands for the blank gap. With
// two stages it goes 0, 1, 2 (blank), then 0 again.
bool Billboard::visibleStrings(double t, int& first, int& last) {
    if (!hasStrings) {
        return false;
    }
    if (!hasStages) {
        first = 0;
        last = stringCount - 1;
        return true;
    }
    if (currentStage == -1) {
        currentStage = 0;
        nextChange = t + stages[0].duration;
    }
    // At most one step per call, and the next change is timed from t, not from the moment the
    // stage was due. After a long pause the cycle therefore resumes with the next stage and does
    // not skip ahead.
    if (t >= nextChange) {
        ++currentStage;
        if (currentStage > stageCount) {
            currentStage = 0;
        }
        if (currentStage == stageCount) {
            nextChange = t + gap;
            return false;
        }
        nextChange = t + stages[static_cast<std::size_t>(currentStage)].duration;
    }
    if (currentStage == stageCount) {
        return false;
    }
    const Stage& stage = stages[static_cast<std::size_t>(currentStage)];
    first = stage.first;
    last = stage.last;
    return true;
}

void Billboard::drawScaled(Tarn::Graphics& g, double t, ScreenWriter& writer) {
    // A zoom of 20 over a base of 10 doubles the text. baseZoom must not be 0. The scale stays in
    // textScale, so a later plain draw uses it as well.
    textScale = scaleWithZoom && view != nullptr
                    ? static_cast<float>(static_cast<float>(view->zoom) / baseZoom)
                    : 1.0f;
    draw(g, t, writer);
}

void Billboard::draw(Tarn::Graphics& g, double t, ScreenWriter& writer) {
    int first = 0;
    // Starts below first, which makes the range empty until visibleStrings fills it in.
    int last = -1;
    if (!visibleStrings(t, first, last)) {
        return;
    }
    for (int i = first; i <= last; ++i) {
        const Entry& entry = strings[static_cast<std::size_t>(i)];
        // Any other font number leaves the writer as it is, so such a string takes the font of the
        // one drawn before it.
        if (entry.font == 0) {
            writer.setFont(kSmallFont);
        } else if (entry.font == 1) {
            writer.setFont(kLargeFont);
        }
        const float s = entry.size * textScale;
        if (screenCoordinates == 0) {
            switch (entry.alignment) {
            case 0:
                writer.writeAtWorldCentered(g, entry.text, s, entry.x, entry.y);
                break;
            case 1:
                writer.writeAtWorld(g, entry.text, s, entry.x, entry.y);
                break;
            case 2:
                writer.writeAtWorldRight(g, entry.text, s, entry.x, entry.y);
                break;
            default:
                break;
            }
        } else {
            switch (entry.alignment) {
            case 0:
                writer.writeCentered(g, entry.text, entry.x, entry.y, s);
                break;
            case 1:
                writer.write(g, entry.text, entry.x, entry.y, s, false);
                break;
            case 2:
                writer.writeRight(g, entry.text, entry.x, entry.y, s);
                break;
            default:
                break;
            }
        }
    }
    writer.setFont(kSmallFont);
}
