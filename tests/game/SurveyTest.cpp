// The surveys of the milestones: pages answered with a mouse of the test's own, the research
// log's L and V entries, the credit of the trigger, the hit boxes and the pages' texts.
#include "framework/Font.h"
#include "framework/Mouse.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinEnvironment.h"
#include "game/KeyManager.h"
#include "game/MileStone.h"
#include "support/Capture.h"
#include "support/HeadlessTest.h"
#include "support/RecordingVideo.h"
#include "support/ScopedCalendar.h"
#include "support/Settled.h"
#include "support/TempDir.h"
#include "support/TestFonts.h"
#include "toolkit/Random.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr float kWidth = 1000.0f;
constexpr float kHeight = 750.0f;

// The choices' boxes of each page (screen fractions, y from the bottom), open intervals.
struct Box {
    int code;
    double left, right, bottom, top;
    double midX() const { return (left + right) / 2; }
    double midY() const { return (bottom + top) / 2; }
};
const std::vector<Box> kLikert = {{0, 0.13, 0.26, 0.53, 0.57},
                                  {1, 0.3, 0.4, 0.43, 0.47},
                                  {2, 0.43, 0.57, 0.53, 0.57},
                                  {3, 0.57, 0.73, 0.43, 0.47},
                                  {4, 0.73, 0.87, 0.53, 0.57}};
const std::vector<Box> kWorkPlay = {{0, 0.38, 0.62, 0.63, 0.67},
                                    {1, 0.38, 0.62, 0.53, 0.57},
                                    {2, 0.38, 0.62, 0.43, 0.47},
                                    {3, 0.38, 0.62, 0.33, 0.37}};
const std::vector<Box> kWho = {{999999, 0.4, 0.6, 0.675, 0.725}, {0, 0.4, 0.6, 0.575, 0.625}};
const std::vector<Box> kConsent = {{1, 0.71, 0.78, 0.53, 0.57}, {0, 0.71, 0.78, 0.43, 0.47}};

const Box& box(const std::vector<Box>& page, int code) {
    for (const Box& b : page) {
        if (b.code == code) {
            return b;
        }
    }
    throw std::logic_error("no such choice");
}

// A world with three milestones and the standard questions, a research log in a data folder of
// the test's own, a mouse of its own and a writer over test fonts whose only glyphs are "A" and
// "V" (10 and 11 wide, 20 high; "WhiteOnBlack26" at 1.5 times "WhiteOnBlack18"). The user's
// name is "A", so the who page draws it.
class SurveyTest : public zeltest::HeadlessTest {
protected:
    SurveyTest() {
        startEnvironment(static_cast<int>(kWidth), static_cast<int>(kHeight), "caption");
        const std::string glyphs = "Define CharList\r\n('A', 'V')\r\n"
                                   "Define WidthList\r\n(10, 11)\r\n"
                                   "Define RectList\r\n((0,0,10,20),(10,0,11,20))\r\n"
                                   "Define OffsetList\r\n((0,0),(0,0))\r\n";
        EXPECT_TRUE(zeltest::loadTestFonts(
            {{"FONT_WONB18", "fonts/A", 64, 32, glyphs},
             {"FONT_WONB26", "fonts/B", 64, 32, glyphs + "LayerSetScale 0 1.5;\r\n"},
             {"FONT_BONG36", "fonts/C", 64, 32, glyphs + "LayerSetScale 0 2;\r\n"},
             {"FONT_W52", "fonts/D", 64, 32, glyphs + "LayerSetScale 0 3;\r\n"}}));
        writer.init(&view, kWidth);

        std::filesystem::create_directories(data.path() / "persistence");
        keys.setProfile("key42", "A", "a@example.org", 7, 6);
        zeltest::StdoutCapture quiet;
        milestones.initTools(&mouse, &random, &keys, kWidth, "./", dataFolder());
        milestones.startUp();
        MileStone::WorldProgress world;
        world.milestones = {"Crash", "Land", "Complete"};
        world.fileName = "drop.zvp";
        world.surveyQuestions = MileStone::standardSurveyQuestions();
        milestones.enterWorld(world);
        video.device().forget();
    }

    void SetUp() override {
        if (withLog()) {
            zeltest::StdoutCapture quiet;
            ASSERT_TRUE(keys.setLogFileName(dataFolder()));
        }
    }
    virtual bool withLog() const { return true; }
    std::string dataFolder() const { return data.path().string() + "/"; }
    std::string mainFile() const { return data.file("persistence/main.zvp"); }
    std::string worldFile() const { return data.file("persistence/drop.zvp"); }
    Tarn::Graphics& g() { return *Tarn::winEnv().getGraphics(); }
    Tarn::Font* font(const char* id) { return Tarn::env().getResourceManager()->getFont(id); }

    // A record file as the records left it, once their writes have answered.
    std::string stored(const std::string& path) {
        zeltest::settled(keys.records());
        return zeltest::readFile(path);
    }
    // The log's entries (after its header), deciphered.
    std::vector<std::string> entries() {
        zeltest::settled(keys.records());
        std::ifstream in(data.file("log.txt"), std::ios::binary);
        std::vector<std::string> lines;
        std::string text;
        while (keys.readCodedLine(in, text)) {
            lines.push_back(text);
        }
        if (!lines.empty()) {
            lines.erase(lines.begin());
        }
        return lines;
    }
    // An entry from its kind letter on.
    static std::string kindAndFields(const std::string& entry) {
        const std::size_t v = entry.find(",V,");
        const std::size_t l = entry.find(",L,");
        const std::size_t at = v != std::string::npos ? v : l;
        return at == std::string::npos ? entry : entry.substr(at + 1);
    }

    // One frame of the world's draw with the left button as given, the mouse at (x, y) in
    // screen fractions; answers what it printed.
    std::string frame(bool down, double x = 0.0, double y = 0.0) {
        mouse.position.x = static_cast<float>(x * kWidth);
        mouse.position.y = static_cast<float>((1.0 - y) * kHeight);
        mouse.leftButtonDown = down;
        zeltest::StdoutCapture capture;
        milestones.drawSurvey(g(), &writer);
        return capture.text();
    }
    // A press and its release at the middle of the choice's box.
    std::string click(const Box& b) {
        std::string printed = frame(true, b.midX(), b.midY());
        return printed + frame(false, b.midX(), b.midY());
    }
    std::string start(const std::vector<int>& questions, bool workOrPlay, int kind,
                      int trigger = 1) {
        zeltest::StdoutCapture capture;
        EXPECT_TRUE(milestones.startSurvey(trigger, questions, workOrPlay, kind));
        return capture.text();
    }
    int page() const { return milestones.survey().page; }

    zeltest::TempDir data;
    zeltest::ScopedCalendar calendar{2013, 3, 1};
    ViewManager view;
    ScreenWriter writer;
    KeyManager keys;
    Random random;
    Tarn::Mouse mouse{0};
    MileStone milestones;
};

// Each survey shape answered through its pages: the pages in order, the V entry, the credit.
TEST_F(SurveyTest, PagesInOrderThenOneVEntryAndTheTriggersCredit) {
    struct Case {
        std::vector<int> questions;
        bool workOrPlay;
        int kind;
        std::vector<int> likert; // one per question
        int workPlay;            // -1 when the page is not shown
        int who;
        int consent;
        const char* entry;
        bool credited;
    };
    const Case cases[] = {
        {{0, 1, 2}, false, 1, {4, 3, 2}, -1, 999999, 1, "V,-1,1,4,3,2,-1,-1,-1,-1,-1,-1", true},
        {{3, 4, 5}, false, 1, {2, 4, 0}, -1, 999999, 1, "V,-1,1,-1,-1,-1,2,4,0,-1,-1,-1", true},
        // "Someone Else" is who 0 and still credited; the work-or-play answer in slot 8.
        {{6, 7}, true, 1, {1, 0}, 3, 0, 1, "V,0,1,-1,-1,-1,-1,-1,-1,1,0,3", true},
        // Asked out of order, each answer lands in its question's slot.
        {{7, 0, 1, 2, 3, 4, 5, 6},
         true,
         2,
         {0, 1, 2, 3, 4, 0, 1, 2},
         2,
         999999,
         1,
         "V,-1,2,1,2,3,4,0,1,2,0,2",
         true},
        // Consent refused: who -1, the kind negated, every slot -1, and nothing credited.
        {{0, 1, 2, 3, 4, 5, 6, 7},
         true,
         2,
         {4, 4, 4, 4, 4, 4, 4, 4},
         1,
         999999,
         0,
         "V,-1,-2,-1,-1,-1,-1,-1,-1,-1,-1,-1",
         false},
        {{6, 7}, true, 1, {1, 1}, 1, 0, 0, "V,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const int trigger = 2;
        const int surveysBefore = milestones.getMilestones()[trigger].surveys;
        const std::string mainBefore = stored(mainFile());
        const std::string worldBefore = stored(worldFile());
        calendar.advance(60);

        start(c.questions, c.workOrPlay, c.kind, trigger);
        ASSERT_FALSE(entries().empty());
        EXPECT_EQ(kindAndFields(entries().back()), "L," + std::to_string(c.kind));

        const int q = static_cast<int>(c.questions.size());
        for (int k = 0; k < q; ++k) {
            EXPECT_EQ(page(), k);
            click(box(kLikert, c.likert[static_cast<std::size_t>(k)]));
        }
        if (c.workOrPlay) {
            EXPECT_EQ(page(), q);
            click(box(kWorkPlay, c.workPlay));
        }
        EXPECT_EQ(page(), q + 1);
        click(box(kWho, c.who));
        EXPECT_EQ(page(), q + 2);
        EXPECT_TRUE(milestones.isSurveyActive());
        click(box(kConsent, c.consent));
        EXPECT_FALSE(milestones.isSurveyActive());

        EXPECT_EQ(kindAndFields(entries().back()), c.entry);
        const MileStone::Milestone& credited = milestones.getMilestones()[trigger];
        if (c.credited) {
            EXPECT_EQ(credited.surveys, surveysBefore + 1);
            EXPECT_EQ(credited.surveyTime, MileStone::timeTag());
            EXPECT_EQ(milestones.getLocLastSurvey(), MileStone::timeTag());
            EXPECT_EQ(milestones.getLastSurvey(), MileStone::timeTag());
            EXPECT_NE(stored(mainFile()), mainBefore);
        } else {
            EXPECT_EQ(credited.surveys, surveysBefore);
            EXPECT_NE(milestones.getLastSurvey(), MileStone::timeTag());
            EXPECT_EQ(stored(mainFile()), mainBefore);
            EXPECT_EQ(stored(worldFile()), worldBefore);
        }
    }
}

TEST_F(SurveyTest, OnlyTheReleaseCountsWhereverThePressWas) {
    start({0, 1, 2}, false, 1);
    const Box& notAtAll = box(kLikert, 0);
    const Box& veryMuch = box(kLikert, 4);
    // Held on one choice for a while: nothing.
    for (int i = 0; i < 5; ++i) {
        frame(true, notAtAll.midX(), notAtAll.midY());
    }
    EXPECT_EQ(page(), 0);
    // Moved while held and released on another: the other answers.
    frame(true, veryMuch.midX(), veryMuch.midY());
    frame(false, veryMuch.midX(), veryMuch.midY());
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(milestones.survey().answers[0], 4);
    // A release outside every box changes nothing; neither does the button staying up.
    frame(true, 0.5, 0.9);
    frame(false, 0.5, 0.9);
    frame(false, veryMuch.midX(), veryMuch.midY());
    EXPECT_EQ(page(), 1);
    // A release exactly on a box's left edge is outside it: 130 of 1000 pixels is x 0.13.
    frame(true, 0.13, 0.55);
    frame(false, 0.13, 0.55);
    EXPECT_EQ(page(), 1);
    frame(true, 0.131, 0.55);
    frame(false, 0.131, 0.55);
    EXPECT_EQ(page(), 2);
}

TEST_F(SurveyTest, AButtonHeldWhenTheSurveyStartsAnswersTheFirstPageOnItsRelease) {
    const Box& somewhat = box(kLikert, 2);
    mouse.leftButtonDown = true;
    start({3, 4, 5}, false, 1);
    frame(true, somewhat.midX(), somewhat.midY());
    EXPECT_EQ(page(), 0);
    frame(false, somewhat.midX(), somewhat.midY());
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(milestones.survey().answers[0], 2);
}

TEST(SurveyHitBoxes, OpenBoxesAnswerJustInsideAndNothingOnTheirEdges) {
    struct Page {
        const char* name;
        int (*hit)(double, double);
        const std::vector<Box>* boxes;
    };
    const Page pages[] = {{"question", &MileStone::hitLikertChoice, &kLikert},
                          {"work or play", &MileStone::hitWorkPlayChoice, &kWorkPlay},
                          {"who", &MileStone::hitWhoChoice, &kWho},
                          {"consent", &MileStone::hitConsentChoice, &kConsent}};
    const double e = 1e-9;
    for (const Page& p : pages) {
        for (const Box& b : *p.boxes) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(b.code));
            EXPECT_EQ(p.hit(b.midX(), b.midY()), b.code);
            EXPECT_EQ(p.hit(b.left + e, b.midY()), b.code);
            EXPECT_EQ(p.hit(b.right - e, b.midY()), b.code);
            EXPECT_EQ(p.hit(b.midX(), b.bottom + e), b.code);
            EXPECT_EQ(p.hit(b.midX(), b.top - e), b.code);
            EXPECT_EQ(p.hit(b.left + e, b.bottom + e), b.code);
            EXPECT_EQ(p.hit(b.right - e, b.top - e), b.code);
            EXPECT_EQ(p.hit(b.left, b.midY()), -1);
            EXPECT_EQ(p.hit(b.right, b.midY()), -1);
            EXPECT_EQ(p.hit(b.midX(), b.bottom), -1);
            EXPECT_EQ(p.hit(b.midX(), b.top), -1);
            EXPECT_EQ(p.hit(b.left - e, b.midY()), -1);
            EXPECT_EQ(p.hit(b.midX(), b.top + e), -1);
        }
    }
    // The boxes are fixed: a point between two rows, or off the screen, answers nothing.
    EXPECT_EQ(MileStone::hitLikertChoice(0.5, 0.5), -1);
    EXPECT_EQ(MileStone::hitWorkPlayChoice(0.5, 0.6), -1);
    EXPECT_EQ(MileStone::hitConsentChoice(-1.0, 2.0), -1);
}

// A world's longer list: question numbers 8 and above have no slot in the V entry and never
// reach slot 8; requests the list cannot answer start nothing.
TEST_F(SurveyTest, LongListsKeepSlotEightAndBadRequestsStartNothing) {
    std::vector<std::string> list(10, "a question");
    milestones.setSurveyQuestions(list);
    start({9, 0, 8}, true, 2);
    click(box(kLikert, 3));
    click(box(kLikert, 1));
    click(box(kLikert, 4));
    click(box(kWorkPlay, 2));
    click(box(kWho, 999999));
    click(box(kConsent, 1));
    EXPECT_EQ(kindAndFields(entries().back()), "V,-1,1,1,-1,-1,-1,-1,-1,-1,-1,2");

    const std::size_t logged = entries().size();
    const std::vector<std::vector<int>> bad = {{-1}, {10}, {0, 12}, std::vector<int>(11, 0)};
    for (const std::vector<int>& questions : bad) {
        zeltest::StdoutCapture capture;
        EXPECT_FALSE(milestones.startSurvey(0, questions, true, 2));
        EXPECT_EQ(capture.text(), "MileStone::startSurvey: question index out of range.\n");
        EXPECT_FALSE(milestones.isSurveyActive());
    }
    EXPECT_EQ(entries().size(), logged);
}

TEST_F(SurveyTest, EachPageShowsItsTextsAtTheirPlaces) {
    using Texts = std::vector<MileStone::SurveyText>;
    auto same = [](const Texts& a, const Texts& b) {
        if (a.size() != b.size()) {
            return testing::AssertionFailure() << a.size() << " texts, not " << b.size();
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].text != b[i].text || a[i].x != b[i].x || a[i].y != b[i].y ||
                a[i].scale != b[i].scale) {
                return testing::AssertionFailure() << "text " << i << " is \"" << a[i].text
                                                   << "\" at " << a[i].x << ", " << a[i].y;
            }
        }
        return testing::AssertionSuccess();
    };
    EXPECT_TRUE(milestones.surveyPage().empty());
    start({4, 6}, true, 1);
    const char* choose = "Please click on the appropriate choice.";
    auto question = [&](const char* text) {
        return Texts{{"Just before this survey started...", 0.5, 0.8, 1.0},
                     {text, 0.5, 0.72, 1.0},
                     {"Not at all", 0.2, 0.55, 1.0},
                     {"A little", 0.35, 0.45, 1.0},
                     {"Somewhat", 0.5, 0.55, 1.0},
                     {"Pretty much", 0.65, 0.45, 1.0},
                     {"Very much", 0.8, 0.55, 1.0},
                     {choose, 0.5, 0.3, 0.7}};
    };
    EXPECT_TRUE(same(milestones.surveyPage(), question("Was it CHALLENGING?")));
    click(box(kLikert, 0));
    EXPECT_TRUE(same(milestones.surveyPage(), question("How IMPORTANT was this activity to you?")));
    click(box(kLikert, 0));
    EXPECT_TRUE(
        same(milestones.surveyPage(), Texts{{"Did what you were doing feel...", 0.5, 0.8, 1.0},
                                            {"more like WORK.", 0.5, 0.65, 1.0},
                                            {"more like PLAY.", 0.5, 0.55, 1.0},
                                            {"like work AND play.", 0.5, 0.45, 1.0},
                                            {"like NEITHER work NOR play.", 0.5, 0.35, 1.0},
                                            {choose, 0.5, 0.2, 0.7}}));
    click(box(kWorkPlay, 0));
    EXPECT_TRUE(same(milestones.surveyPage(), Texts{{"WHO took this survey?", 0.5, 0.85, 1.0},
                                                    {"A", 0.5, 0.7, 0.9},
                                                    {"Someone Else", 0.5, 0.6, 0.9}}));
    click(box(kWho, 0));
    EXPECT_TRUE(
        same(milestones.surveyPage(),
             Texts{{"THANK YOU.", 0.5, 0.8, 1.5},
                   {"May I use your responses for research purposes?", 0.5, 0.65, 1.0},
                   {"YES.", 0.75, 0.55, 1.5},
                   {"No.", 0.75, 0.45, 1.5},
                   {"You will receive full survey credit for either choice.", 0.5, 0.35, 0.7}}));
}

// What the writer draws: each text centred on its place in "WhiteOnBlack26", the page answered
// in a frame already replaced in that frame, nothing in the frame the survey ends, and
// "WhiteOnBlack18" selected afterwards.
TEST_F(SurveyTest, DrawnCentredInTheLargeFontAndReplacedInTheFrameAnswered) {
    milestones.setSurveyQuestions({"V"});
    start({0}, false, 1, 0);
    const float s = writer.scale;
    // The glyph's quad has its size and is centred on the place to within half a pixel (the
    // writer centres on the font's measure of the text, in whole pixels).
    auto centreAt = [&](const zeltest::DrawnQuad& q, double x, double y, double size,
                        float sourceX) -> testing::AssertionResult {
        const float a = 1.5f * static_cast<float>(size) * s;
        const float w = (sourceX == 0.0f ? 10.0f : 11.0f) * a;
        const float cx = static_cast<float>(x) * kWidth;
        const float cy = (1.0f - static_cast<float>(y)) * kHeight;
        const float qx = (q.left + q.right) / 2;
        const float qy = (q.top + q.bottom) / 2;
        if (std::fabs(q.right - q.left - w) > 1e-3f ||
            std::fabs(q.bottom - q.top - 20 * a) > 1e-3f || std::fabs(qx - cx) > 0.5f ||
            std::fabs(qy - cy) > 1e-3f || q.sourceX != sourceX) {
            return testing::AssertionFailure()
                   << "the quad of sheet x " << q.sourceX << " is centred at (" << qx << ", " << qy
                   << "), " << q.right - q.left << " x " << q.bottom - q.top << "; expected (" << cx
                   << ", " << cy << "), " << w << " x " << 20 * a;
        }
        return testing::AssertionSuccess();
    };

    EXPECT_EQ(frame(false), "");
    std::vector<zeltest::DrawnQuad> quads = zeltest::drawnQuads(video.device(), 64.0f);
    // The question "V", then the "A" of "A little" and the "V" of "Very much".
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_TRUE(centreAt(quads[0], 0.5, 0.72, 1.0, 10));
    EXPECT_EQ(writer.getFont(), font("FONT_WONB18"));

    // The release that answers the question draws the who page, with the user's name "A".
    frame(true, box(kLikert, 1).midX(), box(kLikert, 1).midY());
    video.device().forget();
    frame(false, box(kLikert, 1).midX(), box(kLikert, 1).midY());
    quads = zeltest::drawnQuads(video.device(), 64.0f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(centreAt(quads[0], 0.5, 0.7, 0.9, 0));

    click(box(kWho, 0));
    // "THANK YOU." has an "A".
    frame(true, box(kConsent, 1).midX(), box(kConsent, 1).midY());
    video.device().forget();
    frame(false, box(kConsent, 1).midX(), box(kConsent, 1).midY());
    EXPECT_FALSE(milestones.isSurveyActive());
    EXPECT_TRUE(zeltest::drawnQuads(video.device(), 64.0f).empty());
    EXPECT_EQ(writer.getFont(), font("FONT_WONB18"));
    // No survey: nothing read, nothing drawn.
    EXPECT_EQ(frame(false), "");
    EXPECT_TRUE(zeltest::drawnQuads(video.device(), 64.0f).empty());
}

TEST_F(SurveyTest, WithoutMouseOrWriterNothingIsReadOrDrawn) {
    start({0, 1, 2}, false, 1);
    const Box& b = box(kLikert, 2);
    mouse.position.x = static_cast<float>(b.midX() * kWidth);
    mouse.position.y = static_cast<float>((1.0 - b.midY()) * kHeight);
    for (const bool down : {true, false}) {
        mouse.leftButtonDown = down;
        zeltest::StdoutCapture capture;
        milestones.drawSurvey(g(), nullptr);
        EXPECT_EQ(capture.text(),
                  "MileStone::drawSurvey: no mouse or text writer; the survey is not shown.\n");
    }
    EXPECT_EQ(page(), 0);
    EXPECT_TRUE(zeltest::drawnQuads(video.device(), 64.0f).empty());

    MileStone mouseless;
    mouseless.initTools(nullptr, &random, &keys, kWidth, "./", dataFolder());
    mouseless.setSurveyQuestions(MileStone::standardSurveyQuestions());
    zeltest::StdoutCapture capture;
    mouseless.startFullSurvey(0);
    mouseless.drawSurvey(g(), &writer);
    EXPECT_NE(capture.text().find("MileStone::drawSurvey: no mouse or text writer"),
              std::string::npos);
    EXPECT_TRUE(zeltest::drawnQuads(video.device(), 64.0f).empty());
}

// The minder stays installed across clearLoc, which ends a survey without entry or credit.
TEST_F(SurveyTest, MinderRunsThroughTheMilestonesAndClearLocEndsTheSurvey) {
    std::vector<int> events;
    milestones.setSurveyMinder([&events](MileStone& m, int event) {
        events.push_back(event);
        m.startFullSurvey(event);
    });
    {
        zeltest::StdoutCapture quiet;
        milestones.surveyMinder(1);
    }
    EXPECT_EQ(events, std::vector<int>{1});
    EXPECT_TRUE(milestones.isSurveyActive());
    EXPECT_EQ(milestones.survey().trigger, 1);
    EXPECT_EQ(milestones.survey().questions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    click(box(kLikert, 3));
    const std::size_t logged = entries().size();

    milestones.clearLoc();
    const MileStone::SurveyState& cleared = milestones.survey();
    EXPECT_FALSE(cleared.active);
    EXPECT_EQ(cleared.page, 0);
    EXPECT_EQ(cleared.questionCount, 0);
    EXPECT_FALSE(cleared.workOrPlay);
    EXPECT_TRUE(cleared.questionTexts.empty());
    EXPECT_TRUE(cleared.questions.empty());
    EXPECT_TRUE(cleared.answers.empty());
    EXPECT_EQ(entries().size(), logged);

    // Still installed: it runs, and without a question list it cannot start a survey.
    {
        zeltest::StdoutCapture capture;
        milestones.surveyMinder(2);
        EXPECT_EQ(capture.text(), "MileStone::startSurvey: question index out of range.\n");
    }
    EXPECT_EQ(events, (std::vector<int>{1, 2}));
    EXPECT_FALSE(milestones.isSurveyActive());

    // A world without surveys: an empty list and a minder that does nothing.
    MileStone::WorldProgress quiet;
    quiet.fileName = "menu.zvp";
    zeltest::StdoutCapture capture;
    milestones.enterWorld(quiet);
    milestones.surveyMinder(0);
    EXPECT_EQ(events, (std::vector<int>{1, 2}));
    EXPECT_FALSE(milestones.isSurveyActive());
}

TEST_F(SurveyTest, ShortSurveysAskOneOfThreeGroupsWithEqualChance) {
    random.reseed(-12345);
    int seen[3] = {0, 0, 0};
    const int runs = 3000;
    for (int i = 0; i < runs; ++i) {
        {
            zeltest::StdoutCapture quiet;
            ASSERT_TRUE(milestones.startShortSurvey(0));
        }
        const MileStone::SurveyState& s = milestones.survey();
        if (s.questions == std::vector<int>{0, 1, 2} && !s.workOrPlay) {
            ++seen[0];
        } else if (s.questions == std::vector<int>{3, 4, 5} && !s.workOrPlay) {
            ++seen[1];
        } else if (s.questions == std::vector<int>{6, 7} && s.workOrPlay) {
            ++seen[2];
        } else {
            ADD_FAILURE() << "an unexpected shape";
        }
    }
    // Each group about a third of the time (five standard deviations of 3000 draws).
    for (const int count : seen) {
        EXPECT_NEAR(count, runs / 3, 130);
    }
    EXPECT_EQ(kindAndFields(entries().back()), "L,1");
    zeltest::StdoutCapture quiet;
    ASSERT_TRUE(milestones.startFullSurvey(0));
    EXPECT_TRUE(milestones.survey().workOrPlay);
    EXPECT_EQ(kindAndFields(entries().back()), "L,2");
}

// With the research log not ready the L and V entries print their line; the survey still runs
// and is credited.
class SurveyWithoutLogTest : public SurveyTest {
protected:
    bool withLog() const override { return false; }
};

TEST_F(SurveyWithoutLogTest, StillRunsAndIsCredited) {
    EXPECT_EQ(start({0, 1, 2}, false, 1, 0),
              "KeyManager::createLogEntrySurveyCall: Log file not initialized.\n");
    EXPECT_TRUE(milestones.isSurveyActive());
    click(box(kLikert, 0));
    click(box(kLikert, 1));
    click(box(kLikert, 2));
    click(box(kWho, 999999));
    const std::string printed = click(box(kConsent, 1));
    EXPECT_NE(printed.find("KeyManager::createLogEntrySurveyCall: Log file not initialized.\n"),
              std::string::npos);
    EXPECT_FALSE(milestones.isSurveyActive());
    EXPECT_EQ(milestones.getMilestones()[0].surveys, 1);
    EXPECT_EQ(milestones.getLastSurvey(), MileStone::timeTag());
    EXPECT_FALSE(std::filesystem::exists(data.file("log.txt")));
}

} // namespace
