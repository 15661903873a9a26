#pragma once

// Files the drop mission's suites seed: the shipped default parse file, and the world's
// milestone file "persistence/drop.zvp" with some events achieved and its stored choices.
#include "worlds/wDrop.h"

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace zeltest {

inline std::string shippedDropDefault() {
    std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/drop.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of a drop milestone file of the user, played once before, with each event of the
// set achieved once and the stored level and start point.
inline std::vector<std::string>
dropMilestoneLines(const std::string& user, const std::set<int>& achieved, int level, int start) {
    std::vector<std::string> lines = {user,
                                      "locNPlay:1",
                                      "locPlayTimeTag: 0",
                                      "locParseTimeTag:0",
                                      "locPrevParseTimeTag:0",
                                      "locLastSurvey:0",
                                      "nLocMS:19"};
    const std::vector<std::string>& names = drop::eventNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        lines.push_back("locDescr:" + std::to_string(i) + ":" + names[i]);
        lines.push_back("locNAchieved:" +
                        std::to_string(achieved.count(static_cast<int>(i)) != 0 ? 1 : 0));
        lines.push_back("locNSvy:0");
        lines.push_back("locSvyTime:0");
    }
    lines.insert(lines.end(),
                 {"nLocDScore:1", "val:0", "nLocIScore:5", "val:0", "val:0",
                  "val:" + std::to_string(level), "val:" + std::to_string(start), "val:0"});
    return lines;
}

} // namespace zeltest
