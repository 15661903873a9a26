// The surveys of the milestones: start, pages, clicks, recording and the standard questions.
#include "framework/Mouse.h"
#include "game/Console.h"
#include "game/KeyManager.h"
#include "game/MileStone.h"
#include "toolkit/Random.h"
#include "toolkit/ScreenWriter.h"

#include <array>
#include <utility>

namespace {

// The boxes of each page sit round the labels that surveyPage writes, so a label and its box must
// be moved together.
constexpr const char* kPageFont = "WhiteOnBlack26";
constexpr const char* kRestingFont = "WhiteOnBlack18";

// A choice's box in screen fractions, y from the bottom. Open intervals: a point on an edge is
// outside, so neighbouring boxes never both answer.
struct Box {
    int code;
    double left, right, bottom, top;
};

// "Not at all" stands at 0.2, 0.55, inside box 0. The code is the answer stored, from 0 for the
// weakest to 4 for the strongest.
constexpr Box kLikertBoxes[] = {
    {0, 0.13, 0.26, 0.53, 0.57}, {1, 0.3, 0.4, 0.43, 0.47},   {2, 0.43, 0.57, 0.53, 0.57},
    {3, 0.57, 0.73, 0.43, 0.47}, {4, 0.73, 0.87, 0.53, 0.57},
};
constexpr Box kWorkPlayBoxes[] = {
    {0, 0.38, 0.62, 0.63, 0.67},
    {1, 0.38, 0.62, 0.53, 0.57},
    {2, 0.38, 0.62, 0.43, 0.47},
    {3, 0.38, 0.62, 0.33, 0.37},
};
constexpr Box kWhoBoxes[] = {
    {MileStone::kUserRow, 0.4, 0.6, 0.675, 0.725},
    {0, 0.4, 0.6, 0.575, 0.625},
};
constexpr Box kConsentBoxes[] = {
    {1, 0.71, 0.78, 0.53, 0.57},
    {0, 0.71, 0.78, 0.43, 0.47},
};

// Answers the code of the first box that holds the point, or -1 for a miss, so no box may use -1
// as its code. In kLikertBoxes the point 0.35, 0.45 lies within 0.3 to 0.4 and 0.43 to 0.47 and
// gives 1.
template <std::size_t N> int hit(const Box (&boxes)[N], double x, double y) {
    for (const Box& box : boxes) {
        if (x > box.left && x < box.right && y > box.bottom && y < box.top) {
            return box.code;
        }
    }
    return -1;
}

constexpr const char* kChooseLine = "Please click on the appropriate choice.";

// The short surveys' three groups: question numbers and whether the work-or-play page follows.
struct Group {
    std::vector<int> questions;
    bool workOrPlay;
};

// Together the groups cover the eight standard questions once each. recordSurvey tells a short
// survey by its two or three questions, so a group of another size would be logged as a full one.
const std::array<Group, 3>& shortGroups() {
    static const std::array<Group, 3> groups = {{
        {{0, 1, 2}, false},
        {{3, 4, 5}, false},
        {{6, 7}, true},
    }};
    return groups;
}

} // namespace

// A text's place in the list is its question number, used by the survey groups and as the slot in
// the log entry; reordering the list changes what recorded numbers mean.
const std::vector<std::string>& MileStone::standardSurveyQuestions() {
    static const std::vector<std::string> questions = {
        "Did you ENJOY what you were doing?",
        "Was it INTERESTING?",
        "How hard were you CONCENTRATING?",
        "Did you feel IMMERSED in what you were doing?",
        "Was it CHALLENGING?",
        "How much were you using your SKILLS?",
        "How IMPORTANT was this activity to you?",
        "Did you feel that you were LEARNING?",
    };
    return questions;
}

// Sizes the answers for the longest survey the list allows: one page per text, then work or play,
// who and consent. Eight texts give 11 slots. Earlier answers are wiped, so this belongs before a
// survey, not during one.
void MileStone::setSurveyQuestions(const std::vector<std::string>& texts) {
    survey_.questionTexts = texts;
    survey_.answers.assign(texts.size() + 3, -1);
}

void MileStone::setSurveyMinder(SurveyMinder minder) {
    minder_ = std::move(minder);
}

void MileStone::surveyMinder(int event) {
    if (minder_) {
        minder_(*this, event);
    }
}

// Checks the whole list before it changes any state, so a refused call leaves a running survey as
// it was. An accepted call restarts at page 0.
bool MileStone::startSurvey(int trigger, const std::vector<int>& questions, bool workOrPlay,
                            int kind) {
    const std::size_t listed = survey_.questionTexts.size();
    bool valid = questions.size() <= listed;
    for (const int number : questions) {
        valid = valid && number >= 0 && static_cast<std::size_t>(number) < listed;
    }
    if (!valid) {
        consoleLine("MileStone::startSurvey: question index out of range.");
        return false;
    }
    survey_.questionCount = static_cast<int>(questions.size());
    survey_.questions = questions;
    survey_.workOrPlay = workOrPlay;
    survey_.trigger = trigger;
    // Answers of an earlier survey may still stand in their slots; recordSurvey reads only pages
    // this survey has passed, and each of those was overwritten by its click.
    survey_.page = 0;
    survey_.active = true;
    // One slot per page; a world that never set its list still gets its pages' slots.
    if (survey_.answers.size() < questions.size() + 3) {
        survey_.answers.resize(questions.size() + 3, -1);
    }
    if (keys_ != nullptr) {
        keys_->createLogEntrySurveyCall(kind);
    } else {
        consoleLine("MileStone::startSurvey: initTools has not been called.");
    }
    return true;
}

bool MileStone::startShortSurvey(int trigger) {
    // Without the game's generator the first group is asked.
    const int group = random_ != nullptr ? random_->intRange(1, 3) : 1;
    // Groups are counted from 1 and the array from 0: group 3 takes entry 2, questions 6 and 7
    // with the work-or-play page. That group needs a list of eight texts, or startSurvey refuses
    // it.
    const Group& chosen = shortGroups()[static_cast<std::size_t>(group - 1)];
    return startSurvey(trigger, chosen.questions, chosen.workOrPlay, kShortSurvey);
}

bool MileStone::startFullSurvey(int trigger) {
    return startSurvey(trigger, {0, 1, 2, 3, 4, 5, 6, 7}, true, kFullSurvey);
}

int MileStone::hitLikertChoice(double x, double y) {
    return hit(kLikertBoxes, x, y);
}

int MileStone::hitWorkPlayChoice(double x, double y) {
    return hit(kWorkPlayBoxes, x, y);
}

int MileStone::hitWhoChoice(double x, double y) {
    return hit(kWhoBoxes, x, y);
}

int MileStone::hitConsentChoice(double x, double y) {
    return hit(kConsentBoxes, x, y);
}

// Rebuilds the page's texts from the survey state on each call and changes nothing. The page order
// must match the choice of hit test in drawSurvey, or clicks would be read against the wrong
// boxes.
std::vector<MileStone::SurveyText> MileStone::surveyPage() const {
    if (!survey_.active) {
        return {};
    }
    const int q = survey_.questionCount;
    const int page = survey_.page;
    if (page < q) {
        const int number = survey_.questions[static_cast<std::size_t>(page)];
        // The list was checked at the start; a world that replaced it since shows no text.
        const std::string question = static_cast<std::size_t>(number) < survey_.questionTexts.size()
                                         ? survey_.questionTexts[static_cast<std::size_t>(number)]
                                         : std::string();
        return {
            {"Just before this survey started...", 0.5, 0.8, 1.0},
            {question, 0.5, 0.72, 1.0},
            {"Not at all", 0.2, 0.55, 1.0},
            {"A little", 0.35, 0.45, 1.0},
            {"Somewhat", 0.5, 0.55, 1.0},
            {"Pretty much", 0.65, 0.45, 1.0},
            {"Very much", 0.8, 0.55, 1.0},
            {kChooseLine, 0.5, 0.3, 0.7},
        };
    }
    if (page == q) {
        return {
            {"Did what you were doing feel...", 0.5, 0.8, 1.0},
            {"more like WORK.", 0.5, 0.65, 1.0},
            {"more like PLAY.", 0.5, 0.55, 1.0},
            {"like work AND play.", 0.5, 0.45, 1.0},
            {"like NEITHER work NOR play.", 0.5, 0.35, 1.0},
            {kChooseLine, 0.5, 0.2, 0.7},
        };
    }
    if (page == q + 1) {
        return {
            {"WHO took this survey?", 0.5, 0.85, 1.0},
            {userName(), 0.5, 0.7, 0.9},
            {"Someone Else", 0.5, 0.6, 0.9},
        };
    }
    return {
        {"THANK YOU.", 0.5, 0.8, 1.5},
        {"May I use your responses for research purposes?", 0.5, 0.65, 1.0},
        {"YES.", 0.75, 0.55, 1.5},
        {"No.", 0.75, 0.45, 1.5},
        {"You will receive full survey credit for either choice.", 0.5, 0.35, 0.7},
    };
}

void MileStone::drawSurvey(Tarn::Graphics& graphics, ScreenWriter* writer) {
    if (!survey_.active) {
        return;
    }
    if (mouse_ == nullptr || writer == nullptr) {
        consoleLine("MileStone::drawSurvey: no mouse or text writer; the survey is not shown.");
        return;
    }

    // A press counts when it is released, at the position of the release.
    survey_.buttonWasDown = survey_.buttonDown;
    survey_.buttonDown = mouse_->leftButtonDown;
    if (survey_.buttonWasDown && !survey_.buttonDown) {
        const double x = static_cast<double>(mouse_->position.x) / screenWidth_;
        // The mouse counts pixels from the top and the boxes fractions from the bottom: in a
        // window 1000 high, a release at 450 gives 0.55.
        const double y = 1.0 - static_cast<double>(mouse_->position.y) / screenHeight_;
        const int q = survey_.questionCount;
        const int page = survey_.page;
        const int code = page < q        ? hitLikertChoice(x, y)
                         : page == q     ? hitWorkPlayChoice(x, y)
                         : page == q + 1 ? hitWhoChoice(x, y)
                                         : hitConsentChoice(x, y);
        // A release outside the boxes leaves the page standing, so no page can be passed without
        // an answer.
        if (code != -1) {
            if (static_cast<std::size_t>(page) >= survey_.answers.size()) {
                survey_.answers.resize(static_cast<std::size_t>(page) + 1, -1);
            }
            survey_.answers[static_cast<std::size_t>(page)] = code;
            survey_.page = page + 1;
            // Without the work-or-play page the count jumps over q: with three questions the pages
            // run 0, 1, 2, 4, 5, and slot 3 is not written.
            if (survey_.page == q && !survey_.workOrPlay) {
                survey_.page = q + 1;
            }
            // Consent is page q + 2, so its answer ends the survey. Clearing active makes
            // surveyPage below return nothing; otherwise the consent page would be drawn once
            // more.
            if (survey_.page > q + 2) {
                recordSurvey();
                survey_.active = false;
            }
        }
    }

    writer->setFont(kPageFont);
    for (const SurveyText& text : surveyPage()) {
        writer->writeCentered(graphics, text.text, static_cast<float>(text.x),
                              static_cast<float>(text.y), static_cast<float>(text.scale));
    }
    writer->setFont(kRestingFont);
}

void MileStone::recordSurvey() {
    const int q = survey_.questionCount;
    // The kind is worked out from the question count, not taken from startSurvey: 2 or 3 means
    // short, any other count full.
    const int kind = (q == 2 || q == 3) ? kShortSurvey : kFullSurvey;
    auto answer = [this](int page) {
        return page >= 0 && static_cast<std::size_t>(page) < survey_.answers.size()
                   ? survey_.answers[static_cast<std::size_t>(page)]
                   : -1;
    };
    std::array<int, kSurveySlots> slots;
    slots.fill(-1);

    if (answer(q + 2) == 0) {
        // Consent refused: the entry says only that a survey of this kind was answered.
        if (keys_ != nullptr) {
            // The negated kind marks the refusal, and the slots go out still filled with -1, so no
            // answer reaches the log.
            keys_->createLogEntrySurveyResult(-1, -kind, slots);
        }
        return;
    }
    for (int page = 0; page < q; ++page) {
        const int number = survey_.questions[static_cast<std::size_t>(page)];
        // Question numbers past the question slots have no place in the entry.
        if (number >= 0 && number < kWorkPlaySlot) {
            // The page counts within this survey, the number within the whole list: page 0 of the
            // second short group asks question 3, so its answer belongs in slot 3.
            slots[static_cast<std::size_t>(number)] = answer(page);
        }
    }
    if (survey_.workOrPlay) {
        slots[kWorkPlaySlot] = answer(q);
    }
    // Who becomes -1 for the user and 0 for someone else.
    const int who = answer(q + 1) == kUserRow ? -1 : 0;
    if (keys_ != nullptr) {
        keys_->createLogEntrySurveyResult(who, kind, slots);
    }
    addLocSvyComplete(survey_.trigger);
}
