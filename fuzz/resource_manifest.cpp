// The resource manifest and the string tables on any content: the input is "res/resources.xml"
// and each of the string tables in the working folder ("properties/text.xml",
// "properties/profanity.xml" and the language's "properties/text.de.xml"). A manager made as
// the environment makes it reads the string tables at construction, in that order, and the
// manifest as the game's load does; then every group loads and unloads (no device and no sound
// engine: nothing is decoded, every load fails and is reported). The texts are looked up as
// the game does, by the language, its fallback and the plain text.
#include "framework/Resource.h"
#include "framework/ResourceGroup.h"
#include "framework/ResourceManager.h"
#include "framework/windows/WinResourceLoader.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& folder = zelfuzz::scratchFolder();
    zelfuzz::check(::chdir(folder.c_str()) == 0, "the working folder is the scratch folder");
    std::filesystem::create_directories("res");
    std::filesystem::create_directories("properties");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zelfuzz::writeFile("res/resources.xml", data, size);
    for (const char* table :
         {"properties/text.xml", "properties/profanity.xml", "properties/text.de.xml"}) {
        zelfuzz::writeFile(table, data, size);
    }

    Tarn::WinResourceLoader loader("de", "en", nullptr);
    Tarn::ResourceManager resources(&loader, nullptr, "de", "en");
    for (const char* id : {"HELLO", "BAD_WORD", "STRING_TITLE"}) {
        resources.hasString(id);
        resources.getString(id);
    }
    resources.parseResourceFile("res/resources.xml", "base/", nullptr);
    for (const std::string& id : resources.getGroupIds()) {
        Tarn::ResourceGroup* group = resources.findGroup(id);
        for (const std::string& path : group->paths()) {
            zelfuzz::check(resources.findResource(path) != nullptr,
                           "every path of a group has its resource");
        }
        resources.loadResourceGroup(id);
        resources.unloadResourceGroup(id);
        for (const std::string& path : group->paths()) {
            zelfuzz::check(resources.findResource(path)->getReferenceCount() == 0,
                           "unloading a group gives back what loading it took");
        }
    }
    resources.getImage("IMAGE");
    resources.getSound("SOUND");
    resources.getFont("FONT");
    return 0;
}
