#include "game/Settings.h"

#include "framework/TextNumbers.h"
#include "toolkit/FieldList.h"

#include <fstream>

namespace {

std::string settingsPath(const std::string& dataFolder) {
    return dataFolder + "persistence/settings.txt";
}

} // namespace

bool readTextLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

int widthFromSettingsLine(const std::string& line) {
    std::string key;
    std::string value;
    splitKeyValue(line, key, value);
    if (key != "ResolutionWidth") {
        return kDefaultWidth;
    }
    // toInt holds a number beyond the range of int at its largest value, so the cut and the
    // limits below never overflow.
    int width = Tarn::toInt(value);
    width -= width % 4;
    if (width > kMaxWidth) {
        width = kMaxWidth;
    }
    if (width < kMinWidth) {
        width = kMinWidth;
    }
    return width;
}

int readResolutionWidth(const std::string& dataFolder) {
    std::ifstream in(settingsPath(dataFolder));
    std::string line;
    if (!in || !readTextLine(in, line)) {
        return kDefaultWidth;
    }
    return widthFromSettingsLine(line);
}

bool readMusicOn(const std::string& dataFolder) {
    std::ifstream in(settingsPath(dataFolder));
    std::string line;
    if (!in || !readTextLine(in, line) || !readTextLine(in, line)) {
        return true;
    }
    std::string key;
    std::string value;
    splitKeyValue(line, key, value);
    return !(key == "BkgdMusic" && (value == "N" || value == "n"));
}
