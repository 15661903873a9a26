/*
 * Turns the text of a picture description into image entries with their shapes, one line at a
 * time. parseDescription cuts each line into words, remembers the current group, and hands image
 * lines to header and shape lines to shape, whose result joins the image begun last, so the order
 * of lines matters. Small readers convert the words to numbers, points, colours and paints and
 * check their ranges, some of which the painting code divides by or compares with. A reader that
 * meets bad text calls fail, and the exception travels to the one catch in parseDescription, which
 * drops the images and reports the line.
 */
#include "tools/imagegen/ImageDescription.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>
#include <sstream>
#include <stdexcept>

namespace imagegen {

namespace {

constexpr int kLargestSide = 4096;
// Each copy is painted separately over the picture. Without a step the copies are turned 360 /
// repeat degrees apart, so this limit puts them one degree apart.
constexpr int kMostRepeats = 360;

// A type of its own, so that parseDescription catches mistakes in the description and lets other
// exceptions, such as a failed allocation, pass to its caller.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it lets callers go on as if the check had passed, and lets positionalCount end
// without a return value.
[[noreturn]] void fail(const std::string& message) {
    throw ParseError(message);
}

// Ids, groups and paths become XML attributes and file names: only plain words are taken.
bool isPlainWord(const std::string& word) {
    if (word.empty()) {
        return false;
    }
    for (char c : word) {
        // The cast matters where char is signed: std::isalnum is undefined for negative values
        // other than EOF, which bytes above 127 would become.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') {
            return false;
        }
    }
    return true;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        // A '#' opens a comment only at the start of a word, so colours survive: "circle 5 5 3
        // fill=#fff # dot" gives five words, the last being "fill=#fff".
        if (word[0] == '#') {
            break;
        }
        words.push_back(word);
    }
    return words;
}

// Empty parts are kept, so n separators give n + 1 parts: "1,,2" becomes "1", "" and "2", and
// number() then rejects the empty one instead of the values silently moving up.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        // For the last part, at is npos; at - start is then still far more than the text holds,
        // and substr stops at the end.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

double number(const std::string& text) {
    if (text.empty()) {
        fail("a number is missing");
    }
    // std::strtod sets errno on a range error but does not reset it on success, so an old ERANGE
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end pointer catches trailing text such as "3px". The isfinite test is needed because
    // strtod also reads "inf" and "nan"; with it, later range checks need not consider NaN.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) {
        fail("\"" + text + "\" is not a number");
    }
    return value;
}

double positive(const std::string& text, const char* what) {
    const double value = number(text);
    if (value <= 0) {
        fail(std::string(what) + " must be above 0");
    }
    return value;
}

Point point(const std::string& text) {
    const std::vector<std::string> parts = splitAt(text, ',');
    if (parts.size() != 2) {
        fail("\"" + text + "\" is not a point X,Y");
    }
    return {number(parts[0]), number(parts[1])};
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') {
        return lower - 'a' + 10;
    }
    return -1;
}

Colour colour(const std::string& text) {
    // substr(1) on an empty text would throw std::out_of_range, which is not a ParseError and
    // would escape parseDescription.
    const std::string digits = text.empty() ? text : text.substr(1);
    if (text.empty() || text[0] != '#' ||
        (digits.size() != 3 && digits.size() != 6 && digits.size() != 8)) {
        fail("\"" + text + "\" is not a colour #rgb, #rrggbb or #rrggbbaa");
    }
    std::vector<int> values;
    for (char c : digits) {
        const int v = hexDigit(c);
        if (v < 0) {
            fail("\"" + text + "\" is not a colour #rgb, #rrggbb or #rrggbbaa");
        }
        values.push_back(v);
    }
    auto channel = [&](std::size_t i) {
        if (digits.size() == 3) {
            // A single digit stands for itself doubled, as 16v + v = 17v: "f" gives 255 and "8"
            // gives 136, the same as "88".
            return (values[i] * 17) / 255.0;
        }
        return (values[2 * i] * 16 + values[2 * i + 1]) / 255.0;
    };
    // Without alpha digits the colour is opaque. The channels are straight, not premultiplied;
    // Canvas multiplies them by alpha when it paints.
    return {channel(0), channel(1), channel(2), digits.size() == 8 ? channel(3) : 1.0};
}

// "NAME(A,B,...)" -> the arguments, or fail when the text is not a call of that name.
std::vector<std::string> callArguments(const std::string& text, const std::string& name,
                                       std::size_t count) {
    if (text.size() < name.size() + 2 || text.compare(0, name.size() + 1, name + "(") != 0 ||
        text.back() != ')') {
        fail("\"" + text + "\" should read " + name + "(...)");
    }
    // Keeps what lies between the parentheses: for "radial(1,2)", 11 characters with a name of 6,
    // it takes 11 - 6 - 2 = 3 characters from position 7, "1,2".
    std::vector<std::string> arguments =
        splitAt(text.substr(name.size() + 1, text.size() - name.size() - 2), ',');
    if (arguments.size() != count) {
        fail(name + "(...) takes " + std::to_string(count) + " values");
    }
    return arguments;
}

Paint paint(const std::string& text) {
    Paint result;
    if (text == "none") {
        return result;
    }
    if (text.rfind("linear(", 0) == 0) {
        const std::vector<std::string> a = callArguments(text, "linear", 6);
        result.kind = Paint::Kind::Linear;
        result.from = colour(a[0]);
        result.to = colour(a[1]);
        result.start = {number(a[2]), number(a[3])};
        result.end = {number(a[4]), number(a[5])};
        // fillColour divides by the squared distance between the two ends, which would be 0 here.
        if (result.start.x == result.end.x && result.start.y == result.end.y) {
            fail("a linear gradient needs two different ends");
        }
        return result;
    }
    if (text.rfind("radial(", 0) == 0) {
        const std::vector<std::string> a = callArguments(text, "radial", 5);
        result.kind = Paint::Kind::Radial;
        result.from = colour(a[0]);
        result.to = colour(a[1]);
        result.start = {number(a[2]), number(a[3])};
        result.radius = positive(a[4], "a radial gradient's radius");
        return result;
    }
    // Whatever is not one of the forms above is read as a colour, so a misspelt gradient name is
    // reported as a bad colour.
    result.kind = Paint::Kind::Solid;
    result.from = colour(text);
    return result;
}

// "COLOUR/SIZE", as outline and glow take them.
void colourAndSize(const std::string& text, const char* what, Colour& c, double& size) {
    // The first slash divides the text; a second one would land in the size and be rejected by
    // number(). The size must be above 0, which leaves a width or radius of 0 free to mean that
    // there is no outline or glow.
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        fail(std::string(what) + " should read COLOUR/SIZE");
    }
    c = colour(text.substr(0, slash));
    size = positive(text.substr(slash + 1), what);
}

int wholeNumber(const std::string& text, int lowest, int highest, const char* what) {
    const double value = number(text);
    // The range is checked before the cast, since converting a double that does not fit an int is
    // undefined. The test is on the value, not the spelling: "1e2" passes as 100, 2.5 fails as its
    // floor is 2.
    if (value != std::floor(value) || value < lowest || value > highest) {
        fail(std::string(what) + " must be a whole number from " + std::to_string(lowest) + " to " +
             std::to_string(highest));
    }
    return static_cast<int>(value);
}

// Drops a leading "IMAGE_" and lowers the case: "IMAGE_Big_Star" gives "big_star". The id has
// already passed isPlainWord, and neither step adds a character outside that set.
std::string defaultPath(const std::string& id) {
    std::string path = id.rfind("IMAGE_", 0) == 0 ? id.substr(6) : id;
    for (char& c : path) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return path;
}

ImageEntry header(const std::vector<std::string>& words, const std::string& group) {
    // An '=' in the second word means the id was left out and an option stands in its place, as in
    // "image size=64x64".
    if (words.size() < 2 || words[1].find('=') != std::string::npos) {
        fail("an image line starts \"image ID\"");
    }
    ImageEntry entry;
    entry.id = words[1];
    entry.group = group;
    if (!isPlainWord(entry.id)) {
        fail("the id \"" + entry.id + "\" is not made of letters, digits, '_' and '-'");
    }
    for (std::size_t i = 2; i < words.size(); ++i) {
        const std::size_t equals = words[i].find('=');
        const std::string key = words[i].substr(0, equals);
        // Without an '=', equals is npos and equals + 1 wraps to 0, which would make the whole
        // word its own value; the test gives an empty value instead.
        const std::string value = equals == std::string::npos ? "" : words[i].substr(equals + 1);
        if (key == "size") {
            // Splits at the first 'x', so "64x32" gives 64 and 32, while "64x32x8" leaves "32x8"
            // for the height, which number() rejects.
            const std::size_t x = value.find('x');
            if (x == std::string::npos) {
                fail("size should read WIDTHxHEIGHT");
            }
            entry.width = wholeNumber(value.substr(0, x), 1, kLargestSide, "the width");
            entry.height = wholeNumber(value.substr(x + 1), 1, kLargestSide, "the height");
        } else if (key == "group" || key == "path") {
            if (!isPlainWord(value)) {
                fail("the " + key + " \"" + value +
                     "\" is not made of letters, digits, '_' and '-'");
            }
            (key == "group" ? entry.group : entry.path) = value;
        } else if (key == "border" && value == "painted") {
            entry.paintedBorder = true;
        } else if (key == "when" && value == "start") {
            entry.atStart = true;
        } else {
            fail("unknown image option \"" + words[i] + "\"");
        }
    }
    // A size that was given is at least 1, so a width of 0 means that no size option was read.
    if (entry.width == 0) {
        fail("the image " + entry.id + " has no size=WIDTHxHEIGHT");
    }
    // Done after the loop, because path= may stand anywhere among the options.
    if (entry.path.empty()) {
        entry.path = defaultPath(entry.id);
    }
    return entry;
}

// How many numbers each shape takes before its options; -N: N or more points X,Y.
int positionalCount(const std::string& kind) {
    if (kind == "circle") {
        return 3;
    }
    if (kind == "ellipse" || kind == "rect") {
        return 4;
    }
    if (kind == "star" || kind == "arc") {
        return 5;
    }
    if (kind == "poly") {
        return -3;
    }
    if (kind == "line") {
        return -2;
    }
    fail("unknown shape \"" + kind + "\"");
}

// Outer and inner corners alternate, starting straight up, since y grows downwards. For 5 points
// the step is 36 degrees, so the angles run -90 (outer), -54 (inner), -18 (outer) and so on
// through 10 corners. The first is not repeated at the end: chainDistance closes the polygon
// itself.
std::vector<Point> starPoints(Point centre, double outer, double inner, int count) {
    std::vector<Point> points;
    const double step = std::numbers::pi / count;
    for (int i = 0; i < 2 * count; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = -std::numbers::pi / 2 + i * step;
        points.push_back(
            {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    return points;
}

Shape shape(const std::vector<std::string>& words, const ImageEntry& image) {
    const std::string& kind = words[0];
    const int wanted = positionalCount(kind);
    std::vector<std::string> positional;
    std::size_t i = 1;
    // The first word with an '=' ends the positional values and starts the options; i stays on it
    // for the option loop.
    while (i < words.size() && words[i].find('=') == std::string::npos) {
        positional.push_back(words[i++]);
    }
    if (wanted > 0 && static_cast<int>(positional.size()) != wanted) {
        fail(kind + " takes " + std::to_string(wanted) + " numbers");
    }
    if (wanted < 0 && static_cast<int>(positional.size()) < -wanted) {
        fail(kind + " takes at least " + std::to_string(-wanted) + " points X,Y");
    }

    Shape s;
    // Turning is about the middle of the picture unless about= says otherwise. Dividing by 2.0
    // keeps the half of an odd size: a width of 65 gives 32.5.
    s.pivot = {image.width / 2.0, image.height / 2.0};
    if (kind == "circle") {
        s.kind = Shape::Kind::Circle;
        s.centre = {number(positional[0]), number(positional[1])};
        s.rx = positive(positional[2], "the radius");
    } else if (kind == "ellipse") {
        s.kind = Shape::Kind::Ellipse;
        s.centre = {number(positional[0]), number(positional[1])};
        s.rx = positive(positional[2], "the x radius");
        s.ry = positive(positional[3], "the y radius");
    } else if (kind == "rect") {
        s.kind = Shape::Kind::Rect;
        s.corner0 = {number(positional[0]), number(positional[1])};
        s.corner1 = {number(positional[2]), number(positional[3])};
        // bounds takes corner0 as the low corner and rectDistance halves corner1 - corner0, so
        // swapped corners would give a negative size.
        if (s.corner0.x >= s.corner1.x || s.corner0.y >= s.corner1.y) {
            fail("rect takes its top-left corner first, then its bottom-right corner");
        }
    } else if (kind == "star") {
        s.kind = Shape::Kind::Polygon;
        const Point centre{number(positional[0]), number(positional[1])};
        const double outer = positive(positional[2], "the outer radius");
        const double inner = positive(positional[3], "the inner radius");
        const int count = wholeNumber(positional[4], 2, 64, "the number of points");
        s.points = starPoints(centre, outer, inner, count);
    } else if (kind == "arc") {
        s.kind = Shape::Kind::Arc;
        s.centre = {number(positional[0]), number(positional[1])};
        s.rx = positive(positional[2], "the radius");
        s.fromDegrees = number(positional[3]);
        s.toDegrees = number(positional[4]);
        const double span = s.toDegrees - s.fromDegrees;
        // Angles may pass 360, so an arc can cross the zero direction: from 270 to 450, a pixel at
        // 10 degrees lies (10 - 270) + 360 = 100 degrees along, within the span of 180.
        // arcDistance compares such a value, from 0 up to 360, with the span.
        if (span <= 0 || span > 360) {
            fail("an arc runs from a smaller angle to a larger one, at most 360 degrees on");
        }
    } else {
        // Only "poly" and "line" get here, as positionalCount has already refused unknown names.
        s.kind = kind == "poly" ? Shape::Kind::Polygon : Shape::Kind::Line;
        for (const std::string& p : positional) {
            s.points.push_back(point(p));
        }
    }

    for (; i < words.size(); ++i) {
        const std::size_t equals = words[i].find('=');
        const std::string key = words[i].substr(0, equals);
        // A word without '=' after the first option gets here with equals as npos, so key and
        // value are both the whole word. It is still refused: either the key is unknown, or an
        // option's name fails as its own value.
        const std::string value = words[i].substr(equals + 1);
        if (key == "fill") {
            s.fill = paint(value);
        } else if (key == "outline") {
            colourAndSize(value, "outline", s.outline, s.outlineWidth);
        } else if (key == "glow") {
            colourAndSize(value, "glow", s.glow, s.glowRadius);
        } else if (key == "width" && (s.kind == Shape::Kind::Line || s.kind == Shape::Kind::Arc)) {
            s.width = positive(value, "the width");
        } else if (key == "round" && s.kind == Shape::Kind::Rect) {
            // There is no upper limit here, as rectDistance cuts the rounding to half the shorter
            // side: on a 100 by 40 rectangle, round=50 acts as 20.
            s.round = number(value);
            if (s.round < 0) {
                fail("round must not be below 0");
            }
        } else if (key == "opacity") {
            s.opacity = number(value);
            if (s.opacity < 0 || s.opacity > 1) {
                fail("opacity runs from 0 to 1");
            }
        } else if (key == "rot") {
            s.rotation = number(value);
        } else if (key == "about") {
            s.pivot = point(value);
        } else if (key == "repeat") {
            // At least 1, because Canvas::paint runs its loop this many times and divides the full
            // turn by it.
            s.repeat = wholeNumber(value, 1, kMostRepeats, "repeat");
        } else if (key == "step") {
            s.step = point(value);
            // The flag decides how Canvas::paint spreads the copies: repeat=3 with step=10,0 puts
            // them at 0, 10 and 20 pixels, all at the same angle, while without a step they turn
            // by 120 degrees each.
            s.stepped = true;
        } else {
            fail("unknown option \"" + words[i] + "\" for " + kind);
        }
    }
    // Checked once all options are read, since they come in any order. A given width is above 0,
    // so 0 means it is missing.
    if ((s.kind == Shape::Kind::Line || s.kind == Shape::Kind::Arc) && s.width == 0) {
        fail(kind + " needs width=W");
    }
    if (s.fill.kind == Paint::Kind::None && s.outlineWidth == 0 && s.glowRadius == 0) {
        fail(kind + " paints nothing: give it fill=, outline= or glow=");
    }
    return s;
}

} // namespace

Description parseDescription(const std::string& text, const std::string& name) {
    Description result;
    std::string group = "common";
    std::set<std::string> ids;
    std::set<std::string> files;
    // Declared outside the try so that the catch can still name the line.
    int lineNumber = 0;
    try {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // Counted before anything is skipped, so blank and comment lines count and the first
            // line is 1.
            ++lineNumber;
            const std::vector<std::string> words = splitWords(line);
            if (words.empty()) {
                continue;
            }
            if (words[0] == "group") {
                if (words.size() != 2 || !isPlainWord(words[1])) {
                    fail("a group line reads \"group NAME\"");
                }
                group = words[1];
            } else if (words[0] == "image") {
                result.images.push_back(header(words, group));
                result.images.back().line = lineNumber;
                // Ids must differ across the whole description, whatever the group, while the same
                // path may occur again in another group.
                if (!ids.insert(result.images.back().id).second) {
                    fail("the id " + result.images.back().id + " is described twice");
                }
                // Neither part can contain a '/', so two different pairs of group and path never
                // join into the same text.
                if (!files.insert(result.images.back().group + "/" + result.images.back().path)
                         .second) {
                    fail("another image already uses the file " + result.images.back().path +
                         " in the group " + result.images.back().group);
                }
            } else if (result.images.empty()) {
                fail("a shape before the first image line");
            } else {
                result.images.back().shapes.push_back(shape(words, result.images.back()));
                result.images.back().shapes.back().line = lineNumber;
            }
        }
        for (const ImageEntry& image : result.images) {
            if (image.shapes.empty()) {
                // This check has to wait for the end of the text, when lineNumber stands at the
                // last line; it is set back so that the error points at the image.
                lineNumber = image.line;
                fail("the image " + image.id + " has no shapes");
            }
        }
    } catch (const ParseError& error) {
        // The caller gets either images or an error, not the part read before the mistake. The
        // message reads like "name:12: ...". A text without any image line is no error and gives
        // an empty list.
        result.images.clear();
        result.error = name + ":" + std::to_string(lineNumber) + ": " + error.what();
    }
    return result;
}

} // namespace imagegen
