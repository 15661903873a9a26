#pragma once

#include <functional>
#include <istream>
#include <string>

// The user's settings, "persistence/settings.txt" in the data folder: "keyword:value" lines read
// by position. Line 1 "ResolutionWidth" gives the window width, line 2 "BkgdMusic" switches the
// background music off with "N" or "n". Keywords are compared exactly.

inline constexpr int kDefaultWidth = 968;
inline constexpr int kMinWidth = 400;
inline constexpr int kMaxWidth = 2048;

// Reads one line, dropping the line end and a trailing carriage return (files edited on Windows
// read the same). False at the end of the input.
bool readTextLine(std::istream& in, std::string& line);

// The window width that settings line 1 gives: the number of a "ResolutionWidth" line, cut to a
// multiple of 4 (by the signed remainder) and held within 400..2048; 968 with any other key.
int widthFromSettingsLine(const std::string& line);

// What the settings file gives, read once: the window width (968 when the file does not open)
// and whether the music is on (readMusicOn).
struct UserSettings {
    int width = kDefaultWidth;
    bool musicOn = true;
};
// The data folder's settings, the file named below the folder's descriptor (AT_FDCWD for the
// folder's path, which then names the file).
// answered, when given, is called after each call the drive has answered.
UserSettings readUserSettings(int folder, const std::string& dataFolder,
                              const std::function<void()>& answered = {});

// The width from the data folder's settings; 968 when the file does not open.
int readResolutionWidth(const std::string& dataFolder);

// The window height for a width: three quarters of it.
inline int heightForWidth(int width) {
    return width * 3 / 4;
}

// Whether settings line 2 leaves the music on: only "BkgdMusic:N" and "BkgdMusic:n" turn it off.
// A file of one line, or one that does not open, leaves it on.
bool readMusicOn(const std::string& dataFolder);
