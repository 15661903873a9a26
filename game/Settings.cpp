#include "game/Settings.h"

#include "framework/PersistenceLayer.h"
#include "framework/TextNumbers.h"
#include "platform/RegularFile.h"
#include "toolkit/FieldList.h"

#include <fcntl.h>
#include <sstream>

namespace {

constexpr const char* kSettingsFile = "persistence/settings.txt";

// The settings file's text; empty when it is missing or unreadable, or is no regular file
// (platform::readWholeFile), all of which leave every setting at its default.
std::istringstream settingsText(int folder, const std::string& dataFolder,
                                const std::function<void()>& answered) {
    std::string content;
    std::string reason;
    if (platform::readWholeFileAt(
            folder, (folder == AT_FDCWD ? dataFolder : std::string()) + kSettingsFile, content,
            reason, Tarn::kRecordFileLimit, answered) != platform::WholeFile::Read) {
        content.clear();
    }
    return std::istringstream(content);
}

bool musicOnFromSettingsLine(const std::string& line) {
    std::string key;
    std::string value;
    splitKeyValue(line, key, value);
    return !(key == "BkgdMusic" && (value == "N" || value == "n"));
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

UserSettings readUserSettings(int folder, const std::string& dataFolder,
                              const std::function<void()>& answered) {
    std::istringstream in = settingsText(folder, dataFolder, answered);
    UserSettings settings;
    std::string line;
    if (readTextLine(in, line)) {
        settings.width = widthFromSettingsLine(line);
        if (readTextLine(in, line)) {
            settings.musicOn = musicOnFromSettingsLine(line);
        }
    }
    return settings;
}

int readResolutionWidth(const std::string& dataFolder) {
    return readUserSettings(AT_FDCWD, dataFolder).width;
}

bool readMusicOn(const std::string& dataFolder) {
    return readUserSettings(AT_FDCWD, dataFolder).musicOn;
}
