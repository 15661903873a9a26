// Merges resource-manifest fragments into one manifest.
//
//   manifest_assemble OUTPUT FRAGMENT...
//
// Each fragment is an XML document whose root holds "resources" elements (groups). Groups of
// the same id are merged into one element in the order the fragments are given, because a
// later "resources" element of the same id would replace the earlier one when the game reads
// the manifest. Each fragment's part of a group starts with its own "SetDefaults" (an empty
// one when the fragment has none first), so no fragment inherits another's prefixes.
#include <cstdio>
#include <map>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

bool isNamed(const TiXmlElement* element, const char* name) {
    return element->ValueStr() == name;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: manifest_assemble OUTPUT FRAGMENT...\n");
        return 2;
    }
    std::vector<std::string> order;
    std::map<std::string, TiXmlElement> groups;

    for (int i = 2; i < argc; ++i) {
        TiXmlDocument fragment;
        if (!fragment.LoadFile(argv[i])) {
            std::fprintf(stderr, "manifest_assemble: %s: %s (line %d)\n", argv[i],
                         fragment.ErrorDesc(), fragment.ErrorRow());
            return 1;
        }
        const TiXmlElement* root = fragment.RootElement();
        if (root == nullptr) {
            std::fprintf(stderr, "manifest_assemble: %s: no root element\n", argv[i]);
            return 1;
        }
        for (const TiXmlElement* group = root->FirstChildElement(); group != nullptr;
             group = group->NextSiblingElement()) {
            if (!isNamed(group, "resources")) {
                continue;
            }
            const char* id = group->Attribute("id");
            if (id == nullptr) {
                std::fprintf(stderr, "manifest_assemble: %s: a group without an id\n", argv[i]);
                return 1;
            }
            auto [it, inserted] = groups.try_emplace(id, "resources");
            if (inserted) {
                it->second.SetAttribute("id", id);
                order.push_back(id);
            }
            const TiXmlElement* first = group->FirstChildElement();
            if (first == nullptr || !isNamed(first, "SetDefaults")) {
                TiXmlElement defaults("SetDefaults");
                defaults.SetAttribute("idprefix", "");
                defaults.SetAttribute("path", ".");
                it->second.InsertEndChild(defaults);
            }
            for (const TiXmlElement* entry = first; entry != nullptr;
                 entry = entry->NextSiblingElement()) {
                it->second.InsertEndChild(*entry);
            }
        }
    }

    TiXmlDocument manifest;
    manifest.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement root("ResourceManifest");
    for (const std::string& id : order) {
        root.InsertEndChild(groups.at(id));
    }
    manifest.InsertEndChild(root);
    if (!manifest.SaveFile(argv[1])) {
        std::fprintf(stderr, "manifest_assemble: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
