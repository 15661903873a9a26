// The craft model reader on any file. The input is a craft model file's readable source, as the
// repository keeps it: the target stores it the way the datafile tool does (the first line in
// the clear, every further line through the line cipher) and a new craft reads the stored file.
// A line the cipher can't take (outside printable text) is stored as it stands, so the reader
// also meets damaged stored lines. Standard input is at its end, as without a console, so a
// failure's quit prompt returns at once. Whatever loaded is then queried and stepped a little,
// the way a world uses its craft.
//
// Most inputs are made by a mutator that knows the source's shape: it keeps the keys and the
// order of the lines and changes the numbers in them (small steps, sign flips, now and then an
// extreme or non-finite value; indices, counts and channels less often), now and then sets a
// mass index to the edge of the masses (first, last, one past the last, -1) or grows the craft
// by a copy of one of its masses (renumbered, moved aside and held to its original by a new
// rod), and only now and then duplicates or drops a line or leaves a line's bytes to
// libFuzzer's own mutations. What it makes is always printable text: a stored line the cipher
// cannot take is the line_cipher target's matter, and here reaches the reader only through the
// seeds that hold one. So most inputs still load and the fuzzer spends its time on the craft's
// set-up and step, not only on the reader's refusals. Set ZEL_FUZZ_REPORT to have each input
// print whether it loaded (to count how much of a corpus loads).
#include "fuzz/FuzzSupport.h"
#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

// A count of zero or less means none; otherwise the parts must be there.
bool holds(int count, const void* parts) {
    return count <= 0 || parts != nullptr;
}

bool bodiesInside(const TinkerToy& craft) {
    if (craft.nBodies < 0 || craft.nBodies > physics::maxBodies) {
        return false;
    }
    for (int b = 0; b < craft.nBodies; ++b) {
        const auto bi = static_cast<std::size_t>(b);
        if (craft.nMasses > 0 && (craft.bodyFirst[bi] < 0 || craft.bodyLast[bi] >= craft.nMasses ||
                                  craft.bodyFirst[bi] > craft.bodyLast[bi])) {
            return false;
        }
    }
    return true;
}

// Queries and a few steps, kept small so that each input stays quick.
void use(TinkerToy& craft, PilotItfBlock& pilot) {
    double x, y, vx, vy, ax, ay;
    craft.getCGDat(0, x, y, vx, vy, ax, ay);
    for (int i = 0; i < craft.nMasses && i < 4; ++i) {
        craft.getMassDat(0, i, x, y, vx, vy, ax, ay);
    }
    if (craft.nMasses > 32 || craft.nConstraints > 32) {
        return;
    }
    for (int c = 0; c < PilotItfBlock::nCommands; ++c) {
        pilot.commands[c] = 0.5;
    }
    for (int c = 0; c < PilotItfBlock::nItems; ++c) {
        pilot.commandFlags[c] = 1;
    }
    for (int n = 1; n <= 3; ++n) {
        craft.step(0.005, 0.005 * n);
    }
}

// ---- the structure-aware mutator ----

using Lines = std::vector<std::string>;

Lines splitLines(const std::uint8_t* data, std::size_t size) {
    Lines lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    lines.push_back(line);
    return lines;
}

std::string joinLines(const Lines& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text.push_back('\n');
        }
        text += lines[i];
    }
    return text;
}

// The key of a line: what stands before its colon (empty when it has none).
std::string keyOf(const std::string& line) {
    const auto colon = line.find(':');
    return colon == std::string::npos ? std::string() : line.substr(0, colon);
}

// Keys whose numbers give the file its structure (counts, indices, kinds, channels, pictures):
// changing them mostly makes a file the reader refuses, so they change only rarely.
bool structural(const std::string& key) {
    if (key.size() >= 2 && key[0] == 'n' && std::isupper(static_cast<unsigned char>(key[1]))) {
        return true;
    }
    if (key.rfind("New", 0) == 0 || key.rfind("End", 0) == 0) {
        return true;
    }
    return key == "Version" || key == "setType" || key == "setChannel" || key == "setImage" ||
           key == "balloonImage" || key == "setArrow" || key == "massIdxRange" ||
           key == "associate" || key == "connect" || key == "shiftPtToArg" || key == "addGyro" ||
           key == "seed" || key == "showCG" || key == "setCGVectors";
}

// Whether field `index` of a line with the key names a mass, a gyro or a channel (the other
// fields of these lines are lengths, gains and angles, free to change).
bool indexField(const std::string& key, std::size_t index, std::size_t count) {
    if (structural(key)) {
        return true;
    }
    if (key == "typeConstLength") {
        return index < 2;
    }
    if (key == "typeVarLength" || key == "typeMuscleLength") {
        return index < 2 || index + 1 == count;
    }
    if (key == "typeSlotSwitched") {
        return index > 0;
    }
    if (key == "shiftPtTo") {
        return index == 0;
    }
    return false;
}

// A comma field of a line's value: where it starts and how long it is.
struct Field {
    std::size_t start;
    std::size_t length;
    std::size_t index; // among the line's comma fields
    std::size_t count;
};

// The fields of the line's value that read wholly as numbers.
std::vector<Field> numberFields(const std::string& line) {
    std::vector<Field> fields;
    const auto colon = line.find(':');
    if (colon == std::string::npos) {
        return fields;
    }
    std::size_t start = colon + 1;
    std::size_t index = 0;
    while (start <= line.size()) {
        auto end = line.find(',', start);
        if (end == std::string::npos) {
            end = line.size();
        }
        std::string text = line.substr(start, end - start);
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) {
            text.pop_back();
        }
        if (!text.empty()) {
            char* rest = nullptr;
            std::strtod(text.c_str(), &rest);
            if (rest != nullptr && *rest == '\0' &&
                (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' ||
                 text[0] == '+' || text[0] == '.')) {
                fields.push_back({start, text.size(), index, 0});
            }
        }
        start = end + 1;
        ++index;
    }
    for (Field& field : fields) {
        field.count = index;
    }
    return fields;
}

std::string numberText(double value, bool whole) {
    char text[40];
    if (whole) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.6g", value);
    }
    return text;
}

// A new value near the old one, mostly; now and then far from it or not finite.
std::string perturbed(const std::string& old, bool index, std::mt19937& rng) {
    const double value = std::strtod(old.c_str(), nullptr);
    // Indices and counts stay whole numbers; other whole numbers (positions, gains) change as reals
    // so that two masses rarely land on one point.
    const bool whole = index && old.find_first_of(".eE") == std::string::npos;
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const int choice = pick(rng);
    if (choice < 1 && pick(rng) < 50) {
        static const char* const odd[] = {"nan", "inf", "-inf", "1e999"};
        return odd[std::uniform_int_distribution<int>(0, 3)(rng)];
    }
    if (choice < 6) {
        static const double extreme[] = {1e9, -1e9, 1e-9, 1e300, -1e300, 1e-300, 0.0};
        return numberText(extreme[std::uniform_int_distribution<int>(0, 6)(rng)], false);
    }
    if (choice < 16) {
        return numberText(-value, whole);
    }
    if (choice < 18) {
        return whole ? std::string("0") : std::string("0.0");
    }
    if (whole) {
        // One or two up or down: an index one past the last, or before the first, is the
        // reader's edge.
        static const int steps[] = {-2, -1, 1, 2};
        return numberText(value + steps[std::uniform_int_distribution<int>(0, 3)(rng)], true);
    }
    if (choice < 70) {
        // A small relative change.
        return numberText(value * (1.0 + 0.2 * unit(rng)), false);
    }
    if (choice < 85) {
        return numberText(value + unit(rng), false);
    }
    return numberText(value * std::pow(10.0, 2.0 * unit(rng)), false);
}

// Changes one number of the lines; false when there is none to change.
bool mutateNumber(Lines& lines, std::mt19937& rng) {
    struct Place {
        std::size_t line;
        Field field;
        bool index;
    };
    std::vector<Place> free;
    std::vector<Place> rare;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string key = keyOf(lines[i]);
        const auto fields = numberFields(lines[i]);
        for (const Field& field : fields) {
            const bool index = indexField(key, field.index, field.count);
            (index ? rare : free).push_back({i, field, index});
        }
    }
    std::uniform_int_distribution<int> pick(0, 99);
    const std::vector<Place>& from = free.empty() || (!rare.empty() && pick(rng) < 4) ? rare : free;
    if (from.empty()) {
        return false;
    }
    const Place place = from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    std::string& line = lines[place.line];
    line.replace(place.field.start, place.field.length,
                 perturbed(line.substr(place.field.start, place.field.length), place.index, rng));
    return true;
}

// Duplicates or drops one line after the first.
void mutateLine(Lines& lines, std::mt19937& rng) {
    if (lines.size() < 3) {
        return;
    }
    const std::size_t at = std::uniform_int_distribution<std::size_t>(1, lines.size() - 1)(rng);
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]);
    } else {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

// Whether the line is plain printable text (a line from a damaged input is not taken over).
bool printable(const std::string& line) {
    for (const char c : line) {
        if ((c < ' ' || c > '~') && c != '\r') {
            return false;
        }
    }
    return true;
}

// libFuzzer's own mutations, kept inside one line so that the others stay as they are, and
// inside its value where it has a key (a line whose key is broken is a refusal the line drops,
// the duplicates and the whole-input mutations reach already).
void mutateInsideLine(Lines& lines, std::mt19937& rng) {
    std::string& line = lines[std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(rng)];
    const auto colon = line.find(':');
    const std::size_t start = colon == std::string::npos ? 0 : colon + 1;
    std::string value = line.substr(start);
    if (value.empty()) {
        value = "0";
    }
    const std::size_t size = value.size();
    value.resize(size + 16);
    auto* bytes = reinterpret_cast<std::uint8_t*>(value.data());
    value.resize(LLVMFuzzerMutate(bytes, size, value.size()));
    // A line end made here would cut the line in two: it becomes a blank.
    std::replace(value.begin(), value.end(), '\n', ' ');
    line.replace(start, std::string::npos, value);
}

// The line of `lines` (after the first) that reads "<key>:<whole number>", from `from` on; the
// number goes to `value`. lines.size() when there is none.
std::size_t findKeyed(const Lines& lines, const std::string& key, std::size_t from, long& value) {
    for (std::size_t i = std::max<std::size_t>(from, 1); i < lines.size(); ++i) {
        if (lines[i].size() > key.size() && lines[i].compare(0, key.size(), key) == 0 &&
            lines[i][key.size()] == ':') {
            char* rest = nullptr;
            const char* number = lines[i].c_str() + key.size() + 1;
            value = std::strtol(number, &rest, 10);
            if (rest != number && *rest == '\0') {
                return i;
            }
        }
    }
    return lines.size();
}

// The line "<key>:<index>" from `from` on; lines.size() when there is none.
std::size_t findIndexed(const Lines& lines, const std::string& key, long index, std::size_t from) {
    const std::string wanted = key + ":" + std::to_string(index);
    for (std::size_t i = std::max<std::size_t>(from, 1); i < lines.size(); ++i) {
        if (lines[i] == wanted) {
            return i;
        }
    }
    return lines.size();
}

// Grows the craft by a copy of one of its masses: the block NewMass:k..EndMass:k is copied after
// the last mass as mass n (nMasses becomes n + 1), its position moved aside, and, where the craft
// has constraints, a rod joins it to mass k. The result is a craft the reader still takes, with
// one more mass and rod for the step. False when the lines are not such a craft.
bool growCraft(Lines& lines, std::mt19937& rng) {
    long masses = 0;
    const std::size_t countLine = findKeyed(lines, "nMasses", 1, masses);
    if (countLine == lines.size() || masses < 1 || masses >= 24) {
        return false;
    }
    const long k = std::uniform_int_distribution<long>(0, masses - 1)(rng);
    const std::size_t first = findIndexed(lines, "NewMass", k, countLine);
    const std::size_t last = findIndexed(lines, "EndMass", k, first);
    const std::size_t lastOfAll = findIndexed(lines, "EndMass", masses - 1, countLine);
    if (first == lines.size() || last == lines.size() || lastOfAll == lines.size()) {
        return false;
    }
    Lines block(lines.begin() + static_cast<std::ptrdiff_t>(first),
                lines.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    block.front() = "NewMass:" + std::to_string(masses);
    block.back() = "EndMass:" + std::to_string(masses);
    // Aside by 0.5 to 2 in x and y: numbers move, a random value's name stays (then the copy may
    // lie on its original, and gets no rod).
    bool moved = false;
    std::uniform_real_distribution<double> aside(0.5, 2.0);
    for (std::string& line : block) {
        if (keyOf(line) != "setPosition") {
            continue;
        }
        const std::vector<Field> fields = numberFields(line);
        for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
            const double value =
                std::strtod(line.substr(field->start, field->length).c_str(), nullptr);
            line.replace(field->start, field->length, numberText(value + aside(rng), false));
            moved = true;
        }
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastOfAll) + 1, block.begin(),
                 block.end());
    lines[countLine] = "nMasses:" + std::to_string(masses + 1);

    long constraints = 0;
    const std::size_t constraintLine = findKeyed(lines, "nConstraints", lastOfAll, constraints);
    if (!moved || constraintLine == lines.size() || constraints < 1) {
        return true;
    }
    const std::size_t lastConstraint =
        findIndexed(lines, "EndConstraint", constraints - 1, constraintLine);
    if (lastConstraint == lines.size()) {
        return true;
    }
    const Lines rod = {"NewConstraint:" + std::to_string(constraints),
                       "typeConstLength:" + std::to_string(k) + "," + std::to_string(masses),
                       "EndConstraint:" + std::to_string(constraints)};
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastConstraint) + 1, rod.begin(),
                 rod.end());
    lines[constraintLine] = "nConstraints:" + std::to_string(constraints + 1);
    return true;
}

// Whether field `index` of a line with the key names a mass.
bool massField(const std::string& key, std::size_t index, std::size_t count) {
    if (key == "typeConstLength" || key == "connect" || key == "massIdxRange") {
        return index < 2;
    }
    if (key == "typeVarLength" || key == "typeMuscleLength") {
        return index < 2 && count > 2;
    }
    return (key == "typeSlotSwitched" && index == 1) || (key == "shiftPtTo" && index == 0) ||
           (key == "associate" && index == 0) || key == "shiftPtToArg";
}

// Sets one field that names a mass to the reader's edge: the first mass, the last, one past the
// last (the count of masses) or -1. False when the lines hold no such field or no count.
bool edgeMassIndex(Lines& lines, std::mt19937& rng) {
    long masses = 0;
    if (findKeyed(lines, "nMasses", 1, masses) == lines.size()) {
        return false;
    }
    struct Place {
        std::size_t line;
        Field field;
    };
    std::vector<Place> places;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string key = keyOf(lines[i]);
        for (const Field& field : numberFields(lines[i])) {
            if (massField(key, field.index, field.count)) {
                places.push_back({i, field});
            }
        }
    }
    if (places.empty()) {
        return false;
    }
    const Place place =
        places[std::uniform_int_distribution<std::size_t>(0, places.size() - 1)(rng)];
    const long edges[] = {0, masses - 1, masses, -1};
    lines[place.line].replace(place.field.start, place.field.length,
                              std::to_string(edges[std::uniform_int_distribution<int>(0, 3)(rng)]));
    return true;
}

// Printable text only (line ends kept): any other byte becomes a printable one.
void makePrintable(std::string& text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c != '\n' && (byte < ' ' || byte > '~')) {
            c = static_cast<char>(' ' + byte % 95);
        }
    }
}

std::size_t copyOut(std::string text, std::uint8_t* data, std::size_t maxSize) {
    makePrintable(text);
    if (text.size() > maxSize) {
        return 0;
    }
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    std::mt19937 rng(seed);
    const int choice = std::uniform_int_distribution<int>(0, 199)(rng);
    if (choice < 2) {
        return copyOut(
            std::string(reinterpret_cast<const char*>(data), LLVMFuzzerMutate(data, size, maxSize)),
            data, maxSize);
    }
    Lines lines = splitLines(data, size);
    // Per 200 calls: 4 change bytes inside a line, 2 duplicate or drop a line, 4 set a mass index
    // to an edge, 6 grow the craft; the rest (and those that find nothing to do) change numbers.
    bool done = true;
    if (choice < 6) {
        mutateInsideLine(lines, rng);
    } else if (choice < 8) {
        mutateLine(lines, rng);
    } else if (choice < 12) {
        done = edgeMassIndex(lines, rng);
    } else if (choice < 18) {
        done = growCraft(lines, rng);
    } else {
        done = false;
    }
    if (!done) {
        const int count = std::uniform_int_distribution<int>(1, 3)(rng);
        bool changed = false;
        for (int n = 0; n < count; ++n) {
            changed = mutateNumber(lines, rng) || changed;
        }
        if (!changed) {
            // Not a craft source (or one without numbers): its bytes change one line at a time.
            mutateInsideLine(lines, rng);
        }
    }
    const std::size_t written = copyOut(joinLines(lines), data, maxSize);
    if (written > 0) {
        return written;
    }
    return copyOut(
        std::string(reinterpret_cast<const char*>(data), LLVMFuzzerMutate(data, size, maxSize)),
        data, maxSize);
}

// Two crafts crossed line by line: where the second input has a line with the same key at the
// same occurrence, its value may take that line's place, so the result keeps the first one's
// structure.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data1, std::size_t size1,
                                                 const std::uint8_t* data2, std::size_t size2,
                                                 std::uint8_t* out, std::size_t maxOutSize,
                                                 unsigned int seed) {
    std::mt19937 rng(seed);
    Lines first = splitLines(data1, size1);
    const Lines second = splitLines(data2, size2);
    std::vector<std::pair<std::string, std::size_t>> seen;
    auto occurrence = [](std::vector<std::pair<std::string, std::size_t>>& counts,
                         const std::string& key) {
        for (auto& entry : counts) {
            if (entry.first == key) {
                return ++entry.second;
            }
        }
        counts.emplace_back(key, 1);
        return std::size_t{1};
    };
    std::vector<std::pair<std::string, std::size_t>> secondSeen;
    std::vector<std::pair<std::pair<std::string, std::size_t>, std::size_t>> secondAt;
    for (std::size_t i = 1; i < second.size(); ++i) {
        const std::string key = keyOf(second[i]);
        if (!key.empty()) {
            secondAt.push_back({{key, occurrence(secondSeen, key)}, i});
        }
    }
    std::bernoulli_distribution take(0.3);
    for (std::size_t i = 1; i < first.size(); ++i) {
        const std::string key = keyOf(first[i]);
        const auto fields = numberFields(first[i]);
        bool indexed = key.empty() || structural(key) || fields.empty();
        for (const Field& field : fields) {
            indexed = indexed || indexField(key, field.index, field.count);
        }
        if (indexed) {
            continue;
        }
        const std::size_t nth = occurrence(seen, key);
        for (const auto& entry : secondAt) {
            if (entry.first.first == key && entry.first.second == nth) {
                if (take(rng) && printable(second[entry.second])) {
                    first[i] = second[entry.second];
                }
                break;
            }
        }
    }
    return copyOut(joinLines(first), out, maxOutSize);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The quit prompt reads standard input: at its end it reads nothing and returns.
    if (std::freopen("/dev/null", "r", stdin) == nullptr) {
        std::fprintf(stderr, "craft_model: cannot put standard input at its end\n");
        return 1;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = zelfuzz::scratchFolder() + "/craft.ttm";
    static ViewManager view;
    static BoundaryDef boundary;
    zelfuzz::writeFile(path,
                       zelfuzz::enciphered(std::string(reinterpret_cast<const char*>(data), size)));

    // As a world has it: a view, a pilot block with its display switches, the world's boundary
    // and the game's generator, restarted so that each input draws the same values.
    unsigned char thrustArrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    pilot.thrustArrowsFlag = &thrustArrows;
    pilot.vectorsFlag = &vectors;
    Random random;
    random.reseed(-1);
    TinkerToy craft(&view, &pilot, &boundary, nullptr, &random);
    craft.gravity = -9.81;
    const bool loaded = craft.readModelFile(path, 1.0, 2.0, 0.5);
    zelfuzz::check(loaded == craft.modelRead, "a craft counts as read exactly when it loaded");
    zelfuzz::check(loaded == craft.modelFailure.empty(), "a failed load says why");
    zelfuzz::check(holds(craft.nMasses, craft.masses.get()) &&
                       holds(craft.nConstraints, craft.constraints.get()) &&
                       holds(craft.nGyros, craft.gyros.get()) &&
                       holds(craft.nPortaPads, craft.portaPads.get()),
                   "the craft holds the parts it counts");
    zelfuzz::check(craft.nPortaPads <= physics::maxPortaPads, "at most 64 carried pads");
    zelfuzz::check(bodiesInside(craft), "bodies lie inside the masses");
    static const bool report = std::getenv("ZEL_FUZZ_REPORT") != nullptr;
    if (report) {
        std::fprintf(stderr, "craft_model: %s %s\n", loaded ? "loaded" : "refused",
                     craft.modelFailure.c_str());
    }
    if (loaded) {
        use(craft, pilot);
    }
    return 0;
}
