#pragma once

#include "worlds/wSherwood.h"

#include <string>
#include <vector>

namespace zeltest {

// The lines of a "sherwood.zvp" from an earlier run of the user that left the level stored
// (integer score 0), as the game writes them: for runs that enter Sherwood at a level without
// its submenu.
inline std::vector<std::string> sherwoodRecord(const std::string& user, int level) {
    std::vector<std::string> lines = {user,
                                      "locNPlay:1",
                                      "locPlayTimeTag: 0",
                                      "locParseTimeTag:0",
                                      "locPrevParseTimeTag:0",
                                      "locLastSurvey:0"};
    const std::vector<std::string>& names = sherwood::eventNames();
    lines.push_back("nLocMS:" + std::to_string(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        lines.push_back("locDescr:" + std::to_string(i) + ":" + names[i]);
        lines.insert(lines.end(), {"locNAchieved:0", "locNSvy:0", "locSvyTime:0"});
    }
    lines.push_back("nLocDScore:" + std::to_string(names.size() - 1));
    lines.insert(lines.end(), names.size() - 1, "val:0");
    lines.push_back("nLocIScore:" + std::to_string(names.size()));
    lines.push_back("val:" + std::to_string(level));
    lines.insert(lines.end(), names.size() - 1, "val:0");
    return lines;
}

} // namespace zeltest
