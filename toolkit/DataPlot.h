#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tarn {
class Graphics;
class TriStrip;
} // namespace Tarn

class RecordFiles;
class ScreenWriter;

// A strip chart in a box on the screen: up to seven traces of (time, value) samples in seven
// fixed colours, a white frame round the box and a dashed reference line per trace. Each of
// four runs keeps a ring of its latest 1001 rows, so a world can record a run, start another
// and write either to a text file (its data dumps).
//
// A row holds one time and one value per trace. The first input after a draw, or after
// endSample, opens a new row in the current run; every further input before then writes into
// that same row, so the traces fed on one control tick share a row. The game ends the sample at
// every frame, so a frame that is not drawn samples all the same. The newest row is still being
// filled: it is neither drawn nor, until the ring has wrapped, dumped.
//
// Limits start at [-1, 1]. With automatic limits they only widen as values beyond the extremes
// arrive, symmetric about limitCenter by default. A value outside the limits (fixed ones, say)
// is drawn at the box's edge, so every trace and reference line stays inside the box.
//
// Screen positions are fractions from the left and bottom edges; the strips are built in
// pixels with y down. A refused call prints one line naming the operation and changes
// nothing. Main thread only.
class DataPlot {
public:
    static constexpr int kTraces = 7;
    static constexpr int kRuns = 4;
    static constexpr int kRows = 1001;
    // Vertices of a trace strip: 500 time steps span the box.
    static constexpr int kTracePoints = 501;
    // Points of a reference line, drawn as 20 dashes.
    static constexpr int kRefPoints = 40;

    DataPlot();
    ~DataPlot();
    DataPlot(const DataPlot&) = delete;
    DataPlot& operator=(const DataPlot&) = delete;

    // Sets up the box and every default. W and H are the screen size in pixels, z the depth of
    // every vertex (clamped to [0, 1]); horizontal: time runs left to right and values bottom
    // to top, otherwise time runs top to bottom and values left to right. (x0, y0) and
    // (x1, y1) are the box corners as screen fractions. A refused call leaves the plot without
    // strips: it must not be drawn then. Each call makes new strips.
    void init(float W, float H, float z, bool horizontal, float x0, float y0, float x1, float y1);
    // Writes the value of the trace (0..6) and the time into the current row.
    void input(int trace, float time, float value);
    // The row being filled is complete: the next input opens a new one.
    void endSample() { sampleOpen_ = false; }
    // Fixed limits; the reference line keeps its place until genRefLine runs again.
    void setFixedLimits(int trace, float lo, float hi, bool refLine);
    // Automatic limits that grow from [lo, hi], with the reference line on at the value.
    void setAutoLimits(int trace, float lo, float hi, float refValue);
    // Places the trace's reference line across the box at the value.
    void genRefLine(int trace, float value);
    // Makes run 1 current and empty; run 0 keeps its rows.
    void restart();
    // The frame, then each trace that has data in the current run: its reference line (when
    // on) and its samples, the latest at the end of the time axis.
    void draw(Tarn::Graphics& g);

    // Writes the run's rows to the file through the records (replacing it whole), one per line:
    // the time, then ",  " and the value of each trace that has data in that run, in trace
    // order. With the header, two lines come first: the run's newest index + 1, and "time" with
    // the trace names. An unwrapped run gives rows 1 to n - 1 (n the newest), a wrapped one all
    // 1001, oldest first. Answers whether the records took the file to be written
    // (RecordFiles::replace); one that cannot be written waits in the records.
    bool dump(const std::string& fileName, bool header, int run, RecordFiles& records);
    // dump of the current run to a new file, under the first of the names (the one chosen free
    // now, then the later ones in order) that is free when the file is really written
    // (RecordFiles::makeNewUnderFree): never over one that is there by then, and a dump that
    // waits for its folder takes the next free name once the folder is back.
    bool dumpNamed(std::vector<std::string> names, bool header, RecordFiles& records);
    // The names fileBase + letter + ".txt" from the letter to 'Z', in order: the names a dump
    // from that letter on may take.
    static std::vector<std::string> namesFrom(const std::string& fileBase, char from);

    // Arms saveRun: files are named fileBase + letter + ".txt" and shown on screen as
    // labelBase + letter + ".txt" for labelSeconds (a negative time shows the label until the
    // next save).
    void setFiles(const std::string& fileBase, const std::string& labelBase, double labelSeconds);
    // Dumps the current run, without a header, to the next free letter's file and shows its
    // name on screen from the world time `time`. A run never overwrites an earlier one: the
    // letter skips every file already in the folder or waiting in the records; the letters run
    // from A to Z, and when none is left the label says so instead and the letter stays. A file
    // that can't be written waits in the records under its name, and the label says it could not
    // be written once its try has failed (checkSaved). Nothing happens before setFiles.
    void saveRun(double time, RecordFiles& records);
    // The label of the latest save says "could not write" once that dump waits after a failed
    // try (the records write on a thread of their own, so the save learns it later). The
    // drawing asks before each label it draws.
    void checkSaved();
    // The first letter from `from` to 'Z' whose file fileBase + letter + ".txt" is not taken
    // (RecordFiles::nameTaken); 0 when every one is. saveRun and the worlds' own dumps name
    // their files by it, so a dump never overwrites an earlier one.
    static char firstFreeLetter(const std::string& fileBase, char from, const RecordFiles& records);
    // "Data File: " followed by the text.
    static std::string fileLabel(const std::string& text);
    // Shows the label, while it is shown, at the screen fractions (fx, fy) in the writer's
    // current font; once the world time `time` has passed its end, clears labelShown instead.
    void drawLabel(Tarn::Graphics& g, ScreenWriter& writer, double time, float fx, float fy,
                   float size);
    // As drawLabel, the label centred on fx.
    void drawLabelCentred(Tarn::Graphics& g, ScreenWriter& writer, double time, float fx, float fy,
                          float size);

    // Per trace. The worlds write the limits and switches directly.
    struct Trace {
        std::uint32_t color = 0xFFFFFFFF;
        const char* name = "";
        float highest = 1.0f; // the extremes seen, which automatic limits follow
        float lowest = -1.0f;
        float lo = -1.0f;
        float hi = 1.0f;
        float range = 2.0f;
        bool autoLimits = true;
        bool symmetricLimits = true;
        float limitCenter = 0.0f;
        bool refLineOn = true;
        float refValue = 0.0f;
    };
    std::array<Trace, kTraces> traces;

    // Saving. The worlds read filesSet, labelShown, labelText and labelUntil to show the
    // label, and set saveArmed again once the dump key is released.
    bool filesSet = false;
    std::string fileBase;
    std::string labelBase;
    char letter = 'A';
    double labelSeconds = 0.0;
    double labelUntil = 0.0;
    std::string labelText;
    bool labelShown = false;
    bool saveArmed = true;

    // One row of a run: the time and one value per trace. Rows never written read as 0.
    struct Row {
        float time = 0.0f;
        std::array<float, kTraces> values{};
    };
    struct Run {
        std::array<Row, kRows> rows{};
        int newest = -1; // the row most recently opened
        bool wrapped = false;
        std::array<bool, kTraces> hasData{};
    };
    const Run& run(int index) const { return runs_[static_cast<std::size_t>(index)]; }
    int currentRun() const { return current_; }
    bool isSampleOpen() const { return sampleOpen_; }
    // The strips, for the owner to look at; null before a successful init.
    Tarn::TriStrip* frameStrip() const { return frame_.get(); }
    Tarn::TriStrip* traceStrip(int trace) const {
        return traceStrips_[static_cast<std::size_t>(trace)].get();
    }
    Tarn::TriStrip* refStrip(int trace) const {
        return refStrips_[static_cast<std::size_t>(trace)].get();
    }

private:
    // Whether the label shows at the world time; once its time has passed, clears labelShown.
    bool labelDue(double time);
    static bool traceInRange(int trace) { return trace >= 0 && trace < kTraces; }
    // Value pixel along the value axis, from the trace's limits.
    float valuePixel(const Trace& trace, float value) const;
    // Sets vertex i of a strip at time pixel t and value pixel v.
    void place(Tarn::TriStrip& strip, int i, float t, float v) const;
    // Rebuilds the trace strips of the current run from its ring.
    void refillTraces();
    // The vertices a trace strip draws for the current run.
    int drawnPoints() const;
    // Shows the label text from the time on.
    void showLabel(const std::string& text, double time);
    // The latest save, while its label may still turn to "could not write": its records, its
    // file and the name the label shows.
    const RecordFiles* savedIn_ = nullptr;
    std::string savedFile_;
    std::string savedName_;
    // The text of a dump of the run; false, said, when there is no such run.
    bool dumpText(bool header, int run, std::string& text) const;

    float width_ = 0.0f;
    float height_ = 0.0f;
    float depth_ = 0.0f;
    bool horizontal_ = true;
    float valueStart_ = 0.0f;
    float valueLength_ = 0.0f;
    float timeStart_ = 0.0f;
    float timeLength_ = 0.0f;
    float timeStep_ = 0.0f;

    std::array<Run, kRuns> runs_;
    int current_ = 0;
    bool sampleOpen_ = false;
    // Inputs came since the trace strips were last filled: the next draw fills them again.
    bool stripsStale_ = false;

    std::unique_ptr<Tarn::TriStrip> frame_;
    std::array<std::unique_ptr<Tarn::TriStrip>, kTraces> traceStrips_;
    std::array<std::unique_ptr<Tarn::TriStrip>, kTraces> refStrips_;
};
