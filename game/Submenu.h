#pragma once

#include <string>
#include <vector>

namespace Tarn {
class Graphics;
}

class ImageManager;
class ScreenWriter;
struct KeyState;
struct PilotItf;
struct PlayClock;

// The selection menu that worlds show before a mission starts: a few side-by-side categories
// (a level, a starting point), each a vertical list of elements of which one is selected. The
// pilot moves with the arrow keys or the game pad's direction pad and confirms with Enter or
// logical button 8; the world then reads each category's choice with getSelectedIdx. Disabled
// elements show as a dash line and are skipped by navigation; an element carries up to eight
// badge images. With animate set, the lists slide to a new selection on a damped spring.
//
// A world makes one, sets it up (setNumberOfCategories, initTools, then its categories and
// elements), calls update from its Update while the menu shows and draw from its overlay, and
// deletes it in its Destroy. The four tools are borrowed from the game.
//
// Every operation that finds its precondition broken prints one line naming itself and
// changes nothing, answering 0 or false where it answers. An index is out of range when it is
// negative or not below the count it indexes. Main thread only.
class Submenu {
public:
    static constexpr int kMaxCategories = 5;
    static constexpr int kMaxBadges = 8;
    // Screen fractions (y from the bottom): the row of the selected elements, the row pitch.
    static constexpr double kSelectedRow = 0.65;
    static constexpr double kRowPitch = 0.05;
    // The text of a disabled element.
    static constexpr const char* kDisabledText = "----------";

    struct Badge {
        int image = 0; // image slot
        double xOffset = 0.0;
        double xOffsetSelected = 0.0;
        double scale = 1.0;
        double scaleSelected = 1.0;
    };

    struct Element {
        std::string text;
        int value = 0; // what getSelectedIdx answers for it
        bool enabled = false;
        int badgeCount = 0;
        Badge badges[kMaxBadges];
    };

    struct Category {
        std::string name;
        std::vector<Element> elements;
        int selected = 0;
        double listPos = 0.0; // the list's animated position, in elements
        double listVel = 0.0;
    };

    // One thing draw puts on the screen, in drawing order: a text (left-aligned, or ending at
    // x) in a font, or an image slot centred at (x, y) at a scale on both axes, turned.
    struct Drawn {
        enum Kind { Text, RightText, Image } kind = Text;
        std::string font;
        std::string text;
        int image = 0;
        double x = 0.0;
        double y = 0.0;
        double scale = 1.0;
        double angle = 0.0;
    };

    Submenu() = default;
    Submenu(const Submenu&) = delete;
    Submenu& operator=(const Submenu&) = delete;

    // n categories (0 to 5), every one empty with element 0 selected; the columns at x 0.35
    // for one, 0.25 and 0.75 for two, 0.17, 0.48 and 0.72 for three, evenly spaced for four
    // and five. Any earlier categories are released.
    void setNumberOfCategories(int n);
    void initTools(PilotItf* pilot, KeyState* keys, ScreenWriter* writer, ImageManager* images);
    // Names the category and gives it n fresh elements (empty, value 0, disabled, no badges),
    // element 0 selected.
    void setCategory(int category, const std::string& name, int n);
    // The column of category 1 (the second).
    void setCatXFrac(double x);
    void setElement(int category, int element, const std::string& text, int value, bool enabled);
    void addBadge(int category, int element, int image, double xOffset, double xOffsetSelected,
                  double scale, double scaleSelected);
    // Selects without sliding, whether the element is enabled or not.
    void selectElement(int category, int element);
    // The value of the category's selected element; 0 for a category without elements.
    int getSelectedIdx(int category);

    // To the neighbouring category (d > 0 right, else left), held at the ends.
    void moveCategory(int d);
    // To the next enabled element of the active category (d > 0 down, else up); nothing when
    // there is none that way. The list does not wrap.
    void moveElement(int d);

    // One frame: the arrow keys, the direction pad, the spring; answers true when the pilot
    // confirms (Enter, once per press; logical button 8, on every update while held).
    bool update(double dt);

    // The hints, the categories with their lists and badges, the cursor, and the world's
    // fade-out veil while the play clock's world state is 3. gamepadType picks the game-pad
    // hint (0 and 1; others show none).
    void draw(Tarn::Graphics& graphics, const PlayClock& fade, int gamepadType);
    // What draw puts on the screen, except the veil.
    std::vector<Drawn> layout(int gamepadType) const;

    bool categoriesSet = false;
    bool toolsSet = false;
    bool animate = false;
    PilotItf* pilotRecord = nullptr;
    KeyState* keyState = nullptr;
    ScreenWriter* screenWriter = nullptr;
    ImageManager* imageManager = nullptr;
    int categoryCount = 0;
    std::vector<Category> categories;
    int activeCategory = 0;
    int cursorImage = 0;
    double springK = 17.0;
    double springC = 6.0;
    // The direction pad's up, down, left and right, seen down at the last update.
    bool padLatch[4] = {false, false, false, false};
    double cursorX[kMaxCategories] = {-1.0, -1.0, -1.0, -1.0, -1.0};
    double categoryX[kMaxCategories] = {0.0, 0.0, 0.0, 0.0, 0.0};

private:
    void readKeys();
    void readPad();
    void slide(double dt);
    bool confirmed();
};
