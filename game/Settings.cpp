#include "game/Settings.h"

#include "framework/PersistenceLayer.h"
#include "framework/TextNumbers.h"
#include "platform/RegularFile.h"
#include "toolkit/FieldList.h"

#include <sstream>

namespace {

// The settings file's text; empty when it is missing or unreadable, or is no regular file
// (platform::readWholeFile), all of which leave every setting at its default.
std::istringstream settingsText(const std::string& dataFolder) {
    std::string content;
    std::string reason;
    if (platform::readWholeFile(dataFolder + "persistence/settings.txt", content, reason,
                                Tarn::kRecordFileLimit) != platform::WholeFile::Read) {
        content.clear();
    }
    return std::istringstream(content);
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
    std::istringstream in = settingsText(dataFolder);
    std::string line;
    if (!readTextLine(in, line)) {
        return kDefaultWidth;
    }
    return widthFromSettingsLine(line);
}

bool readMusicOn(const std::string& dataFolder) {
    std::istringstream in = settingsText(dataFolder);
    std::string line;
    if (!readTextLine(in, line) || !readTextLine(in, line)) {
        return true;
    }
    std::string key;
    std::string value;
    splitKeyValue(line, key, value);
    return !(key == "BkgdMusic" && (value == "N" || value == "n"));
}
