#include "toolkit/DataPlot.h"

#include "framework/Game.h"
#include "framework/windows/WinEnvironment.h"
#include "support/Approx.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/RecordingGraphics.h"
#include "support/TempDir.h"
#include "support/TestFonts.h"
#include "toolkit/RecordFiles.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/ViewManager.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The file as the records left it once their writes have answered (they write on a thread of
// their own).
std::string written(RecordFiles& records, const std::string& path) {
    records.settle(std::chrono::steady_clock::now() + std::chrono::seconds(30));
    return zeltest::readFile(path);
}

using Kind = zeltest::RecordingGraphics::Kind;
using zeltest::near;

// A 1000 x 750 screen; the box from 0.1 to 0.6 across and 0.2 to 0.8 up: in pixels x 100 to
// 600 and rows 150 (top) to 600 (bottom).
std::unique_ptr<DataPlot> makePlot(bool horizontal, float depth = 0.9f) {
    auto plot = std::make_unique<DataPlot>();
    plot->init(1000, 750, depth, horizontal, 0.1f, 0.2f, 0.6f, 0.8f);
    return plot;
}

// One control tick: the values go into one row, which the draw closes.
void tick(DataPlot& plot, float time, const std::vector<std::pair<int, float>>& values) {
    for (auto [trace, value] : values) {
        plot.input(trace, time, value);
    }
    zeltest::RecordingGraphics g;
    plot.draw(g);
}

TEST(DataPlot, InputsBetweenDrawsShareOneRowAndTheNextDrawOpensAnother) {
    auto plot = makePlot(true);
    plot->input(0, 1.0f, 10.0f);
    plot->input(1, 1.5f, 11.0f);
    EXPECT_EQ(plot->run(0).newest, 0);
    EXPECT_TRUE(plot->isSampleOpen());
    // Fed but not drawn: still the same row, the time taken from the last input.
    plot->input(0, 2.0f, 12.0f);
    EXPECT_EQ(plot->run(0).newest, 0);
    EXPECT_EQ(plot->run(0).rows[0].time, 2.0f);
    EXPECT_EQ(plot->run(0).rows[0].values[0], 12.0f);
    EXPECT_EQ(plot->run(0).rows[0].values[1], 11.0f);

    zeltest::RecordingGraphics g;
    plot->draw(g);
    EXPECT_FALSE(plot->isSampleOpen());
    plot->input(1, 3.0f, 13.0f);
    EXPECT_EQ(plot->run(0).newest, 1);
    EXPECT_EQ(plot->run(0).rows[1].values[1], 13.0f);
    EXPECT_TRUE(plot->run(0).hasData[0]);
    EXPECT_TRUE(plot->run(0).hasData[1]);
    EXPECT_FALSE(plot->run(0).hasData[2]);
}

// The game ends the sample at every frame: frames that are not drawn each keep a row, and the
// next draw shows every complete one, as if each frame had been drawn.
TEST(DataPlot, EndSampleOpensARowPerFrameWithoutDrawsAndTheNextDrawShowsThemAll) {
    auto drawnEveryFrame = makePlot(true);
    auto drawnOnce = makePlot(true);
    for (int k = 0; k < 5; ++k) {
        for (DataPlot* plot : {drawnEveryFrame.get(), drawnOnce.get()}) {
            plot->endSample();
            plot->input(2, static_cast<float>(k), static_cast<float>(k) / 4.0f);
            plot->input(4, static_cast<float>(k), -static_cast<float>(k));
        }
        zeltest::RecordingGraphics ignored;
        drawnEveryFrame->draw(ignored);
    }
    EXPECT_EQ(drawnOnce->run(0).newest, 4);
    EXPECT_EQ(drawnOnce->run(0).rows[3].time, 3.0f);
    EXPECT_EQ(drawnOnce->run(0).rows[3].values[4], -3.0f);
    // A frame without inputs ends no row: the draw still shows what came before it.
    drawnOnce->endSample();
    drawnEveryFrame->endSample();

    zeltest::RecordingGraphics every;
    zeltest::RecordingGraphics once;
    drawnEveryFrame->draw(every);
    drawnOnce->draw(once);
    const auto expected = every.of(Kind::LineStrip);
    const auto got = once.of(Kind::LineStrip);
    ASSERT_EQ(got.size(), 3u); // the frame and traces 2 and 4
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t s = 0; s < got.size(); ++s) {
        ASSERT_EQ(got[s].count, expected[s].count) << s;
        ASSERT_EQ(got[s].vertices.size(), expected[s].vertices.size()) << s;
        for (std::size_t i = 0; i < got[s].vertices.size(); ++i) {
            EXPECT_EQ(got[s].vertices[i].x, expected[s].vertices[i].x) << s << " " << i;
            EXPECT_EQ(got[s].vertices[i].y, expected[s].vertices[i].y) << s << " " << i;
        }
    }
    EXPECT_EQ(got[1].count, 4); // rows 0 to 3; row 4, the newest, not yet
}

TEST(DataPlot, TheRingWrapsAfter1001RowsAndAWrappedDumpGivesAllOfThemOldestFirst) {
    zeltest::TempDir folder;
    RecordFiles records;
    auto plot = makePlot(true);
    for (int k = 0; k < 1001; ++k) {
        tick(*plot, static_cast<float>(k), {{2, static_cast<float>(k)}});
    }
    EXPECT_EQ(plot->run(0).newest, 1000);
    EXPECT_FALSE(plot->run(0).wrapped);
    // The 1002nd row replaces row 0; the next ones follow it.
    tick(*plot, 1001.0f, {{2, 1001.0f}});
    tick(*plot, 1002.0f, {{2, 1002.0f}});
    EXPECT_EQ(plot->run(0).newest, 1);
    EXPECT_TRUE(plot->run(0).wrapped);
    EXPECT_EQ(plot->run(0).rows[0].time, 1001.0f);

    ASSERT_TRUE(plot->dump(folder.file("wrapped.txt"), false, 0, records));
    std::string expected;
    for (int k = 2; k <= 1002; ++k) {
        expected += std::to_string(k) + ",  " + std::to_string(k) + "\n";
    }
    EXPECT_EQ(written(records, folder.file("wrapped.txt")), expected);
}

TEST(DataPlot, AnUnwrappedDumpLeavesOutRowZeroAndTheNewestRow) {
    zeltest::TempDir folder;
    RecordFiles records;
    auto plot = makePlot(true);
    // Rows 0 to 9 with traces 1 and 4.
    for (int k = 0; k < 10; ++k) {
        tick(*plot, 0.5f * static_cast<float>(k),
             {{1, 1.5f * static_cast<float>(k)}, {4, -static_cast<float>(k)}});
    }
    ASSERT_TRUE(plot->dump(folder.file("run.txt"), false, 0, records));
    EXPECT_EQ(written(records, folder.file("run.txt")), "0.5,  1.5,  -1\n"
                                                        "1,  3,  -2\n"
                                                        "1.5,  4.5,  -3\n"
                                                        "2,  6,  -4\n"
                                                        "2.5,  7.5,  -5\n"
                                                        "3,  9,  -6\n"
                                                        "3.5,  10.5,  -7\n"
                                                        "4,  12,  -8\n");
    // The header: the newest index + 1, then the names of the columns.
    ASSERT_TRUE(plot->dumpNamed({folder.file("header.txt")}, true, records));
    const std::string withHeader = written(records, folder.file("header.txt"));
    EXPECT_EQ(withHeader.substr(0, withHeader.find("0.5,")), "10\ntime,  green,  magenta\n");
}

TEST(DataPlot, DumpsWriteSingleFloatsInTheStreamsDefaultFormat) {
    zeltest::TempDir folder;
    RecordFiles records;
    auto plot = makePlot(true);
    const std::vector<std::pair<float, float>> rows = {
        {0.0f, 0.0f}, {0.02f, 1234567.0f}, {0.1f, 1e-7f}, {100.25f, -0.333333f}, {0.0f, 0.0f}};
    for (auto [time, value] : rows) {
        tick(*plot, time, {{0, value}});
    }
    ASSERT_TRUE(plot->dump(folder.file("format.txt"), false, 0, records));
    EXPECT_EQ(written(records, folder.file("format.txt")), "0.02,  1.23457e+06\n"
                                                           "0.1,  1e-07\n"
                                                           "100.25,  -0.333333\n");
}

TEST(DataPlot, AutomaticLimitsOnlyWidenAndStaySymmetricUnlessToldOtherwise) {
    auto plot = makePlot(true);
    plot->input(0, 0.0f, 3.0f);
    EXPECT_EQ(plot->traces[0].lo, -3.0f);
    EXPECT_EQ(plot->traces[0].hi, 3.0f);
    plot->input(0, 0.0f, -5.0f);
    EXPECT_EQ(plot->traces[0].lo, -5.0f);
    EXPECT_EQ(plot->traces[0].hi, 5.0f);
    plot->input(0, 0.0f, 2.0f);
    EXPECT_EQ(plot->traces[0].range, 10.0f);

    // About a centre of 10 (the extremes start from the limits given), without symmetry,
    // and from given limits.
    plot->setAutoLimits(1, 8.0f, 12.0f, 0.0f);
    plot->traces[1].limitCenter = 10.0f;
    plot->input(1, 0.0f, 14.0f);
    EXPECT_EQ(plot->traces[1].lo, 6.0f);
    EXPECT_EQ(plot->traces[1].hi, 14.0f);
    plot->traces[2].symmetricLimits = false;
    plot->input(2, 0.0f, 4.0f);
    EXPECT_EQ(plot->traces[2].lo, -1.0f);
    EXPECT_EQ(plot->traces[2].hi, 4.0f);
    plot->setAutoLimits(3, 150.0f, 160.0f, 0.0f);
    plot->traces[3].symmetricLimits = false;
    plot->input(3, 0.0f, 155.0f);
    EXPECT_EQ(plot->traces[3].lo, 150.0f);
    EXPECT_EQ(plot->traces[3].hi, 160.0f);
    plot->input(3, 0.0f, 162.0f);
    EXPECT_EQ(plot->traces[3].hi, 162.0f);
    EXPECT_EQ(plot->traces[3].range, 12.0f);
}

// Values beyond fixed limits (or not a number) are held at the box's edge in either
// orientation, and so is a reference line placed beyond them; the limits do not move.
TEST(DataPlot, FixedLimitsStayPutAndValuesBeyondThemAreHeldAtTheBoxsEdge) {
    struct Case {
        bool horizontal;
        float low, high; // the value axis's pixels of the limits 0 and 10
    };
    // Horizontal: values up from row 600 to 150; otherwise right from x 100 to 600.
    for (const Case& c : {Case{true, 600.0f, 150.0f}, Case{false, 100.0f, 600.0f}}) {
        SCOPED_TRACE(c.horizontal ? "horizontal" : "vertical");
        auto plot = makePlot(c.horizontal);
        plot->setFixedLimits(0, 0.0f, 10.0f, false);
        const float values[] = {20.0f, -5.0f, 5.0f, 1e30f, std::nanf(""), 0.0f};
        for (std::size_t k = 0; k < std::size(values); ++k) {
            tick(*plot, static_cast<float>(k), {{0, values[k]}});
        }
        EXPECT_EQ(plot->traces[0].lo, 0.0f);
        EXPECT_EQ(plot->traces[0].hi, 10.0f);
        EXPECT_FALSE(plot->traces[0].autoLimits);

        zeltest::RecordingGraphics g;
        plot->draw(g);
        // No reference line; the frame, then the trace's drawn rows (the newest is not drawn).
        EXPECT_TRUE(g.of(Kind::LineList).empty());
        const auto strips = g.of(Kind::LineStrip);
        ASSERT_EQ(strips.size(), 2u);
        ASSERT_EQ(strips[1].count, 5);
        const float along[] = {c.high, c.low, (c.low + c.high) / 2.0f, c.high};
        for (std::size_t k = 0; k < std::size(along); ++k) {
            const auto& v = strips[1].vertices[k];
            EXPECT_FLOAT_EQ(c.horizontal ? v.y : v.x, along[k]) << k;
        }
        const auto& nan = strips[1].vertices[4];
        const float held = c.horizontal ? nan.y : nan.x;
        EXPECT_TRUE(held == c.low || held == c.high) << held;

        // A reference line asked for beyond the limits runs along the edge.
        plot->traces[0].refLineOn = true;
        plot->genRefLine(0, -40.0f);
        zeltest::RecordingGraphics withLine;
        plot->draw(withLine);
        const auto lists = withLine.of(Kind::LineList);
        ASSERT_EQ(lists.size(), 1u);
        for (const auto& v : lists[0].vertices) {
            ASSERT_FLOAT_EQ(c.horizontal ? v.y : v.x, c.low);
        }
    }
}

TEST(DataPlot, TheFrameAndSamplesFollowTheTimeAxisOfEitherOrientation) {
    struct Case {
        bool horizontal;
        std::vector<std::pair<float, float>> frame;
        // Pixel of row 0 and row 1 of a value at the middle of the limits.
        std::pair<float, float> row0, row1;
    };
    const std::vector<Case> cases = {
        // Time left to right from x 100, one pixel a step; values up from row 600 to 150.
        {true,
         {{100, 600}, {100, 150}, {600, 150}, {600, 600}, {100, 600}},
         {100, 375},
         {101, 375}},
        // Time top to bottom from row 150, 0.9 pixels a step; values right from x 100 to 600.
        {false,
         {{100, 150}, {600, 150}, {600, 600}, {100, 600}, {100, 150}},
         {350, 150},
         {350, 150.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontal ? "horizontal" : "vertical");
        auto plot = makePlot(c.horizontal, 1.5f);
        for (int k = 0; k < 3; ++k) {
            tick(*plot, static_cast<float>(k), {{5, 0.0f}});
        }
        zeltest::RecordingGraphics g;
        plot->draw(g);
        const auto strips = g.of(Kind::LineStrip);
        ASSERT_EQ(strips.size(), 2u);
        ASSERT_EQ(strips[0].vertices.size(), c.frame.size());
        for (std::size_t i = 0; i < c.frame.size(); ++i) {
            EXPECT_FLOAT_EQ(strips[0].vertices[i].x, c.frame[i].first) << i;
            EXPECT_FLOAT_EQ(strips[0].vertices[i].y, c.frame[i].second) << i;
            EXPECT_EQ(strips[0].vertices[i].z, 1.0f); // the depth, clamped
            EXPECT_EQ(strips[0].vertices[i].colour, 0xFFFFFFFFu);
        }
        // Rows 0 and 1 drawn, the newest (row 2) not.
        ASSERT_EQ(strips[1].count, 2);
        EXPECT_NEAR(strips[1].vertices[0].x, c.row0.first, 1e-3);
        EXPECT_NEAR(strips[1].vertices[0].y, c.row0.second, 1e-3);
        EXPECT_NEAR(strips[1].vertices[1].x, c.row1.first, 1e-3);
        EXPECT_NEAR(strips[1].vertices[1].y, c.row1.second, 1e-3);
        EXPECT_EQ(strips[1].vertices[0].colour, 0xFFFFFF00u); // trace 5 is yellow
        // The reference line: 40 points across the box at value 0, drawn as 20 dashes.
        const auto lists = g.of(Kind::LineList);
        ASSERT_EQ(lists.size(), 1u);
        ASSERT_EQ(lists[0].vertices.size(), 40u);
        const auto& last = lists[0].vertices[39];
        EXPECT_NEAR(c.horizontal ? last.x : last.y, 600.0f, 1e-3);
    }
}

TEST(DataPlot, AFullChartShowsTheLatest501RowsBeforeTheNewestEndingAtTheEndOfTheAxis) {
    auto plot = makePlot(true);
    plot->setFixedLimits(0, 0.0f, 2000.0f, true);
    // The value of row r maps to row 600 - r x 450 / 2000.
    auto pixelOf = [](int row) { return 600.0f - static_cast<float>(row) * 450.0f / 2000.0f; };
    for (int k = 0; k < 600; ++k) {
        tick(*plot, static_cast<float>(k), {{0, static_cast<float>(k)}});
    }
    zeltest::RecordingGraphics g;
    plot->draw(g);
    auto trace = g.of(Kind::LineStrip)[1];
    ASSERT_EQ(trace.vertices.size(), 501u);
    EXPECT_FLOAT_EQ(trace.vertices[500].x, 600.0f);
    EXPECT_FLOAT_EQ(trace.vertices[500].y, pixelOf(598));
    EXPECT_FLOAT_EQ(trace.vertices[0].x, 100.0f);
    EXPECT_FLOAT_EQ(trace.vertices[0].y, pixelOf(98));

    // Once wrapped, the rows run back across the seam: newest 1, so vertex 500 is row 0 and
    // vertex 499 is row 1000.
    for (int k = 600; k < 1003; ++k) {
        tick(*plot, static_cast<float>(k), {{0, static_cast<float>(k % 1001)}});
    }
    ASSERT_EQ(plot->run(0).newest, 1);
    zeltest::RecordingGraphics again;
    plot->draw(again);
    trace = again.of(Kind::LineStrip)[1];
    EXPECT_FLOAT_EQ(trace.vertices[500].y, pixelOf(0));
    EXPECT_FLOAT_EQ(trace.vertices[499].y, pixelOf(1000));
    EXPECT_FLOAT_EQ(trace.vertices[498].y, pixelOf(999));
}

TEST(DataPlot, ATraceWithoutDataInTheRunIsNeitherDrawnNorDumped) {
    zeltest::TempDir folder;
    RecordFiles records;
    auto plot = makePlot(true);
    for (int k = 0; k < 4; ++k) {
        tick(*plot, static_cast<float>(k), {{3, 1.0f}});
    }
    zeltest::RecordingGraphics g;
    plot->draw(g);
    EXPECT_EQ(g.of(Kind::LineStrip).size(), 2u); // the frame and trace 3
    ASSERT_EQ(g.of(Kind::LineList).size(), 1u);
    EXPECT_EQ(g.of(Kind::LineList)[0].strip, plot->refStrip(3));
    ASSERT_TRUE(plot->dump(folder.file("one.txt"), true, 0, records));
    EXPECT_EQ(written(records, folder.file("one.txt")), "4\ntime,  cyan\n1,  1\n2,  1\n");
}

TEST(DataPlot, RestartRecordsARunOfItsOwnAndKeepsTheFirst) {
    zeltest::TempDir folder;
    RecordFiles records;
    auto plot = makePlot(true);
    for (int k = 0; k < 5; ++k) {
        tick(*plot, static_cast<float>(k), {{0, static_cast<float>(k)}});
    }
    plot->input(0, 5.0f, 5.0f); // a row left open when the run ends
    plot->restart();
    EXPECT_EQ(plot->currentRun(), 1);
    zeltest::RecordingGraphics g;
    plot->draw(g);
    EXPECT_EQ(g.of(Kind::LineStrip).size(), 1u); // nothing recorded in run 1 yet

    for (int k = 0; k < 3; ++k) {
        tick(*plot, 10.0f + static_cast<float>(k), {{1, 7.0f}});
    }
    EXPECT_EQ(plot->run(1).newest, 3);
    EXPECT_EQ(plot->run(1).rows[1].time, 10.0f);
    EXPECT_EQ(plot->run(0).newest, 5);
    ASSERT_TRUE(plot->dumpNamed({folder.file("second.txt")}, false, records));
    EXPECT_EQ(written(records, folder.file("second.txt")), "10,  7\n11,  7\n");
    ASSERT_TRUE(plot->dump(folder.file("first.txt"), false, 0, records));
    EXPECT_EQ(written(records, folder.file("first.txt")), "1,  1\n2,  2\n3,  3\n4,  4\n");
    // Row 0 of run 1 was never written: the partial chart starts from a row of zeros.
    EXPECT_EQ(plot->run(1).rows[0].time, 0.0f);
    EXPECT_EQ(plot->run(1).rows[0].values[1], 0.0f);
}

TEST(DataPlot, RefusedCallsSayWhyAndChangeNothing) {
    zeltest::TempDir folder;
    RecordFiles records;
    DataPlot unset;
    struct Case {
        std::function<void(DataPlot&)> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[](DataPlot& p) { p.init(0, 750, 0.9f, true, 0, 0, 1, 1); },
         "DataPlot::init: invalid screen size: 0  750\n"},
        {[](DataPlot& p) { p.init(1000, 750, 0.9f, true, 0, 0, 1.2f, 1); },
         "DataPlot::init: box limits out of range.\n"},
        {[](DataPlot& p) { p.input(7, 0, 1); }, "DataPlot::input: index out of bounds\n"},
        {[](DataPlot& p) { p.input(-1, 0, 1); }, "DataPlot::input: index out of bounds\n"},
        {[](DataPlot& p) { p.setFixedLimits(7, 0, 1, true); },
         "DataPlot::setFixedLimits: index out of bounds\n"},
        {[](DataPlot& p) { p.genRefLine(-2, 0); }, "DataPlot::genRefLine: index out of range.\n"},
        {[](DataPlot& p) { p.setAutoLimits(9, 0, 1, 0); },
         "DataPlot::setAutoLimits: index out of bounds\n"},
        {[&](DataPlot& p) { p.dump(folder.file("x.txt"), false, 4, records); },
         "DataPlot::dump: dataset index (4) out of bounds.\n"},
        {[&](DataPlot& p) { p.dump(folder.file("x.txt"), false, -1, records); },
         "DataPlot::dump: dataset index (-1) out of bounds.\n"},
        {[&](DataPlot& p) {
             p.dump(folder.file("missing/x.txt"), false, 0, records);
             records.settle(std::chrono::steady_clock::now() + std::chrono::seconds(30));
         },
         "DataPlot::dump: cannot write " + folder.file("missing/x.txt") +
             ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        auto plot = makePlot(true);
        zeltest::StdoutCapture out;
        c.call(*plot);
        EXPECT_EQ(out.text(), c.message);
        EXPECT_EQ(plot->run(0).newest, -1);
        EXPECT_EQ(plot->traces[0].hi, 1.0f);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.txt")));

    // A plot whose set-up was refused has no strips and draws nothing; feeding it is safe.
    {
        zeltest::StdoutCapture out;
        unset.init(-1, 750, 0.9f, true, 0, 0, 1, 1);
    }
    EXPECT_EQ(unset.frameStrip(), nullptr);
    unset.input(0, 0, 5);
    zeltest::RecordingGraphics g;
    unset.draw(g);
    EXPECT_TRUE(g.calls.empty());
}

class DataPlotSaving : public testing::Test {
protected:
    DataPlotSaving() {
        std::filesystem::create_directories(folder.path() / "data");
        base = folder.file("data/zag2dat");
        for (int k = 0; k < 4; ++k) {
            tick(*plot, static_cast<float>(k), {{0, static_cast<float>(k)}});
        }
    }
    std::string file(char letter) const { return base + letter + ".txt"; }
    // Waits until the records' writes have answered (they write on a thread of their own).
    void settle() { records.settle(std::chrono::steady_clock::now() + std::chrono::seconds(30)); }

    zeltest::TempDir folder;
    RecordFiles records;
    std::string base;
    std::unique_ptr<DataPlot> plot = makePlot(true);
};

TEST_F(DataPlotSaving, WithoutFilesNothingIsSaved) {
    plot->saveRun(1.0, records);
    EXPECT_FALSE(std::filesystem::exists(file('A')));
    EXPECT_TRUE(plot->saveArmed);
    EXPECT_FALSE(plot->labelShown);
}

TEST_F(DataPlotSaving, SuccessiveSavesTakeSuccessiveLettersAndShowTheirNames) {
    plot->setFiles(base, "zelNoDelete/data/zag2dat", 4.0);
    EXPECT_EQ(plot->labelText, "Data File: (none)");
    EXPECT_EQ(plot->letter, 'A');
    EXPECT_FALSE(plot->labelShown);

    plot->saveRun(10.0, records);
    settle();
    EXPECT_EQ(zeltest::readFile(file('A')), "1,  1\n2,  2\n");
    EXPECT_EQ(plot->labelText, "Data File: zelNoDelete/data/zag2datA.txt");
    EXPECT_TRUE(plot->labelShown);
    EXPECT_EQ(plot->labelUntil, 14.0);
    EXPECT_FALSE(plot->saveArmed);
    plot->saveArmed = true;
    plot->saveRun(20.0, records);
    plot->saveRun(21.0, records);
    settle();
    EXPECT_TRUE(std::filesystem::exists(file('B')));
    EXPECT_TRUE(std::filesystem::exists(file('C')));
    EXPECT_EQ(plot->labelText, "Data File: zelNoDelete/data/zag2datC.txt");
    EXPECT_EQ(plot->letter, 'D');

    // A negative label time leaves the label's end where it was.
    plot->setFiles(folder.file("data/other"), "other", -1.0);
    plot->saveRun(30.0, records);
    EXPECT_EQ(plot->labelUntil, 25.0);
    EXPECT_TRUE(plot->labelShown);
}

TEST_F(DataPlotSaving, ASaveNeverOverwritesAnEarlierRun) {
    // Files of an earlier session: A and B, and C left free, D taken.
    for (char letter : {'A', 'B', 'D'}) {
        folder.write("data/zag2dat" + std::string(1, letter) + ".txt", "earlier\n");
    }
    plot->setFiles(base, "zag2dat", 4.0);
    plot->saveRun(1.0, records);
    EXPECT_EQ(plot->labelText, "Data File: zag2datC.txt");
    plot->saveRun(2.0, records);
    EXPECT_EQ(plot->labelText, "Data File: zag2datE.txt");
    settle();
    for (char letter : {'A', 'B', 'D'}) {
        EXPECT_EQ(zeltest::readFile(file(letter)), "earlier\n") << letter;
    }
    EXPECT_EQ(zeltest::readFile(file('E')), "1,  1\n2,  2\n");
}

TEST_F(DataPlotSaving, PastZNothingIsWrittenAndTheLabelSaysSo) {
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
        folder.write("data/zag2dat" + std::string(1, letter) + ".txt", "earlier\n");
    }
    plot->setFiles(base, "zag2dat", 4.0);
    plot->saveRun(1.0, records);
    EXPECT_EQ(plot->labelText, "Data File: zag2datZ.txt");
    settle();
    plot->saveArmed = true;
    zeltest::StdoutCapture out;
    plot->saveRun(2.0, records);
    EXPECT_EQ(out.text(),
              "DataPlot::saveRun: no free file name left: " + base + "A.txt to Z.txt all exist\n");
    EXPECT_EQ(plot->labelText, "Data File: not saved, A to Z all exist");
    EXPECT_TRUE(plot->labelShown);
    EXPECT_EQ(plot->labelUntil, 6.0);
    EXPECT_FALSE(plot->saveArmed);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "data"),
                            std::filesystem::directory_iterator{}),
              26);
}

// A dump the folder cannot take now waits in the records under its name, which the next save
// passes over, and is written at the next save once the folder is there.
TEST_F(DataPlotSaving, ADumpThatCannotBeWrittenShowsAFailureAndWaitsUnderItsName) {
    const std::string missing = folder.file("nowhere/zag2dat");
    plot->setFiles(missing, "zelNoDelete/data/zag2dat", 4.0);
    zeltest::StdoutCapture out;
    plot->saveRun(3.0, records);
    settle();
    EXPECT_EQ(out.text(),
              "DataPlot::dump: cannot write " + missing + "A.txt: No such file or directory\n");
    plot->checkSaved();
    EXPECT_EQ(plot->labelText, "Data File: could not write zelNoDelete/data/zag2datA.txt");
    EXPECT_TRUE(plot->labelShown);
    EXPECT_EQ(plot->letter, 'B');
    EXPECT_FALSE(plot->saveArmed);
    EXPECT_EQ(records.waitingFiles(), std::vector<std::string>{missing + "A.txt"});
    // Once the folder is there, the waiting run is written and the next takes the next letter.
    std::filesystem::create_directories(folder.path() / "nowhere");
    tick(*plot, 4.0f, {{0, 4.0f}});
    plot->saveRun(4.0, records);
    settle();
    plot->checkSaved();
    EXPECT_EQ(plot->labelText, "Data File: zelNoDelete/data/zag2datB.txt");
    EXPECT_EQ(zeltest::readFile(missing + "A.txt"), "1,  1\n2,  2\n");
    EXPECT_EQ(zeltest::readFile(missing + "B.txt"), "1,  1\n2,  2\n3,  3\n");
    EXPECT_FALSE(records.anyWaiting());
}

// A dump saved while its folder is gone (a drive pulled) waits; when the folder comes back
// holding an earlier dump under the name it took, that one is kept, and the waiting dump takes
// the next free name as it is written at last; the next save chooses the name after it, so the
// name the next save shows is the one it gets.
TEST_F(DataPlotSaving, AWaitingDumpTakesTheNextFreeNameWhenAnEarlierOneCameBackUnderItsOwn) {
    const std::string missing = folder.file("nowhere/zag2dat");
    plot->setFiles(missing, "zag2dat", 4.0);
    zeltest::StdoutCapture out;
    plot->saveRun(3.0, records);
    settle();
    folder.write("nowhere/zag2datA.txt", "earlier\n");
    tick(*plot, 4.0f, {{0, 4.0f}});
    plot->saveArmed = true;
    plot->saveRun(4.0, records);
    EXPECT_EQ(plot->labelText, "Data File: zag2datC.txt");
    settle();
    EXPECT_EQ(zeltest::readFile(missing + "A.txt"), "earlier\n");
    EXPECT_EQ(zeltest::readFile(missing + "B.txt"), "1,  1\n2,  2\n");
    EXPECT_EQ(zeltest::readFile(missing + "C.txt"), "1,  1\n2,  2\n3,  3\n");
    EXPECT_FALSE(records.anyWaiting());
    EXPECT_NE(out.text().find("DataPlot::dump: wrote " + missing +
                              "B.txt, which could not be written before\n"),
              std::string::npos)
        << out.text();
}

// The label drawn through the screen writer, over fonts made for the test.
class DataPlotLabel : public zeltest::HeadlessTest {
protected:
    DataPlotLabel() {
        startEnvironment(968, 726, "label");
        const std::string glyphs = "Define CharList\r\n('D', 'a', ' ')\r\n"
                                   "Define WidthList\r\n(10, 8, 6)\r\n"
                                   "Define RectList\r\n((0,0,10,20),(10,0,8,20),(18,0,6,20))\r\n"
                                   "Define OffsetList\r\n((0,0),(0,0),(0,0))\r\n";
        std::vector<zeltest::TestFont> fonts;
        for (const char* id : {"FONT_WONB18", "FONT_WONB26", "FONT_BONG36", "FONT_W52"}) {
            fonts.push_back({id, std::string("fonts/") + id, 32, 32, glyphs});
        }
        EXPECT_TRUE(zeltest::loadTestFonts(fonts));
        zeltest::StdoutCapture quiet;
        writer.init(&view, 968);
    }

    // How many glyphs the label drew at the time (the test fonts have only D, a and blank).
    std::size_t glyphsAt(double time) {
        zeltest::RecordingGraphics g;
        plot->drawLabel(g, writer, time, 0.1f, 0.9f, 1.0f);
        return g.of(Kind::Image).size();
    }

    ViewManager view;
    ScreenWriter writer;
    RecordFiles records;
    std::unique_ptr<DataPlot> plot = makePlot(true);
};

TEST_F(DataPlotLabel, ShowsTheSavedFileUntilItsTimeHasPassed) {
    EXPECT_EQ(glyphsAt(0), 0u); // no files set
    plot->setFiles(folder.file("dat"), "Da", 4.0);
    EXPECT_EQ(glyphsAt(0), 0u); // nothing saved yet
    plot->saveRun(10.0, records);
    EXPECT_EQ(plot->labelText, "Data File: DaA.txt");
    const std::size_t shown = glyphsAt(10.0);
    EXPECT_GT(shown, 0u);
    EXPECT_EQ(glyphsAt(14.0), shown);
    EXPECT_TRUE(plot->labelShown);
    EXPECT_EQ(glyphsAt(14.01), 0u);
    EXPECT_FALSE(plot->labelShown);
    EXPECT_EQ(glyphsAt(12.0), 0u);

    // A negative time keeps the label up until the next save.
    plot->setFiles(folder.file("more"), "Da", -1.0);
    plot->saveRun(20.0, records);
    EXPECT_EQ(glyphsAt(1000.0), shown);
}

} // namespace
