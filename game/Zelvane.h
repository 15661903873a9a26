#pragma once

#include "framework/Game.h"
#include "framework/KeyboardListener.h"
#include "game/UserProfile.h"

#include <string>
#include <vector>

// The game: the one object the framework drives, and the owner of everything that lives as long
// as the program. Every world is a set of its member functions.
class Zelvane : public Tarn::Game, public Tarn::KeyboardListener {
public:
    // The one game object; the first call constructs and stores it (searching the removable
    // volumes under the given roots, by default the user's).
    static Zelvane* instance();
    static Zelvane* instance(const std::vector<std::string>& volumeRoots);
    // Forgets the stored object; the program entry calls it after deleting the object.
    static void clearInstance();

    // Prints "Zelvane FAILURE!!!", the reason and "Press enter to quit.", each on a line of its
    // own, waits for the key and ends the process with exit code 1.
    [[noreturn]] static void fatalError(const std::string& reason);

    // Runs before the environment exists: finds the program and data folders (the working
    // folder and its sibling "../zelNoDelete/", else the removable volumes under the roots) and
    // ends the program through fatalError when a label is wrong or a data folder is missing.
    Zelvane();
    explicit Zelvane(const std::vector<std::string>& volumeRoots);
    ~Zelvane() override;
    Zelvane(const Zelvane&) = delete;
    Zelvane& operator=(const Zelvane&) = delete;

    void update(float seconds) override;
    void draw(Tarn::Graphics& graphics) override;
    void keyUp(int character, int keyCode, int modifiers) override;
    void keyDown(int character, int keyCode, int modifiers) override;

    // The user profile the program entry read; kept here until the key manager takes it.
    void setUserProfile(const UserProfile& profile) { userProfile = profile; }

    UserProfile userProfile;
    std::string programFolder; // ends in "/"; empty when not found
    std::string dataFolder;    // ends in "/"; empty when not found
    int courseNumber = 101;    // names the program folder on a volume ("zelvane101")
};
