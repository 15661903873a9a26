/*
 * Gives mission worlds their shared services: the level submenu, the pilot's equations, screen
 * texts, surveys, pass codes, data dumps, key flags and the arm sequence. A world with a submenu
 * calls setUpLevelMenu, then runLevelStep on each update until it answers true, which is when the
 * chosen levels are stored and the second stage is set up. loadInterface must come before
 * equationStep, because it sets the parse flag that decides whether the equations are evaluated.
 * The functions keep little state of their own: it lives in the Zelvane object or in records the
 * caller passes back in, such as the menu state, the dump letter and the arm's stage.
 */
#include "worlds/missionServices.h"

#include "equations/SimpleItf.h"
#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/KeyManager.h"
#include "game/Zelvane.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Rotator.h"
#include "toolkit/SoundPlayer.h"
#include "toolkit/Sparkler.h"

namespace mission {

namespace {

constexpr const char* kDisplayFont = "WhiteOnBlack18";
constexpr char kLastDumpLetter = 'z';

// The index of the choice with the value, or 0.
int choiceOf(const LevelCategory& category, int value) {
    // The first match wins. With choice values 1, 3 and 5, a value of 3 gives index 1, and an
    // unlisted 4 falls back to index 0, so the menu has a selection whatever was stored.
    for (std::size_t i = 0; i < category.choices.size(); ++i) {
        if (category.choices[i].value == value) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// The pattern with its "%i" (or "%d") replaced by the level and its "%c" by the letter; other
// text is kept as it is, so a pattern is never read as a printf format.
std::string dumpName(const std::string& pattern, int level, char letter) {
    std::string name;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Looks one character ahead, so a lone % at the end of the pattern is copied as it is. For
        // level 3 and letter b, "run%i%c.txt" becomes "run3b.txt".
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            const char kind = pattern[i + 1];
            if (kind == 'i' || kind == 'd') {
                name += std::to_string(level);
                ++i;
                continue;
            }
            if (kind == 'c') {
                name += letter;
                ++i;
                continue;
            }
        }
        name += pattern[i];
    }
    return name;
}

std::string shortName(const std::string& path) {
    // Only a forward slash separates folders here; a path without one is returned whole.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void setUpLevelMenu(Zelvane& game, LevelMenuState& state, const LevelMenu& description) {
    Submenu& menu = state.menu;
    const int count = static_cast<int>(description.categories.size());
    // The number of categories is set before any category is filled, since the loops below index
    // the menu by category.
    menu.setNumberOfCategories(count);
    menu.initTools(&game.pilotItf, &game.keyState, &game.screenWriter, &game.imageManager);
    for (int c = 0; c < count; ++c) {
        const LevelCategory& category = description.categories[static_cast<std::size_t>(c)];
        const int n = static_cast<int>(category.choices.size());
        menu.setCategory(c, category.heading, n);
        for (int e = 0; e < n; ++e) {
            const LevelChoice& choice = category.choices[static_cast<std::size_t>(e)];
            menu.setElement(c, e, choice.text, choice.value, choice.enabled);
        }
        // The widget's own setter places only the second column; the first is written here.
        if (category.columnX >= 0.0) {
            // Written after setCategory so that the column given by the description is the one
            // that stays; a negative columnX keeps the menu's own place.
            menu.categoryX[c] = category.columnX;
        }
        menu.cursorX[c] = category.cursorX;
    }
    menu.animate = true;
    menu.cursorImage = description.cursorImage;
    if (description.badges) {
        // The badges hook gets the menu with its categories and elements filled in, but before the
        // stored choices are selected.
        description.badges(menu);
    }
    for (int c = 0; c < count; ++c) {
        const LevelCategory& category = description.categories[static_cast<std::size_t>(c)];
        // Preselects the entry whose value equals the stored score, so the menu opens on the level
        // last kept.
        menu.selectElement(c, choiceOf(category, game.mileStone.getLocIScore(category.scoreIndex)));
    }
    state.active = true;
    // Puts the world in state 1 with both stamps at -1, the state runLevelStep expects to find on
    // its first call. The selection request is cleared afterwards because it has now been
    // honoured; left set, it would still be standing after this menu.
    writeFrameDefaults(game, description.lengths);
    game.selectOnEntry = false;
}

bool runLevelStep(Zelvane& game, LevelMenuState& state, const LevelMenu& description, double step,
                  const std::function<void()>& secondStageInit) {
    if (game.worldState == 1) {
        game.secondFamilyFade().setState(2); // no fade-in while the submenu shows
    }
    if (game.worldState == 2) {
        // A confirmed menu is handled before the pilot's requests, so it wins over a quit made in
        // the same step. This path also returns without running the fade-out block.
        if (state.menu.update(step)) {
            for (std::size_t c = 0; c < description.categories.size(); ++c) {
                game.mileStone.setLocIScore(description.categories[c].scoreIndex,
                                            state.menu.getSelectedIdx(static_cast<int>(c)));
            }
            // The choices are stored and written out before the second stage starts, so that its
            // set-up can already read the new levels.
            game.mileStone.writeLocData();
            state.active = false;
            if (secondStageInit) {
                secondStageInit();
            }
            return true;
        }
        const PilotItfNames& names = game.pilotItf.names;
        // Both requests leave the world here, since the restart flag is cleared either way. That
        // differs from endRunningStep, where a selection request restarts the world to bring this
        // menu back.
        if (names.quitRequest != 0) {
            game.restartWorld = false;
            enterFadeOut(game);
        } else if (names.selectRequest != 0) {
            game.restartWorld = false;
            game.selectOnEntry = false;
            enterFadeOut(game);
        }
    }
    // Runs in every state, so that once a request above has started the fade-out, later calls
    // carry it on to state 4.
    runFadeOut(game);
    return false;
}

void prepareInterface(Zelvane& game, const Interface& description) {
    SimpleItf& itf = game.simpleItf;
    itf.clear();
    // The shorter of the two lists sets the count, so neither array is read past its end: 5 names
    // with 4 values pass 4 constants.
    const int constants = static_cast<int>(
        std::min(description.constantNames.size(), description.constantValues.size()));
    const std::string* names = description.constantNames.data();
    const double* values = description.constantValues.data();
    // Two passes over the sections: the constants of all sections go in first, then the variables.
    // A section that the description leaves out gets neither, because the interface was cleared
    // above.
    for (const InterfaceSection& section : description.sections) {
        switch (section.kind) {
        case InterfaceSection::Main:
            itf.setConsts(constants, names, values);
            break;
        case InterfaceSection::Functions:
            itf.setFuncConsts(constants, names, values);
            break;
        case InterfaceSection::Triggers:
            itf.setTrigConsts(constants, names, values);
            break;
        case InterfaceSection::Displays:
            itf.setDispConsts(constants, names, values);
            break;
        }
    }
    for (const InterfaceSection& section : description.sections) {
        switch (section.kind) {
        case InterfaceSection::Main:
            itf.setVars(section.variableCount, section.variables);
            break;
        case InterfaceSection::Functions:
            itf.setFuncVars(section.variableCount, section.variables);
            break;
        case InterfaceSection::Triggers:
            itf.setTrigVars(section.variableCount, section.variables);
            break;
        case InterfaceSection::Displays:
            itf.setDispVars(section.variableCount, section.variables);
            break;
        }
    }
    itf.pilotItf = &game.pilotItf;
    itf.keyState = &game.keyState;
    itf.maxDisplays = description.maxDisplays;
    for (const CategoryValues& expected : description.categoryValues) {
        itf.expectCategoryValues(expected.discreteInput, expected.uses);
    }
}

bool loadInterface(Zelvane& game, const Interface& description) {
    prepareInterface(game, description);
    SimpleItf& itf = game.simpleItf;
    // The result is kept in the game, not just returned: equationStep reads it on later steps, and
    // endRunningStep does where its rules are parse-gated.
    game.parseOk = itf.parse(description.parseFile, description.inputs, description.discreteInputs,
                             description.customFirst);
    if (!game.parseOk) {
        if (!description.failureLine.empty()) {
            consoleLine(description.failureLine);
        }
        if (description.logParseError) {
            game.keyManager.createLogEntryParseError();
        }
    } else if (!description.successLine.empty()) {
        consoleLine(description.successLine);
    }
    return game.parseOk;
}

int equationStep(Zelvane& game, const SimpleVarVals& values, double* results, int* discrete,
                 bool inputEnabled, const std::string& idleLine) {
    // Without a good parse nothing is evaluated, and results and discrete keep whatever the caller
    // put there, so the caller should give them usable values beforehand. The idle line is printed
    // on each such call.
    if (!game.parseOk) {
        if (!idleLine.empty()) {
            consoleLine(idleLine);
        }
        return 0;
    }
    return game.simpleItf.eval(values, results, discrete, inputEnabled);
}

// Heights grow upwards, so lines further down subtract the pitch: a first line at 0.5 with a pitch
// of 0.05 puts the others at 0.45 and 0.40.
std::vector<ScreenText> parseErrorTexts(double headingY, double firstLineY, double pitch) {
    return {
        {"PARSE ERROR:", "WhiteOnBlack26", 0.5, headingY, 1.32},
        {"To fix the error, quit Zelvane now,", kDisplayFont, 0.5, firstLineY, 1.1},
        {"and examine the parseLog.txt file.", kDisplayFont, 0.5, firstLineY - pitch, 1.1},
        {"Your error should be at the end of the file.", kDisplayFont, 0.5,
         firstLineY - 2.0 * pitch, 1.1},
    };
}

void drawTexts(Zelvane& game, Tarn::Graphics& graphics, const std::vector<ScreenText>& texts) {
    for (const ScreenText& t : texts) {
        // The writer is shared by the whole game, so the font is set for each text and the last
        // one stays selected after the call.
        game.screenWriter.setFont(t.font);
        game.screenWriter.writeCentered(graphics, t.text, static_cast<float>(t.x),
                                        static_cast<float>(t.y), static_cast<float>(t.scale));
    }
}

void writeLeftAligned(Zelvane& game, Tarn::Graphics& graphics,
                      const std::vector<ScreenText>& texts) {
    for (const ScreenText& t : texts) {
        game.screenWriter.setFont(t.font);
        game.screenWriter.write(graphics, t.text, static_cast<float>(t.x), static_cast<float>(t.y),
                                static_cast<float>(t.scale));
    }
}

bool drawSurveyPage(Zelvane& game, Tarn::Graphics& graphics, DataPlot* plot) {
    if (!game.surveyActive()) {
        return false;
    }
    // The plot goes first so that the survey is painted over it; a null plot leaves the survey
    // alone on the page.
    if (plot != nullptr) {
        plot->draw(graphics);
    }
    game.mileStone.drawSurvey(graphics, &game.screenWriter);
    return true;
}

// Gathers the facts, lets the world's own rule decide, and starts the survey it asks for. The
// event is passed on unchanged to both the rule and the survey.
SurveyAsked runSurveyMinder(Zelvane& game, int event, int minPlays, const MinderDecision& decide) {
    MileStone& milestones = game.mileStone;
    MinderFacts facts;
    facts.plays = milestones.getLocNPlay();
    facts.secondsSinceSurvey = MileStone::timeTag() - milestones.getLocLastSurvey();
    consoleLine("NPlay = " + std::to_string(facts.plays));
    consoleLine("Time since last survey = " + std::to_string(facts.secondsSinceSurvey));
    // Both facts are logged before this test, so the console shows them even when too few plays,
    // or no rule, end the matter here.
    if (facts.plays < minPlays || !decide) {
        return SurveyAsked::None;
    }
    // The two lists are filled together, so the same index in achieved and surveys means the same
    // milestone.
    for (const MileStone::Milestone& milestone : milestones.getMilestones()) {
        facts.achieved.push_back(milestone.achieved);
        facts.surveys.push_back(milestone.surveys);
    }
    const SurveyAsked asked = decide(event, facts, game.random);
    if (asked == SurveyAsked::Short) {
        milestones.startShortSurvey(event);
    } else if (asked == SurveyAsked::Full) {
        milestones.startFullSurvey(event);
    }
    return asked;
}

bool writePassCode(Zelvane& game, const std::string& file, const std::string& text) {
    return game.keyManager.genPassCode(game.dataFolder + file, text, "");
}

std::string passCodeLine(const std::string& file, bool written) {
    return written ? "Pass Code File: " + shortName(file) : "Pass Code File: not written";
}

// Builds alternating names and values separated by commas, so a score of 0 or less still has its
// field in the text.
std::string scorePassCodeText(double score, bool showPerformance) {
    return "Event,Success,Score," + Tarn::realText(score) + ",ShowPerf," +
           (showPerformance ? "Yes" : "No");
}

std::optional<DumpName> freeDumpName(const std::string& dataFolder, const std::string& pattern,
                                     int level, char from, const RecordFiles& records) {
    // Rejects a letter outside a to z, since the loop below only has an upper limit.
    if (from < 'a' || from > kLastDumpLetter) {
        return std::nullopt;
    }
    for (char letter = from; letter <= kLastDumpLetter; ++letter) {
        const std::string path = dataFolder + dumpName(pattern, level, letter);
        if (!records.nameTaken(path)) {
            DumpName name{path, letter, {}};
            // The names after the free one go along as further candidates and are not checked
            // here. If c is the first free letter, later holds d to z; if it is z, later is empty.
            for (char next = static_cast<char>(letter + 1); next <= kLastDumpLetter; ++next) {
                name.later.push_back(dataFolder + dumpName(pattern, level, next));
            }
            return name;
        }
    }
    return std::nullopt;
}

bool runDumpButton(Zelvane& game, DumpRecord& record, DataPlot& plot, const std::string& pattern,
                   int level) {
    const auto button = game.pilotItf.callbacks.pilotJoystickButton;
    // The callback may not be set; a missing one counts as a button that is up.
    const bool down = button != nullptr && button(0, kDumpButton) != 0;
    // Only the change from up to down counts, so holding the button writes one dump. The state is
    // stored before the early return, otherwise a release would never be noticed and the next
    // press would be lost.
    const bool pressed = down && !record.buttonDown;
    record.buttonDown = down;
    if (!pressed) {
        return false;
    }
    return writeNextDump(game, record, plot, pattern, level);
}

bool writeNextDump(Zelvane& game, DumpRecord& record, DataPlot& plot, const std::string& pattern,
                   int level) {
    // A dump that waited (its folder gone) takes its name first, so the one said now is the one
    // this dump gets.
    game.keyManager.records().writeWaiting();
    // The search starts at the record's letter, not at a, so letters already passed are not tried
    // again even if their files have gone.
    const std::optional<DumpName> name =
        freeDumpName(game.dataFolder, pattern, level, record.letter, game.keyManager.records());
    if (!name) {
        consoleLine("Dump Data: no free file name (" + shortName(dumpName(pattern, level, 'a')) +
                    " to " + shortName(dumpName(pattern, level, kLastDumpLetter)) + " are taken).");
        return false;
    }
    consoleLine("Dump Data: " + name->path);
    std::vector<std::string> names{name->path};
    // The announced name comes first in the list and the later letters follow in order.
    names.insert(names.end(), name->later.begin(), name->later.end());
    const bool written = plot.dumpNamed(std::move(names), true, game.keyManager.records());
    // The letter moves past the name taken, written or not; it stops at the last.
    record.letter =
        name->letter < kLastDumpLetter ? static_cast<char>(name->letter + 1) : kLastDumpLetter;
    return written;
}

int pilotDisplayCount(const Zelvane& game) {
    int count = 0;
    // Counts with the same test as pilotPanelTexts, so the count agrees with the labels that
    // function lists.
    for (int i = 0; i < 4; ++i) {
        if (game.pilotItf.names.displays[i].kind == 1) {
            ++count;
        }
    }
    return count;
}

std::vector<ScreenText> pilotPanelTexts(const Zelvane& game, const PilotPanel& panel) {
    std::vector<ScreenText> texts;
    texts.push_back(
        {"Data from Pilot", kDisplayFont, panel.headingX, panel.headingY, panel.headingScale});
    double y = panel.firstLabelY;
    for (int i = 0; i < 4; ++i) {
        const PilotItfNames::Display& display = game.pilotItf.names.displays[i];
        if (display.kind == 1) {
            texts.push_back({display.label, kDisplayFont, panel.labelX, y, panel.labelScale});
            // The height moves down only after a label is added, so unused displays leave no gap:
            // with displays 0 and 2 in use, a first height of 0.8 and a pitch of 0.05, the labels
            // stand at 0.8 and 0.75.
            y -= panel.labelPitch;
        }
    }
    return texts;
}

void writeHeldKeys(const KeyState& keys, unsigned char* flags) {
    constexpr int kFirstFlag = 59;
    // The order fixes which flag each key gets: Space 59, Left 60, Right 61, Down 62 and Up 63.
    // The flags array must therefore have at least 64 entries, and reordering this list changes
    // what the reader of the flags sees.
    constexpr KeyState::Key held[] = {KeyState::Space, KeyState::Left, KeyState::Right,
                                      KeyState::Down, KeyState::Up};
    for (std::size_t k = 0; k < std::size(held); ++k) {
        flags[kFirstFlag + k] = keys.held(held[k]) ? 1 : 0;
    }
}

void publishKeys(Zelvane& game) {
    writeHeldKeys(game.keyState, game.pilotItf.blocks[0].sensorFlags);
}

// Moves the arm through its stages: 0 open and idle, 1 closing, 2 opening, 3 closed and waiting, 4
// sparkling, 5 done. The caller keeps stage and stageStart between calls. The tests run in order
// without else, so one call can pass through several stages. True is answered once, on the call
// that enters stage 5; after that no test matches and nothing more happens.
bool runArmStages(int& stage, double& stageStart, double t, bool occupied, Rotator& arm,
                  SoundPlayer& sound, Sparkler& spark, KeyManager& keys) {
    if (stage == 0) {
        sound.stopHydraulics();
        if (occupied) {
            stage = 1;
            sound.startHydraulics();
            arm.close();
        }
    }
    if (stage == 1) {
        // Leaving before the arm has closed reverses it, and stage 2 does the opposite if the
        // place is taken again, so the arm can turn round midway without passing through stage 0.
        if (!occupied) {
            stage = 2;
            sound.startHydraulics();
            arm.open();
        } else if (arm.state == Rotator::kClosed) {
            stage = 3;
            sound.stopHydraulics();
            sound.play("Zap", 1.0f);
            stageStart = t;
        }
    }
    if (stage == 2) {
        if (occupied) {
            stage = 1;
            sound.startHydraulics();
            arm.close();
        } else if (arm.state == Rotator::kOpen) {
            stage = 0;
            sound.stopHydraulics();
        }
    }
    // Waits 0.3 after closing, in the units of t. Occupancy is not looked at during this wait;
    // leaving then is noticed only in stage 4, which can follow within the same call.
    if (stage == 3 && t - stageStart >= 0.3) {
        stage = 4;
        stageStart = t;
        spark.start(t);
        sound.play("Sparkler", 1.0f, false, true);
    }
    if (stage != 4) {
        return false;
    }
    const double e = t - stageStart;
    // Leaving during the sparkle cancels it before the event is logged, and the arm opens through
    // stage 2, from where the whole sequence can start again.
    if (!occupied) {
        spark.stop();
        sound.stop("Sparkler");
        stage = 2;
        sound.startHydraulics();
        arm.open();
        return false;
    }
    if (e < 4.0) {
        // The spark moves in a straight line over 4 time units, from (-13.59, 325.68) towards (0,
        // 328.92). Halfway, at e = 2, it is at (-6.795, 327.30).
        spark.x = e * 13.59 / 4.0 - 13.59;
        spark.y = e * 3.24 / 4.0 + 325.68;
        return false;
    }
    stage = 5;
    sound.startHydraulics();
    arm.open();
    // The running sound is stopped before it is started again at half volume, so the two do not
    // overlap.
    sound.stop("Sparkler");
    sound.play("Sparkler", 0.5f, false, true);
    // Reached once per completed run, because stage is already 5 and no later call gets past the
    // stage 4 test.
    keys.createLogEntryEvent(1, false, 0.0);
    return true;
}

} // namespace mission
