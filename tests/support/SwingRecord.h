#pragma once

// A seeded Swingline world file and the shipped default parse file, for the scripted runs of the
// world (end to end and display suites).
#include "support/ScriptedRun.h"
#include "worlds/wSwing2.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace zeltest {

// A Swingline world file of earlier visits (`plays` of them): the events achieved (once each)
// and the stored level (integer score 0), with the first real scores when given (-1 for the
// others). With no earlier visit the entry is a first play, on which the survey minder asks
// nothing (so no survey holds a scripted run after a success).
inline std::vector<std::string> swingRecord(const std::string& user, int level,
                                            const std::vector<int>& achieved,
                                            const std::vector<double>& realScores = {},
                                            int plays = 1) {
    std::vector<std::string> lines = {user,
                                      "locNPlay:" + std::to_string(plays),
                                      "locPlayTimeTag: 0",
                                      "locParseTimeTag:0",
                                      "locPrevParseTimeTag:0",
                                      "locLastSurvey:0",
                                      "nLocMS:24"};
    const std::vector<std::string>& names = swing2::eventNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool done =
            std::find(achieved.begin(), achieved.end(), static_cast<int>(i)) != achieved.end();
        lines.push_back("locDescr:" + std::to_string(i) + ":" + names[i]);
        lines.push_back(std::string("locNAchieved:") + (done ? "1" : "0"));
        lines.push_back("locNSvy:0");
        lines.push_back("locSvyTime:0");
    }
    lines.push_back("nLocDScore:16");
    for (std::size_t i = 0; i < 16; ++i) {
        lines.push_back(i < realScores.size() ? "val:" + std::to_string(realScores[i])
                                              : std::string("val:-1"));
    }
    lines.push_back("nLocIScore:32");
    for (int i = 0; i < 32; ++i) {
        lines.push_back("val:" + std::to_string(i == 0 ? level : 0));
    }
    return lines;
}

// The shipped default parse file in the run's program folder.
inline void shipSwingDefault(ScriptedRun& run) {
    std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/swing2.txt");
    run.writeProgram("parseDefaults/swing2.txt", std::string((std::istreambuf_iterator<char>(in)),
                                                             std::istreambuf_iterator<char>()));
}

} // namespace zeltest
