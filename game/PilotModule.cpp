/*
 * Finds and starts the pilot module. loadPilotModule sets the environment variable that names the
 * module folder, builds absolute paths from a table of three files and tries them in order; the
 * first that opens and has the three needed entry points wins. Its handle and functions then go
 * into the pilot record, and its initItf is called with the callback table. If none can be used,
 * the caller's fatalError is called.
 */
#include "game/PilotModule.h"

#include "platform/SharedLibrary.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

// The order is the order of preference. Only a file with the last field true has its simulation
// functions looked up.
const PilotModuleFile pilotModuleFiles[3] = {
    {"lib/dynPilot.so", "Pilot module (DYN) loaded!!!!", false},
    {"lib/cpuPilotF17.so", "Pilot module (CPU) loaded!!!!", true},
    {"lib/cdsPilotF17.so", "Pilot module (CDS) loaded!!!!", false},
};

namespace {

template <typename Function> Function find(void* library, const char* name) {
    return reinterpret_cast<Function>(platform::libraryFunction(library, name));
}

// The module's absolute path: modules run in the game's process, so they come from the program
// folder only and never through the library search path.
std::string modulePath(const std::string& programFolder, const char* name) {
    std::error_code error;
    // The folder and name are joined as plain text, so the folder must end with a slash:
    // "/games/x" would give "/games/xlib/dynPilot.so".
    std::filesystem::path path = std::filesystem::absolute(programFolder + name, error);
    if (error) {
        path = std::filesystem::current_path(error) / (programFolder + name);
    }
    return path.lexically_normal().string();
}

// The absolute path of the program folder's "lib" folder.
std::string moduleFolder(const std::string& programFolder) {
    const std::string path = modulePath(programFolder, "lib/");
    // The last slash is cut, so "/games/x/lib/" becomes "/games/x/lib"; the size test keeps a bare
    // "/" whole.
    return path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

// Opens one file and finds its entry points; false (the file closed again) when it is not a
// usable module.
bool tryFile(PilotItf& pilot, const std::string& path, const PilotModuleFile& file) {
    std::error_code missing;
    // A missing file is passed over without a message, as is one whose lookup fails.
    if (!std::filesystem::exists(path, missing)) {
        return false;
    }
    std::string reason;
    void* library = platform::openLibrary(path, reason);
    if (library == nullptr) {
        std::cout << "Pilot module " << path << " did not load: " << reason << std::endl;
        return false;
    }
    const auto initItf = find<PilotInitItfFn>(library, "initItf");
    const auto updateItf = find<PilotUpdateItfFn>(library, "updateItf");
    const auto destroyItf = find<PilotDestroyItfFn>(library, "destroyItf");
    const char* lacking = initItf == nullptr      ? "initItf"
                          : updateItf == nullptr  ? "updateItf"
                          : destroyItf == nullptr ? "destroyItf"
                                                  : nullptr;
    if (lacking != nullptr) {
        std::cout << "Pilot module " << path << " does not export \"" << lacking
                  << "\"; it is not used." << std::endl;
        platform::closeLibrary(library);
        return false;
    }
    // The record is written only after all three checks, so a file that fails leaves nothing
    // behind in it.
    pilot.module = library;
    pilot.initItf = initItf;
    pilot.updateItf = updateItf;
    pilot.destroyItf = destroyItf;
    if (file.simulation) {
        pilot.initSimItf = find<PilotInitSimItfFn>(library, "initSimItf");
        pilot.updateSimItf = find<PilotUpdateSimItfFn>(library, "updateSimItf");
    }
    return true;
}

} // namespace

void setModuleFolderVariable(const std::string& programFolder) {
    const std::string folder = moduleFolder(programFolder);
    const char* now = std::getenv(PILOT_ITF_FOLDER_VARIABLE);
    // The variable is written only when missing or different, and loadPilotModule sees to it
    // before a module is opened.
    if (now == nullptr || folder != now) {
        ::setenv(PILOT_ITF_FOLDER_VARIABLE, folder.c_str(), 1);
    }
}

bool loadPilotModule(PilotItf& pilot, const std::string& programFolder,
                     const std::function<void(const std::string&)>& fatalError) {
    setModuleFolderVariable(programFolder);
    std::vector<std::string> paths;
    for (const PilotModuleFile& file : pilotModuleFiles) {
        paths.push_back(modulePath(programFolder, file.name));
    }
    platform::removeCopiesLeftBehind(paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const PilotModuleFile& file = pilotModuleFiles[i];
        if (tryFile(pilot, paths[i], file)) {
            std::cout << file.loadedLine << std::endl;
            pilot.initItf(&pilot.callbacks);
            return true;
        }
    }
    // The caller still gets false if fatalError returns.
    fatalError("Pilot module failed to load.");
    return false;
}
