/*
 * Samples flow from input into a ring of rows in the current run, and reach the screen only when
 * draw rebuilds the trace strips from that ring. Two flags tie the steps together: sampleOpen_
 * says whether input writes into the row already opened, and stripsStale_ says whether draw has to
 * rebuild. The row being filled stays out of the picture, because refillTraces and drawnPoints
 * both stop just before it. init must succeed before anything appears, since it makes the strips.
 * The rest turns a run into text, picks a file letter that is still free, hands the text to the
 * record files and keeps an on-screen label about the result.
 */
#include "toolkit/DataPlot.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/TriStrip.h"
#include "toolkit/RecordFiles.h"
#include "toolkit/ScreenWriter.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <locale>
#include <sstream>
#include <utility>

namespace {

// Paired by index with kNames below: the constructor gives trace i entry i of both, so a change of
// order must be made in both tables.
constexpr std::array<std::uint32_t, DataPlot::kTraces> kColors = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF};
constexpr std::array<const char*, DataPlot::kTraces> kNames = {"red",     "green",  "blue", "cyan",
                                                               "magenta", "yellow", "white"};

constexpr int kLastRow = DataPlot::kRows - 1;
// Four corners, then the first one again to close the outline.
constexpr int kFramePoints = 5;

// NaN fails both comparisons, so it counts as out of range.
bool inUnitRange(float f) {
    return f >= 0.0f && f <= 1.0f;
}

} // namespace

// Colours and names are set here and not in init, which only reads the colours, so a change made
// to them between calls survives another init.
DataPlot::DataPlot() {
    for (int i = 0; i < kTraces; ++i) {
        traces[static_cast<std::size_t>(i)].color = kColors[static_cast<std::size_t>(i)];
        traces[static_cast<std::size_t>(i)].name = kNames[static_cast<std::size_t>(i)];
    }
}

// Defined here because the header only declares TriStrip, and the unique_ptr members need the
// complete type to delete their strips.
DataPlot::~DataPlot() = default;

void DataPlot::init(float W, float H, float z, bool horizontal, float x0, float y0, float x1,
                    float y1) {
    // Written as a negated comparison so that a NaN size is refused too. Both checks come before
    // the first assignment, so a refused call leaves the earlier state whole.
    if (!(W > 0.0f) || !(H > 0.0f)) {
        std::cout << "DataPlot::init: invalid screen size: " << W << "  " << H << std::endl;
        return;
    }
    if (!inUnitRange(x0) || !inUnitRange(y0) || !inUnitRange(x1) || !inUnitRange(y1)) {
        std::cout << "DataPlot::init: box limits out of range." << std::endl;
        return;
    }
    width_ = W;
    height_ = H;
    // A NaN depth fails the comparison and becomes 0.
    depth_ = z >= 0.0f ? std::min(z, 1.0f) : 0.0f;
    horizontal_ = horizontal;

    // Starts and lengths are in pixels measured up from the bottom or right from the left edge;
    // place does the flip to y down.
    if (horizontal) {
        valueStart_ = H * y0;
        valueLength_ = H * y1 - valueStart_;
        timeStart_ = W * x0;
        timeLength_ = W * x1 - timeStart_;
    } else {
        valueStart_ = W * x0;
        valueLength_ = W * x1 - valueStart_;
        // Time starts at the box's top edge and runs down, so the length and the step are
        // negative. With H = 600, y0 = 0.1 and y1 = 0.5 the start is 300 and the length -240,
        // which place turns into screen rows 300 to 540.
        timeStart_ = H * y1;
        timeLength_ = H * y0 - timeStart_;
    }
    // 501 points have 500 gaps between them, so the last point falls on the far edge.
    timeStep_ = timeLength_ / static_cast<float>(kTracePoints - 1);

    frame_.reset(Tarn::env().createTriStrip(kFramePoints));
    frame_->setColor(0xFFFFFFFF);
    // A closed outline; corners in the order the time axis meets them.
    const float left = W * x0, right = W * x1, bottom = H - H * y0, top = H - H * y1;
    if (horizontal) {
        frame_->setPosition(0, left, bottom, depth_);
        frame_->setPosition(1, left, top, depth_);
        frame_->setPosition(2, right, top, depth_);
        frame_->setPosition(3, right, bottom, depth_);
        frame_->setPosition(4, left, bottom, depth_);
    } else {
        frame_->setPosition(0, left, top, depth_);
        frame_->setPosition(1, right, top, depth_);
        frame_->setPosition(2, right, bottom, depth_);
        frame_->setPosition(3, left, bottom, depth_);
        frame_->setPosition(4, left, top, depth_);
    }

    for (int i = 0; i < kTraces; ++i) {
        const auto t = static_cast<std::size_t>(i);
        for (Run& run : runs_) {
            run.hasData[t] = false;
        }
        traceStrips_[t].reset(Tarn::env().createTriStrip(kTracePoints));
        refStrips_[t].reset(Tarn::env().createTriStrip(kRefPoints));
        Trace& trace = traces[t];
        trace.highest = 1.0f;
        trace.lowest = -1.0f;
        trace.hi = 1.0f;
        trace.lo = -1.0f;
        trace.range = 2.0f;
        trace.limitCenter = 0.0f;
        trace.refValue = 0.0f;
        trace.autoLimits = true;
        trace.symmetricLimits = true;
        trace.refLineOn = true;
        // Has to follow the new strip and the reset limits, since it reads both: 0 within [-1, 1]
        // puts the line halfway along the value axis.
        genRefLine(i, 0.0f);
    }

    current_ = 0;
    sampleOpen_ = false;
    stripsStale_ = false;
    for (Run& run : runs_) {
        run.wrapped = false;
        // The first input adds one before it writes, so run 0 begins at row 0.
        run.newest = -1;
    }
    for (int i = 0; i < kTraces; ++i) {
        const auto t = static_cast<std::size_t>(i);
        traceStrips_[t]->setColor(traces[t].color);
        refStrips_[t]->setColor(traces[t].color);
    }
}

// Maps linearly from lo and range and never reads hi, so code that writes the limits directly must
// keep range equal to hi - lo. With limits [-1, 1], start 60 and length 240, the value 0.5 gives
// 1.5 / 2 * 240 + 60 = 240.
float DataPlot::valuePixel(const Trace& trace, float value) const {
    // Limits that enclose nothing put every value in the middle of the box.
    if (trace.range == 0.0f) {
        return valueStart_ + valueLength_ / 2.0f;
    }
    // A value beyond the limits (fixed limits, or limits a world or module wrote) is held at the
    // box's edge, so a trace never leaves its box; so is one that is not a number.
    const float v = (value - trace.lo) / trace.range * valueLength_ + valueStart_;
    // The length is negative when the box corners are given in reverse, so the edges are sorted
    // before clamping.
    const float low = std::min(valueStart_, valueStart_ + valueLength_);
    const float high = std::max(valueStart_, valueStart_ + valueLength_);
    // fmin and fmax return the other operand when one is NaN, so a NaN value ends up at the high
    // edge.
    return std::fmax(low, std::fmin(high, v));
}

void DataPlot::place(Tarn::TriStrip& strip, int i, float t, float v) const {
    if (horizontal_) {
        strip.setPosition(i, t, height_ - v, depth_);
    } else {
        strip.setPosition(i, v, height_ - t, depth_);
    }
}

void DataPlot::input(int trace, float time, float value) {
    if (!traceInRange(trace)) {
        std::cout << "DataPlot::input: index out of bounds" << std::endl;
        return;
    }
    const auto t = static_cast<std::size_t>(trace);
    Run& run = runs_[static_cast<std::size_t>(current_)];
    // Only the first input of a sample moves on to another row. After row 1000 the ring returns to
    // row 0, and from then on each new row replaces the oldest one.
    if (!sampleOpen_) {
        run.newest += 1;
        if (run.newest > kLastRow) {
            run.newest = 0;
            run.wrapped = true;
        }
        sampleOpen_ = true;
    }
    Row& row = run.rows[static_cast<std::size_t>(run.newest)];
    row.time = time;
    row.values[t] = value;
    // The strips are not touched here: however many inputs arrive between two draws, they cost one
    // rebuild.
    stripsStale_ = true;

    Trace& tr = traces[t];
    bool widened = false;
    // The extremes are tracked with fixed limits too. NaN fails both tests and widens nothing.
    if (value > tr.highest) {
        tr.highest = value;
        widened = true;
    }
    if (value < tr.lowest) {
        tr.lowest = value;
        widened = true;
    }
    if (widened) {
        if (tr.autoLimits) {
            if (tr.symmetricLimits) {
                // The half-width is the larger distance from the centre to either extreme. With
                // centre 1, lowest -1 and a new highest of 4, d is 3 and the limits become [-2,
                // 4].
                const float d = std::max(std::fabs(tr.highest - tr.limitCenter),
                                         std::fabs(tr.lowest - tr.limitCenter));
                tr.hi = tr.limitCenter + d;
                tr.lo = tr.limitCenter - d;
            } else {
                tr.hi = tr.highest;
                tr.lo = tr.lowest;
            }
            tr.range = tr.hi - tr.lo;
        }
        // The line's pixel depends on the limits, so it is placed again when they may have moved.
        if (tr.refLineOn) {
            genRefLine(trace, tr.refValue);
        }
    }
    run.hasData[t] = true;
}

// Equal limits give a range of 0, which valuePixel draws along the middle; lo above hi gives a
// negative range and turns the axis round.
void DataPlot::setFixedLimits(int trace, float lo, float hi, bool refLine) {
    if (!traceInRange(trace)) {
        std::cout << "DataPlot::setFixedLimits: index out of bounds" << std::endl;
        return;
    }
    Trace& tr = traces[static_cast<std::size_t>(trace)];
    tr.lo = lo;
    tr.hi = hi;
    tr.range = hi - lo;
    tr.autoLimits = false;
    tr.refLineOn = refLine;
}

void DataPlot::setAutoLimits(int trace, float lo, float hi, float refValue) {
    if (!traceInRange(trace)) {
        std::cout << "DataPlot::setAutoLimits: index out of bounds" << std::endl;
        return;
    }
    Trace& tr = traces[static_cast<std::size_t>(trace)];
    tr.lo = lo;
    tr.hi = hi;
    tr.range = hi - lo;
    // The extremes start at the given limits, so only a value beyond them widens anything. While
    // symmetricLimits is on, that first widening also centres the limits: from [0, 10] with centre
    // 0, an input of 12 gives [-12, 12].
    tr.lowest = lo;
    tr.highest = hi;
    tr.autoLimits = true;
    tr.refLineOn = true;
    tr.refValue = refValue;
}

// The value is not stored: the next input that widens the limits puts the line back at refValue.
void DataPlot::genRefLine(int trace, float value) {
    if (!traceInRange(trace)) {
        std::cout << "DataPlot::genRefLine: index out of range." << std::endl;
        return;
    }
    Tarn::TriStrip* strip = refStrips_[static_cast<std::size_t>(trace)].get();
    // Before init there are no strips, yet input may already get here.
    if (strip == nullptr) {
        return;
    }
    const float v = valuePixel(traces[static_cast<std::size_t>(trace)], value);
    for (int i = 0; i < kRefPoints; ++i) {
        // 40 points leave 39 equal gaps. Drawn as a list of pairs, every other gap stays empty,
        // which makes the dashes.
        const float t =
            timeLength_ / static_cast<float>(kRefPoints - 1) * static_cast<float>(i) + timeStart_;
        place(*strip, i, t, v);
    }
}

// Called again while run 1 is current, it discards that run and starts it over. With hasData
// cleared, draw shows just the frame until the next input.
void DataPlot::restart() {
    current_ = 1;
    Run& run = runs_[1];
    run.newest = 0;
    run.wrapped = false;
    run.hasData.fill(false);
    // Row 0 of the new run is never written, but the first draws read it: it reads as zeros
    // rather than whatever an earlier run left there.
    run.rows[0] = Row{};
    // The row open in the previous run is complete: the next input opens row 1.
    sampleOpen_ = false;
}

int DataPlot::drawnPoints() const {
    const Run& run = runs_[static_cast<std::size_t>(current_)];
    // Must stay the same test as partial in refillTraces, or draw would use vertices that were not
    // filled. The newest index equals the number of rows before it, so it serves as the count; it
    // is -1 before the first input, hence the max.
    if (!run.wrapped && run.newest < kTracePoints) {
        return std::max(run.newest, 0);
    }
    return kTracePoints;
}

void DataPlot::refillTraces() {
    const Run& run = runs_[static_cast<std::size_t>(current_)];
    const int n = run.newest;
    const bool partial = !run.wrapped && n < kTracePoints;
    for (int i = 0; i < kTraces; ++i) {
        const auto t = static_cast<std::size_t>(i);
        if (!run.hasData[t]) {
            continue;
        }
        Tarn::TriStrip& strip = *traceStrips_[t];
        const Trace& trace = traces[t];
        auto put = [&](int k, int row) {
            const float v = valuePixel(trace, run.rows[static_cast<std::size_t>(row)].values[t]);
            // Points are spaced by their place in the ring, not by the time stored in the row;
            // that time is used only in dumps.
            place(strip, k, static_cast<float>(k) * timeStep_ + timeStart_, v);
        };
        if (partial) {
            // The plot grows from the start of the time axis.
            for (int k = 0; k < n; ++k) {
                put(k, k);
            }
        } else {
            // The latest 501 rows before the newest, the most recent at the end of the axis.
            int row = n;
            for (int k = kTracePoints - 1; k >= 0; --k) {
                // Stepping back before the put is what leaves the newest row out. In a wrapped run
                // with newest at 200, this takes rows 199 down to 0, then 1000 down to 700.
                row = row == 0 ? kLastRow : row - 1;
                put(k, row);
            }
        }
    }
}

void DataPlot::draw(Tarn::Graphics& g) {
    // init makes all strips together, so the frame stands for the rest, which are dereferenced
    // without a check of their own.
    if (!frame_) {
        return;
    }
    if (stripsStale_) {
        refillTraces();
        stripsStale_ = false;
    }
    // Closes the row, so the next input opens another and this one can appear in the next rebuild.
    sampleOpen_ = false;
    g.drawLineStrip(frame_.get(), -1);
    const Run& run = runs_[static_cast<std::size_t>(current_)];
    const int points = drawnPoints();
    for (int i = 0; i < kTraces; ++i) {
        const auto t = static_cast<std::size_t>(i);
        if (!run.hasData[t]) {
            continue;
        }
        if (traces[t].refLineOn) {
            g.drawLineList(refStrips_[t].get(), kRefPoints);
        }
        g.drawLineStrip(traceStrips_[t].get(), points);
    }
}

bool DataPlot::dump(const std::string& fileName, bool header, int run, RecordFiles& records) {
    std::string text;
    // A run index out of bounds stops here, before the records are asked for anything.
    return dumpText(header, run, text) &&
           records.replace(fileName, std::move(text), "DataPlot::dump");
}

bool DataPlot::dumpNamed(std::vector<std::string> names, bool header, RecordFiles& records) {
    // The first name was free when it was chosen: the file is made only where a name still is,
    // never over a dump that has come back under it (its folder on a drive pulled and put back).
    std::string text;
    return dumpText(header, current_, text) &&
           records.makeNewUnderFree(std::move(names), std::move(text), "DataPlot::dump");
}

std::vector<std::string> DataPlot::namesFrom(const std::string& fileBase, char from) {
    std::vector<std::string> names;
    // Gives an empty list when from is past 'Z'; from 'X' it gives the names for X, Y and Z.
    for (char c = from < 'A' ? 'A' : from; c <= 'Z'; ++c) {
        names.push_back(fileBase + c + ".txt");
    }
    return names;
}

bool DataPlot::dumpText(bool header, int run, std::string& text) const {
    if (run < 0 || run >= kRuns) {
        std::cout << "DataPlot::dump: dataset index (" << run << ") out of bounds." << std::endl;
        return false;
    }
    std::ostringstream out;
    // Keeps the decimal point a dot whatever the global locale is, so commas only separate
    // columns.
    out.imbue(std::locale::classic());
    const Run& r = runs_[static_cast<std::size_t>(run)];
    const int n = r.newest;

    // Gathers the traces with data, in order: data in traces 0 and 3 gives columns 0 and 3 with a
    // count of 2. The heading and the rows both use this list, so they line up.
    std::array<std::size_t, kTraces> columns{};
    std::size_t count = 0;
    for (std::size_t t = 0; t < kTraces; ++t) {
        if (r.hasData[t]) {
            columns[count++] = t;
        }
    }
    if (header) {
        out << n + 1 << '\n' << "time";
        for (std::size_t c = 0; c < count; ++c) {
            out << ",  " << traces[columns[c]].name;
        }
        out << '\n';
    }
    auto writeRow = [&](int index) {
        const Row& row = r.rows[static_cast<std::size_t>(index)];
        out << row.time;
        for (std::size_t c = 0; c < count; ++c) {
            out << ",  " << row.values[columns[c]];
        }
        out << '\n';
    };
    if (r.wrapped) {
        // All 1001 rows, oldest first.
        for (int i = n + 1; i <= kLastRow; ++i) {
            writeRow(i);
        }
        for (int i = 0; i <= n; ++i) {
            writeRow(i);
        }
    } else {
        // Row 0 and the newest row, still being filled, are left out.
        for (int i = 1; i < n; ++i) {
            writeRow(i);
        }
    }
    text = out.str();
    return true;
}

void DataPlot::setFiles(const std::string& base, const std::string& label, double seconds) {
    fileBase = base;
    labelBase = label;
    labelSeconds = seconds;
    // The letter starts over at 'A'; saveRun then moves past names already taken.
    letter = 'A';
    labelText = "Data File: (none)";
    labelShown = false;
    filesSet = true;
}

std::string DataPlot::fileLabel(const std::string& text) {
    return "Data File: " + text;
}

void DataPlot::showLabel(const std::string& text, double time) {
    labelText = text;
    // A negative duration leaves labelUntil alone, and labelDue then skips its time test.
    if (labelSeconds >= 0.0) {
        labelUntil = time + labelSeconds;
    }
    labelShown = true;
}

// Forgetting the records after the first failure means the label changes once per save. Until then
// savedIn_ is a plain pointer to the caller's records, which must outlive it.
void DataPlot::checkSaved() {
    if (savedIn_ != nullptr && savedIn_->failing(savedFile_)) {
        labelText = fileLabel("could not write " + savedName_);
        savedIn_ = nullptr;
    }
}

bool DataPlot::labelDue(double time) {
    if (!filesSet || !labelShown) {
        return false;
    }
    // Asked before the expiry test; a failure changes the text but does not extend the time it is
    // shown.
    checkSaved();
    if (labelSeconds >= 0.0 && time > labelUntil) {
        labelShown = false;
        return false;
    }
    return true;
}

void DataPlot::drawLabel(Tarn::Graphics& g, ScreenWriter& writer, double time, float fx, float fy,
                         float size) {
    if (labelDue(time)) {
        writer.write(g, labelText, fx, fy, size);
    }
}

void DataPlot::drawLabelCentred(Tarn::Graphics& g, ScreenWriter& writer, double time, float fx,
                                float fy, float size) {
    if (labelDue(time)) {
        writer.writeCentered(g, labelText, fx, fy, size);
    }
}

char DataPlot::firstFreeLetter(const std::string& fileBase, char from, const RecordFiles& records) {
    for (char c = from < 'A' ? 'A' : from; c <= 'Z'; ++c) {
        if (!records.nameTaken(fileBase + c + ".txt")) {
            return c;
        }
    }
    return 0;
}

void DataPlot::saveRun(double time, RecordFiles& records) {
    if (!filesSet) {
        return;
    }
    // Cleared even if the save then fails; this class does not set it again.
    saveArmed = false;
    // Dropped first, so a failure of the previous save can't replace the label of this one.
    savedIn_ = nullptr;
    // Files of earlier runs, in this session or an earlier one, are never overwritten; a run
    // that waited (its folder gone) is written first, and the name it will take is taken, so the
    // one shown is this run's.
    records.writeWaiting();
    // The search starts at the current letter and only goes up: at 'B' with B and C taken it picks
    // D. A lower letter that becomes free is not used again until setFiles.
    const char free = firstFreeLetter(fileBase, letter, records);
    if (free == 0) {
        // One past 'Z' marks the letters as used up. Later searches from there find nothing, so
        // each further save is refused the same way.
        letter = 'Z' + 1;
    } else {
        letter = free;
    }
    if (letter > 'Z') {
        std::cout << "DataPlot::saveRun: no free file name left: " << fileBase
                  << "A.txt to Z.txt all exist" << std::endl;
        showLabel(fileLabel("not saved, A to Z all exist"), time);
        return;
    }
    const std::string suffix = std::string(1, letter) + ".txt";
    // A file that cannot be written waits under its name: the next run takes the next one.
    const bool taken = dumpNamed(namesFrom(fileBase, letter), false, records);
    showLabel(fileLabel((taken ? "" : "could not write ") + labelBase + suffix), time);
    if (taken) {
        savedIn_ = &records;
        savedFile_ = fileBase + suffix;
        savedName_ = labelBase + suffix;
    }
    // Moves on whether or not the dump was taken. After Z this gives the used-up mark.
    ++letter;
}
