/*
 * Runs a menu of side-by-side columns, each a list with one selected element that rests on a fixed
 * row while the rest of its list slides past. Set-up goes from the outside in: the number of
 * categories, then each category with its element count, then the elements and their badges,
 * because each step replaces what lies inside it. An update turns keys and pad into moves of the
 * selection, lets the list positions follow and says whether the choice is confirmed. Drawing
 * first computes a plain list of texts and images from that state and then hands them to the
 * writer and the image manager.
 */
#include "game/Submenu.h"

#include "framework/Graphics.h"
#include "game/Fade.h"
#include "game/PilotItf.h"
#include "game/PlayClock.h"
#include "toolkit/ImageManager.h"
#include "toolkit/KeyState.h"
#include "toolkit/ScreenWriter.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace {

constexpr const char* kSmallFont = "WhiteOnBlack18";
constexpr const char* kLargeFont = "WhiteOnBlack26";
constexpr int kConfirmButton = 8;
constexpr int kFadeOut = 3;

// The direction pad's bits in the raw state byte, and their latches, in the order tested.
enum PadDirection { PadUp, PadDown, PadLeft, PadRight };
// Indexed by PadDirection, whose order is not that of the bits: Left is 8 and Right is 2. A change
// to the enum's order needs the same change here.
constexpr std::uint8_t kPadBits[4] = {1, 4, 8, 2};

// A count of 0 has no valid index, so this one test also covers empty lists and a menu without
// categories.
bool inRange(int index, int count) {
    return index >= 0 && index < count;
}

// Reduces any step to a single one: 5 gives 1 and -3 gives -1. Zero counts as backwards, so a move
// by 0 still moves.
int directionOf(int d) {
    return d <= 0 ? -1 : 1;
}

// Joystick 0 through the pilot record's callback table; an entry not installed yet reads as
// centred or up. The direction pad is hat 0.
constexpr int kJoystick = 0;
constexpr int kPadHat = 0;

std::uint8_t padState(const PilotItf& pilot) {
    const auto read = pilot.callbacks.pilotJoystickRawButton;
    return read != nullptr ? read(kJoystick, kPadHat) : 0;
}

bool logicalButtonDown(const PilotItf& pilot, int button) {
    const auto read = pilot.callbacks.pilotJoystickButton;
    return read != nullptr && read(kJoystick, button) != 0;
}

} // namespace

// Starts the menu afresh: the old categories go with their elements, badges and selections. A
// number out of range is refused before anything changes, so the previous menu stays whole. The
// size of categories and categoryCount are set together here, which is why the other methods check
// an index against categoryCount alone.
void Submenu::setNumberOfCategories(int n) {
    if (n < 0 || n > kMaxCategories) {
        std::cout << "Submenu::setNumberOfCategories: number of categories out of range."
                  << std::endl;
        return;
    }
    categories.assign(static_cast<std::size_t>(n), Category{});
    categoryCount = n;
    // The active column survives a rebuild when it still exists: column 1 stays active going from
    // 3 columns to 2, while column 2 falls back to 0. With no categories it is 0 too, which
    // moveElement has to check for.
    if (!inRange(activeCategory, n)) {
        activeCategory = 0;
    }
    switch (n) {
    case 1:
        categoryX[0] = 0.35;
        break;
    case 2:
        categoryX[0] = 0.25;
        categoryX[1] = 0.75;
        break;
    case 3:
        categoryX[0] = 0.17;
        categoryX[1] = 0.48;
        categoryX[2] = 0.72;
        break;
    case 4:
    case 5:
        // Each column in the middle of its share of the width: the heading ends left of it
        // and the elements start right of it, both inside the share.
        for (int c = 0; c < n; ++c) {
            // With 4 columns this gives 0.125, 0.375, 0.625 and 0.875. The 0.5 also makes the
            // division one of doubles; in integers every column would land on 0.
            categoryX[c] = (c + 0.5) / n;
        }
        break;
    default:
        break;
    }
    categoriesSet = true;
}

// Keeps the pointers without taking ownership, so the tools must outlive their use here. Each may
// be null: the code that uses a tool checks for it and leaves out that input or that part of the
// drawing.
void Submenu::initTools(PilotItf* pilot, KeyState* keys, ScreenWriter* writer,
                        ImageManager* images) {
    pilotRecord = pilot;
    keyState = keys;
    screenWriter = writer;
    imageManager = images;
    toolsSet = true;
}

// Gives the category n blank elements, dropping the earlier ones with their badges, so setElement
// and addBadge have to come after it. With n of 0 the category keeps its heading but has no
// selection to draw.
void Submenu::setCategory(int category, const std::string& name, int n) {
    if (!categoriesSet) {
        std::cout << "Submenu::setCategory: number of categories not set." << std::endl;
        return;
    }
    if (!inRange(category, categoryCount)) {
        std::cout << "Submenu::setCategory: index out of range.  " << category << std::endl;
        return;
    }
    if (n < 0) {
        std::cout << "Submenu::setCategory: number of elements must not be negative." << std::endl;
        return;
    }
    Category& c = categories[static_cast<std::size_t>(category)];
    c.name = name;
    c.elements.assign(static_cast<std::size_t>(n), Element{});
    c.selected = 0;
}

// Moves the second column only, hence the need for two categories. Call it after
// setNumberOfCategories, which writes the standard places over this one.
void Submenu::setCatXFrac(double x) {
    if (!categoriesSet) {
        std::cout << "Submenu::setCatXFrac: number of categories not set." << std::endl;
        return;
    }
    if (categoryCount < 2) {
        std::cout << "Submenu::setCatXFrac: index out of range.  " << 1 << std::endl;
        return;
    }
    categoryX[1] = x;
}

// Fills in an element that setCategory has made. The badges and the selection are left alone, so a
// text or its enabled state can be changed later without adding the badges again.
void Submenu::setElement(int category, int element, const std::string& text, int value,
                         bool enabled) {
    if (!categoriesSet) {
        std::cout << "Submenu::setElement: number of categories not set." << std::endl;
        return;
    }
    if (!inRange(category, categoryCount)) {
        std::cout << "Submenu::setElement: category index out of range." << std::endl;
        return;
    }
    std::vector<Element>& elements = categories[static_cast<std::size_t>(category)].elements;
    if (!inRange(element, static_cast<int>(elements.size()))) {
        std::cout << "Submenu::setElement: element index out of range." << std::endl;
        return;
    }
    Element& e = elements[static_cast<std::size_t>(element)];
    e.text = text;
    e.value = value;
    e.enabled = enabled;
}

void Submenu::addBadge(int category, int element, int image, double xOffset, double xOffsetSelected,
                       double scale, double scaleSelected) {
    if (!categoriesSet) {
        std::cout << "Submenu::getaddBadge: number of categories not set." << std::endl;
        return;
    }
    if (!inRange(category, categoryCount)) {
        std::cout << "Submenu::addBadge: category index out of range." << std::endl;
        return;
    }
    std::vector<Element>& elements = categories[static_cast<std::size_t>(category)].elements;
    if (!inRange(element, static_cast<int>(elements.size()))) {
        std::cout << "Submenu::addBadge: element index out of range." << std::endl;
        return;
    }
    Element& e = elements[static_cast<std::size_t>(element)];
    if (e.badgeCount >= kMaxBadges) {
        std::cout << "Submenu::addBadge: cannot add more badges." << std::endl;
        return;
    }
    // Badges are only appended, so calling this again for the same image adds a second copy.
    // setCategory is what empties the list.
    e.badges[e.badgeCount++] = Badge{image, xOffset, xOffsetSelected, scale, scaleSelected};
}

// Unlike moveElement, this accepts a disabled element and does not slide.
void Submenu::selectElement(int category, int element) {
    if (!categoriesSet) {
        std::cout << "Submenu::selectElement: number of categories not set." << std::endl;
        return;
    }
    if (!inRange(category, categoryCount)) {
        std::cout << "Submenu::selectElement: category index out of range." << std::endl;
        return;
    }
    Category& c = categories[static_cast<std::size_t>(category)];
    if (!inRange(element, static_cast<int>(c.elements.size()))) {
        std::cout << "Submenu::selectElement: element index out of range." << std::endl;
        return;
    }
    c.selected = element;
    // Putting the position on the selection with no velocity leaves the spring nothing to do, so
    // the list is drawn at rest at once.
    c.listPos = element;
    c.listVel = 0.0;
}

// Returns the value given to setElement for the selected element, not its place in the list. The 0
// returned for a bad category or an empty list looks the same as an element whose value is 0.
int Submenu::getSelectedIdx(int category) {
    if (!categoriesSet) {
        std::cout << "Submenu::getSelectedIdx: number of categories not set." << std::endl;
        return 0;
    }
    if (!inRange(category, categoryCount)) {
        std::cout << "Submenu::getSelectedIdx: category index out of range." << std::endl;
        return 0;
    }
    const Category& c = categories[static_cast<std::size_t>(category)];
    if (!inRange(c.selected, static_cast<int>(c.elements.size()))) {
        return 0;
    }
    return c.elements[static_cast<std::size_t>(c.selected)].value;
}

void Submenu::moveCategory(int d) {
    // Stops at the first and last column instead of wrapping round. The outer max matters when
    // there are no categories: the upper limit is then -1, and the result is still 0.
    activeCategory = std::max(0, std::min(activeCategory + directionOf(d), categoryCount - 1));
}

void Submenu::moveElement(int d) {
    if (!inRange(activeCategory, categoryCount)) {
        return;
    }
    Category& c = categories[static_cast<std::size_t>(activeCategory)];
    const int count = static_cast<int>(c.elements.size());
    const int direction = directionOf(d);
    // Walks past disabled elements to the nearest enabled one. From 1 going down, with 2 disabled,
    // the selection lands on 3; if nothing enabled lies that way, it stays. Only the selection
    // changes here: the list position catches up in slide.
    for (int i = c.selected + direction; inRange(i, count); i += direction) {
        if (c.elements[static_cast<std::size_t>(i)].enabled) {
            c.selected = i;
            return;
        }
    }
}

// Returns true when the choice is confirmed. Moves are taken before the confirmation, so a move
// and Return arriving in the same update confirm the element moved to.
bool Submenu::update(double dt) {
    if (!toolsSet || !categoriesSet) {
        std::cout << "Submenu::update: not initialized" << std::endl;
        return false;
    }
    readKeys();
    readPad();
    if (animate) {
        slide(dt);
    }
    return confirmed();
}

// Up and Down also clear their arrow-down bytes, which the equation interface reads, so a
// menu move does not reach the craft; Left and Right consume only their press.
void Submenu::readKeys() {
    if (keyState == nullptr) {
        return;
    }
    KeyState& keys = *keyState;
    if (keys.held(KeyState::Up)) {
        // Clearing the press is what makes it count once; left set, it would move the selection
        // again on the next update.
        keys.clearHeld(KeyState::Up);
        keys.clearHeld(KeyState::UpIsDown);
        moveElement(-1);
    }
    if (keys.held(KeyState::Down)) {
        keys.clearHeld(KeyState::Down);
        keys.clearHeld(KeyState::DownIsDown);
        moveElement(1);
    }
    if (keys.held(KeyState::Left)) {
        keys.clearHeld(KeyState::Left);
        moveCategory(-1);
    }
    if (keys.held(KeyState::Right)) {
        keys.clearHeld(KeyState::Right);
        moveCategory(1);
    }
}

// Each direction moves once per press of the pad: on the update that first sees it down.
void Submenu::readPad() {
    if (pilotRecord == nullptr) {
        return;
    }
    for (int direction = PadUp; direction <= PadRight; ++direction) {
        // Each direction is tested on its own bit, so a diagonal moves both the element and the
        // category.
        const bool down = (padState(*pilotRecord) & kPadBits[direction]) != 0;
        if (!down) {
            // Release arms the direction again. A pad whose callback is not installed reads as
            // centred and so clears its latches too.
            padLatch[direction] = false;
            continue;
        }
        if (padLatch[direction]) {
            continue;
        }
        padLatch[direction] = true;
        switch (direction) {
        case PadUp:
            moveElement(-1);
            break;
        case PadDown:
            moveElement(1);
            break;
        case PadLeft:
            moveCategory(-1);
            break;
        default:
            moveCategory(1);
            break;
        }
    }
}

// Each list position p follows its selection s on a damped spring,
//   p'' = (s - p) K - p' C,
// stepped with the position advanced by the old velocity.
void Submenu::slide(double dt) {
    // All columns are stepped, not just the active one, so a list left in mid-slide still comes to
    // rest.
    for (Category& c : categories) {
        // The acceleration has to be taken before the position and velocity change. From rest at 0
        // with element 1 selected, the first step leaves the position at 0 and gives a velocity of
        // dt times springK; the list starts to move on the second step.
        const double a = (c.selected - c.listPos) * springK - c.listVel * springC;
        c.listPos += dt * c.listVel;
        c.listVel += dt * a;
    }
}

// Return is consumed by the call that reports it. The pad button has no latch, so it confirms on
// every update for as long as it is held.
bool Submenu::confirmed() {
    if (keyState != nullptr && keyState->held(KeyState::Return)) {
        keyState->clearHeld(KeyState::Return);
        return true;
    }
    return pilotRecord != nullptr && logicalButtonDown(*pilotRecord, kConfirmButton);
}

// Works out what to draw, in drawing order, without touching the graphics or the menu's state. A
// gamepadType other than 0 or 1 gets the keyboard hint alone.
std::vector<Submenu::Drawn> Submenu::layout(int gamepadType) const {
    std::vector<Drawn> drawn;
    auto text = [&drawn](Drawn::Kind kind, const char* font, const std::string& s, double x,
                         double y, double scale) {
        Drawn d;
        d.kind = kind;
        d.font = font;
        d.text = s;
        d.x = x;
        d.y = y;
        d.scale = scale;
        drawn.push_back(d);
    };
    auto image = [&drawn](int slot, double x, double y, double scale, double angle) {
        Drawn d;
        d.kind = Drawn::Image;
        d.image = slot;
        d.x = x;
        d.y = y;
        d.scale = scale;
        d.angle = angle;
        drawn.push_back(d);
    };

    text(Drawn::Text, kSmallFont, "Keyboard: Navigate = arrows; select = Enter key", 0.01, 0.02,
         0.7);
    if (gamepadType == 0) {
        text(Drawn::Text, kSmallFont, "Gamepad: Navigate = D-Pad; Select = Button 8", 0.01, 0.05,
             0.7);
    } else if (gamepadType == 1) {
        text(Drawn::Text, kSmallFont, "Gamepad: Navigate Menu = D-Pad; Select = Button RT", 0.01,
             0.05, 0.7);
    }

    for (int ci = 0; ci < categoryCount; ++ci) {
        const Category& c = categories[static_cast<std::size_t>(ci)];
        const double x = categoryX[ci];
        text(Drawn::RightText, kLargeFont, c.name, x - 0.01, kSelectedRow, 1.0);
        const int count = static_cast<int>(c.elements.size());
        // The heading is already in the list by now, so an empty category still shows its name.
        if (!inRange(c.selected, count)) {
            continue;
        }
        // Element i stands at 0.65 + 0.05 (p - i) for the list position p: the selection on
        // the 0.65 row once the list has come to rest, element 0 at the top.
        auto rowY = [&c](int i) { return kSelectedRow + kRowPitch * (c.listPos - i); };
        auto row = [&](int i, const char* font, double textScale, bool selected) {
            const Element& e = c.elements[static_cast<std::size_t>(i)];
            const double y = rowY(i);
            // A disabled element keeps its row and its badges; only its text is replaced, so the
            // spacing of the list does not depend on what is enabled.
            text(Drawn::Text, font, e.enabled ? e.text : kDisabledText, x + 0.01, y, textScale);
            for (int b = 0; b < e.badgeCount; ++b) {
                const Badge& badge = e.badges[b];
                if (selected) {
                    image(badge.image, x + badge.xOffsetSelected, y, badge.scaleSelected, 0.0);
                } else {
                    image(badge.image, x + badge.xOffset, y, badge.scale, 0.0);
                }
            }
        };
        row(c.selected, kLargeFont, 1.0, true);
        for (int i = c.selected - 1; i >= 0; --i) {
            row(i, kSmallFont, 0.9, false);
        }
        for (int i = c.selected + 1; i < count; ++i) {
            row(i, kSmallFont, 0.9, false);
        }
    }
    if (categoryCount > 0) {
        image(cursorImage, cursorX[activeCategory], kSelectedRow, 1.0, -1.5708);
    }
    return drawn;
}

void Submenu::draw(Tarn::Graphics& graphics, const PlayClock& fade, int gamepadType) {
    if (!toolsSet) {
        std::cout << "Submenu::draw: need to call initTools method first" << std::endl;
        return;
    }
    std::string font;
    for (const Drawn& d : layout(gamepadType)) {
        if (d.kind == Drawn::Image) {
            if (imageManager != nullptr) {
                imageManager->drawOnScreen(graphics, d.image, d.x, d.y, d.scale, d.scale, d.angle);
            }
            continue;
        }
        if (screenWriter == nullptr) {
            continue;
        }
        // The font is set only when it differs from the last one used. The empty start value
        // matches neither menu font, so the first text sets its own whatever the writer had
        // before.
        if (d.font != font) {
            screenWriter->setFont(d.font);
            font = d.font;
        }
        const auto x = static_cast<float>(d.x);
        const auto y = static_cast<float>(d.y);
        const auto size = static_cast<float>(d.scale);
        if (d.kind == Drawn::RightText) {
            screenWriter->writeRight(graphics, d.text, x, y, size);
        } else {
            screenWriter->write(graphics, d.text, x, y, size);
        }
    }
    // Leaves the writer on the small font, since the last text drawn is often a large heading or
    // selection and the setting outlasts this call.
    if (screenWriter != nullptr && font != kSmallFont) {
        screenWriter->setFont(kSmallFont);
    }
    // The world's fade-out veil, through the service every world's veil uses.
    if (fade.worldStateCopy == kFadeOut) {
        drawFadeVeil(graphics,
                     veilAlpha(false, fade.worldClock, fade.outroStart, fade.outroLength));
    }
}
