// The resource manifest and the string tables on any content: the input is both
// "res/resources.xml" and "properties/text.xml" in the working folder. A manager made as the
// environment makes it reads the string table at construction and the manifest as the game's
// load does; then every group loads and unloads (no device and no sound engine: nothing is
// decoded, every load fails and is reported).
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
    zelfuzz::writeFile("properties/text.xml", data, size);

    Tarn::WinResourceLoader loader("de", "en", nullptr);
    Tarn::ResourceManager resources(&loader, nullptr, "de", "en");
    resources.hasString("HELLO");
    resources.getString("HELLO");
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
