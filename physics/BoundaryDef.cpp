#include "physics/BoundaryDef.h"

#include "framework/TextNumbers.h"
#include "physics/StoredLines.h"
#include "toolkit/FieldList.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

using Tarn::toInt;
using Tarn::toReal;

// Splits the next comma field off rest; false when the comma is missing. A field split off is
// never empty (a comma in the first position does not count), so an empty result means none.
bool takeField(std::string& rest, std::string& field) {
    std::string taken;
    std::string after;
    splitComma(rest, taken, after);
    if (taken.empty()) {
        return false;
    }
    field = taken;
    rest = after;
    return true;
}

// One "vertex" value: x, y, corner terrain word, segment terrain word, line mark. A missing
// comma makes both numbers 0 and leaves the words not reached empty.
struct Vertex {
    double x = 0.0;
    double y = 0.0;
    std::string cornerWord;
    std::string segmentWord;
    std::string lineWord;
};

Vertex parseVertex(const std::string& value) {
    Vertex v;
    std::string rest = value;
    std::string xText;
    std::string yText;
    if (takeField(rest, xText) && takeField(rest, yText) && takeField(rest, v.cornerWord) &&
        takeField(rest, v.segmentWord)) {
        v.lineWord = rest;
        v.x = toReal(xText);
        v.y = toReal(yText);
    }
    return v;
}

} // namespace

// The plain lines of a boundary file after its first, one at a time.
class BoundaryDef::Reader {
public:
    Reader(MxCrypt2& cipher, std::vector<std::string> stored)
        : cipher_(cipher), stored_(std::move(stored)) {}

    // The next plain line of two characters or more, split at its first colon; a line with no
    // colon, or with the colon first, reads as keyword and value "NULL". False at the end of the
    // file and for a line the cipher cannot decipher: a damaged line fails the load rather than
    // vanish as if it were short.
    // A number that is not finite ("nan", "inf", an overflow) fails the load too.
    bool next(std::string& keyword, std::string& value) {
        while (next_ < stored_.size()) {
            const std::string& line = stored_[next_++];
            line_ = static_cast<int>(next_) + 1;
            if (!cipher_.decode(line)) {
                std::fflush(stdout);
                return fail("the line cannot be deciphered");
            }
            const std::string plain = cipher_.getResult();
            if (plain.size() < 2) {
                continue;
            }
            keyword = "NULL";
            value = "NULL";
            splitKeyValue(plain, keyword, value);
            std::string bad;
            if (!finiteNumbers(value, bad)) {
                return fail("not a finite number: " + bad);
            }
            return true;
        }
        line_ = static_cast<int>(stored_.size()) + 2;
        return fail("the file ends before its END line");
    }

    // The next line must carry this keyword.
    bool expect(const char* keyword, std::string& value) {
        std::string key;
        if (!next(key, value)) {
            return false;
        }
        return key == keyword || fail(std::string("expected ") + keyword);
    }

    // The next line must carry this keyword with the block's number as its value.
    bool expectNumbered(const char* keyword, int number) {
        std::string value;
        if (!expect(keyword, value)) {
            return false;
        }
        return toInt(value) == number ||
               fail(std::string("expected ") + keyword + ":" + std::to_string(number));
    }

    // Stored lines not read yet: an upper bound on the blocks the file can still hold.
    std::size_t remaining() const { return stored_.size() - next_; }

    // Keeps the first reason the load fails for, with the line read last; answers false.
    bool fail(const std::string& why) {
        if (why_.empty()) {
            why_ = why;
            failedLine_ = line_;
        }
        return false;
    }
    const std::string& why() const { return why_; }
    int failedLine() const { return failedLine_; }

private:
    MxCrypt2& cipher_;
    std::vector<std::string> stored_;
    std::size_t next_ = 0;
    int line_ = 1; // of the line read last; the first line of the file is 1
    std::string why_;
    int failedLine_ = 0;
};

BoundaryDef::BoundaryDef() = default;

BoundaryDef::~BoundaryDef() {
    clear();
}

void BoundaryDef::clear() {
    chains.clear();
    patches.clear();
    grips.clear();
    nChains = 0;
    nPatches = 0;
    nGrips = 0;
}

void BoundaryDef::drawPatches(Tarn::Graphics& g) {
    for (BdyPatch& patch : patches) {
        patch.draw(g);
    }
}

bool BoundaryDef::init(const std::string& path) {
    clear();
    failure.clear();
    failureLine = 0;
    StoredLines stored;
    if (!readStoredLines(path, "Boundary file", stored)) {
        failure = "the file cannot be opened";
        return false;
    }
    // A line too long ends the reading as the end of the file does: the cut line is not read.
    if (stored.cut) {
        stored.lines.pop_back();
    }
    Reader in(cipher, std::move(stored.lines));
    if (read(in)) {
        return true;
    }
    failure = in.why().empty() ? "the file cannot be read" : in.why();
    failureLine = in.failedLine();
    return false;
}

bool BoundaryDef::read(Reader& in) {
    std::string value;
    if (!in.expect("Type", value)) {
        return false;
    }
    if (value != "BoundaryDef") {
        return in.fail("the type must be BoundaryDef");
    }
    if (!in.expect("Background", value)) {
        return false;
    }

    if (!in.expect("nSegmentChains", value)) {
        return false;
    }
    const int chainCount = toInt(value);
    // Every block takes a line at least: a count beyond the lines left cannot be met, and is
    // refused before anything is made for it.
    if (chainCount > 0 && static_cast<std::size_t>(chainCount) > in.remaining()) {
        return in.fail("more chains than the file has lines");
    }
    nChains = chainCount;
    if (nChains > 0) {
        std::vector<BdyChainClosed> made(static_cast<std::size_t>(nChains));
        chains.swap(made);
        for (int i = 0; i < nChains; ++i) {
            if (!readChain(in, i)) {
                return false;
            }
        }
    }

    if (!in.expect("nPatches", value)) {
        return false;
    }
    const int patchCount = toInt(value);
    if (patchCount > 0 && static_cast<std::size_t>(patchCount) > in.remaining()) {
        return in.fail("more patches than the file has lines");
    }
    nPatches = patchCount;
    if (nPatches > 0) {
        std::vector<BdyPatch> made(static_cast<std::size_t>(nPatches));
        patches.swap(made);
        for (BdyPatch& patch : patches) {
            patch.view = view;
            patch.soundPlayer = soundPlayer;
        }
        for (int p = 0; p < nPatches; ++p) {
            if (!readPatch(in, p)) {
                return false;
            }
        }
    }

    std::string keyword;
    if (!in.next(keyword, value)) {
        return false;
    }
    if (keyword == "nGrips") {
        const int gripCount = toInt(value);
        if (gripCount > 0 && static_cast<std::size_t>(gripCount) > in.remaining()) {
            return in.fail("more grips than the file has lines");
        }
        nGrips = gripCount;
        if (nGrips > 0) {
            grips.assign(static_cast<std::size_t>(nGrips), BdyGrip());
            for (int g = 0; g < nGrips; ++g) {
                if (!readGrip(in, g)) {
                    return false;
                }
            }
        }
        if (!in.next(keyword, value)) {
            return false;
        }
    }
    return keyword == "END" || in.fail("expected END");
}

bool BoundaryDef::readChain(Reader& in, int i) {
    if (!in.expectNumbered("NewSegmentChain", i)) {
        return false;
    }
    std::string keyword;
    std::string value;
    if (!in.next(keyword, value)) {
        return false;
    }
    bool moving = false;
    double refX = 0.0;
    double refY = 0.0;
    double refAngle = 0.0;
    if (keyword == "dynamicRef") {
        parse3Dbl(value, refX, refY, refAngle);
        moving = true;
        if (!in.next(keyword, value)) {
            return false;
        }
    }
    if (keyword != "nSegments") {
        return in.fail("expected nSegments");
    }
    const int n = toInt(value);
    std::printf("############ nSegments = %d\n", n);
    std::fflush(stdout);

    // The vertex lists grow as lines are read, so a count larger than the file ends the load
    // at the end of the file without making room for it first.
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<int> cornerFlags;
    std::vector<int> segmentFlags;
    std::vector<char> lines;
    for (int k = 0; k < n; ++k) {
        if (!in.expect("vertex", value)) {
            return false;
        }
        const Vertex v = parseVertex(value);
        xs.push_back(v.x);
        ys.push_back(v.y);
        cornerFlags.push_back(BdyChainClosed::terrainFlags(v.cornerWord));
        segmentFlags.push_back(BdyChainClosed::terrainFlags(v.segmentWord));
        lines.push_back(v.lineWord == "Line" ? 1 : 0);
    }
    // The chain refuses (with its message) fewer than three vertices and zero-length segments,
    // and a refused chain fails the load.
    const bool* lineMarks = reinterpret_cast<const bool*>(lines.data());
    BdyChainClosed& chain = chains[static_cast<std::size_t>(i)];
    if (moving) {
        if (!chain.setDynamicVertices(n, xs.data(), ys.data(), cornerFlags.data(),
                                      segmentFlags.data(), lineMarks)) {
            return in.fail("the chain's vertices are refused");
        }
        chain.setDynamicRef(refX, refY, refAngle);
    } else if (!chain.setVertices(n, xs.data(), ys.data(), cornerFlags.data(), segmentFlags.data(),
                                  lineMarks)) {
        return in.fail("the chain's vertices are refused");
    }
    return in.expectNumbered("EndSegmentChain", i);
}

bool BoundaryDef::readPatch(Reader& in, int p) {
    if (!in.expectNumbered("NewPatch", p)) {
        return false;
    }
    BdyPatch& patch = patches[static_cast<std::size_t>(p)];
    std::string keyword;
    std::string value;
    if (!in.next(keyword, value)) {
        return false;
    }
    if (keyword == "typeCircle") {
        double r = 0.0;
        parse3Dbl(value, patch.centerX, patch.centerY, r);
        patch.shapeType = BdyPatch::circle;
        patch.radius = std::fabs(r);
    } else if (keyword == "typeRect") {
        double w = 0.0;
        double h = 0.0;
        parse4Dbl(value, patch.centerX, patch.centerY, w, h);
        patch.shapeType = BdyPatch::rectangle;
        patch.rectWidth = std::fabs(w);
        patch.rectHeight = std::fabs(h);
    } else {
        return in.fail("expected typeCircle or typeRect");
    }

    // Attributes, each applied as it is read, up to the first line that is none.
    while (in.next(keyword, value)) {
        if (keyword == "composite") {
            const double size = toReal(value);
            if (patch.shapeType == BdyPatch::circle) {
                patch.compositeRadius = size;
            } else {
                // The same proportions as the normal size (a rectangle of no width keeps its
                // height).
                patch.compositeWidth = size;
                patch.compositeHeight = patch.rectWidth != 0.0
                                            ? patch.rectHeight * size / patch.rectWidth
                                            : patch.rectHeight;
            }
            patch.composite = true;
        } else if (keyword == "haloTimer") {
            double seconds = 0.0;
            double ringWidth = 0.0;
            double ringDepth = 0.0;
            int alpha = 0;
            int red = 0;
            int green = 0;
            int blue = 0;
            parse3Dbl4Int(value, seconds, ringWidth, ringDepth, alpha, red, green, blue);
            const std::uint32_t colour = static_cast<std::uint32_t>(alpha) * 0x1000000u +
                                         static_cast<std::uint32_t>(red) * 0x10000u +
                                         static_cast<std::uint32_t>(green) * 0x100u +
                                         static_cast<std::uint32_t>(blue);
            patch.setHaloTimer(colour, seconds, ringWidth, ringDepth);
        } else if (keyword == "lineDraw") {
            double unusedReal = 0.0;
            int unused[4] = {};
            parseDbl4Int(value, unusedReal, unused[0], unused[1], unused[2], unused[3]);
        } else if (keyword == "setImage") {
            int slot = 0;
            std::string id;
            double pixels = 0.0;
            double metres = 0.0;
            parseIntStrDblDbl(value, slot, id, pixels, metres);
            Tarn::Image* image = imageLookup ? imageLookup(id) : nullptr;
            patch.setImage(image, pixels, metres, slot);
        } else if (keyword == "setCheckFlags") {
            // A word that names no rule (or is missing) keeps the rule as it was.
            std::string enterWord;
            std::string stayWord;
            splitComma(value, enterWord, stayWord);
            auto rule = [](const std::string& word, int current) {
                if (word == "checkCenter") {
                    return int(BdyPatch::checkCenter);
                }
                if (word == "checkRadius") {
                    return int(BdyPatch::checkRadius);
                }
                return current;
            };
            patch.checkEnter = rule(enterWord, patch.checkEnter);
            patch.checkStay = rule(stayWord, patch.checkStay);
        } else if (keyword == "setEventFlag") {
            patch.eventFlag = toInt(value);
        } else if (keyword == "setLabel") {
            patch.label = value;
        } else {
            return (keyword == "EndPatch" && toInt(value) == p) ||
                   in.fail("expected EndPatch:" + std::to_string(p));
        }
    }
    return false;
}

bool BoundaryDef::readGrip(Reader& in, int g) {
    if (!in.expectNumbered("NewGrip", g)) {
        return false;
    }
    BdyGrip& grip = grips[static_cast<std::size_t>(g)];
    std::string keyword;
    std::string value;
    if (!in.next(keyword, value)) {
        return false;
    }
    if (keyword == "typeCircle") {
        double x = 0.0;
        double y = 0.0;
        double r = 0.0;
        parse3Dbl(value, x, y, r);
        grip.initCircle(x, y, r);
    } else if (keyword == "typeRect") {
        double x = 0.0;
        double y = 0.0;
        double w = 0.0;
        double h = 0.0;
        parse4Dbl(value, x, y, w, h);
        grip.initRect(x, y, w, h);
    } else {
        return in.fail("expected typeCircle or typeRect");
    }
    return in.expectNumbered("EndGrip", g);
}
