/*
 * Reads string tables and resource manifests from XML, keeps one resource object per path, and
 * loads or unloads those objects by group. Parsing fills three tables that work together: groups
 * list paths, the path table owns the resources, and the id table points into it. Loading a group
 * spreads decoding and file reads over worker threads while the calling thread does the rest. A
 * deferring load only reads some images; startDeferredDecode then decodes them in the background,
 * and finishDeferredDecode waits and makes their textures. Loading, unloading and reloading finish
 * that pending work first.
 */
#include "framework/ResourceManager.h"

#include "framework/Environment.h"
#include "framework/FileCipher.h"
#include "framework/Font.h"
#include "framework/Image.h"
#include "framework/ResourceGroup.h"
#include "framework/ResourceLoader.h"
#include "framework/Sound.h"
#include "framework/XmlFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <tinyxml.h>

namespace Tarn {

namespace {

// Folds only the ASCII letters, whatever the locale. The difference is tested before the end, so a
// shorter string already differs at its terminator and neither string is read past its end.
bool sameNoCase(const char* a, const char* b) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (;; ++a, ++b) {
        if (fold(static_cast<unsigned char>(*a)) != fold(static_cast<unsigned char>(*b))) {
            return false;
        }
        if (*a == '\0') {
            return true;
        }
    }
}

// Manifest paths are written with '/'; a backslash counts as one.
std::string withSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The folder of a "SetDefaults": ending in '/', without a leading "./"; "." and an empty
// or missing value stand for no folder at all.
std::string pathPrefix(const char* value) {
    std::string prefix = withSlashes(value == nullptr ? "" : value);
    if (prefix.empty()) {
        return prefix;
    }
    // The slash is added before "./" is removed, so that "." becomes "./" and then nothing, while
    // "./images" becomes "images/".
    if (prefix.back() != '/') {
        prefix += '/';
    }
    if (prefix.rfind("./", 0) == 0) {
        prefix.erase(0, 2);
    }
    return prefix;
}

// Reads an XML file, or with a key the file with ".bin" appended, deciphered. A file that
// can't be read fails quietly; one that reads but doesn't parse, or nests too deep, says so.
bool readXml(TiXmlDocument& document, const std::string& path, const char* cipherKey,
             const char* who) {
    std::string shown = path;
    std::string reason;
    XmlRead read = XmlRead::Unopened;
    if (cipherKey == nullptr) {
        read = loadXmlFile(document, path.c_str(), kResourceFileLimit, reason);
    } else {
        shown = path + ".bin";
        std::vector<unsigned char> bytes;
        if (!readFileDecrypted(shown.c_str(), cipherKey, kResourceFileLimit, bytes, reason)) {
            // An empty reason is the quiet case; only a refusal that gives its reason is logged.
            if (!reason.empty()) {
                std::printf("%s: %s not read: %s.\n", who, shown.c_str(), reason.c_str());
                std::fflush(stdout);
            }
            return false;
        }
        // The one parsing routine, which pads the bytes for the parser's look-ahead.
        read = parseXml(
            document, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    switch (read) {
    case XmlRead::Read:
        return true;
    case XmlRead::Unopened:
        return false;
    case XmlRead::TooLarge:
        std::printf("%s: %s not read: %s.\n", who, shown.c_str(), reason.c_str());
        break;
    case XmlRead::Malformed:
        std::printf("%s: %s is not well-formed XML (%s, line %d); not read.\n", who, shown.c_str(),
                    document.ErrorDesc(), document.ErrorRow());
        break;
    case XmlRead::TooDeep:
        std::printf("%s: %s nests its elements deeper than %d levels; not read.\n", who,
                    shown.c_str(), kMaxXmlDepth);
        break;
    }
    // Reached only by the cases that printed something; flushing puts the message out even if the
    // program ends abruptly afterwards.
    std::fflush(stdout);
    return false;
}

// An element's attribute value named like the language, exactly; never "id" or "text" in
// any case, which are no languages.
const char* languageAttribute(const TiXmlElement& element, const std::string& language) {
    if (language.empty() || sameNoCase(language.c_str(), "id") ||
        sameNoCase(language.c_str(), "text")) {
        return nullptr;
    }
    return element.Attribute(language.c_str());
}

const char* kParse = "ResourceManager::parseResourceFile";

} // namespace

ResourceManager::ResourceManager(ResourceLoader* loader, const char* cipherKey,
                                 const std::string& language, const std::string& fallbackLanguage)
    : loader_(loader), language_(language), fallbackLanguage_(fallbackLanguage) {
    readStringTable("properties/text.xml", cipherKey);
    readStringTable("properties/profanity.xml", cipherKey);
    // Read last, so that its texts replace those of the same id from the tables above.
    if (!language_.empty()) {
        readStringTable("properties/text." + language_ + ".xml", cipherKey);
    }
}

ResourceManager::~ResourceManager() {
    // Pictures still waiting for their decode are never drawn now: their threads stop.
    dropDeferredDecode();
    // Goes through the group ids while the groups still exist, giving back one count per member. A
    // group loaded more than once, or a resource shared by several groups, may still be counted
    // afterwards; the loop over the paths takes those counts down to zero, because destroying a
    // Resource does not unload it.
    for (auto& [id, group] : groups_) {
        unloadResourceGroup(id);
    }
    groups_.clear();
    for (auto& [path, resource] : byPath_) {
        while (resource->getReferenceCount() > 0) {
            resource->release();
        }
    }
    // The ids hold plain pointers into the path table, so they go before the resources they point
    // to.
    byId_.clear();
    byPath_.clear();
    parsedManifests_.clear();
    strings_.clear();
}

void ResourceManager::readStringTable(const std::string& path, const char* cipherKey) {
    TiXmlDocument document;
    if (!readXml(document, path, cipherKey, "ResourceManager::ResourceManager")) {
        return;
    }
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) {
        return;
    }
    for (const TiXmlElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        // Any direct child of the root counts as a text, whatever its element name. The configured
        // language is tried first, then the fallback, then the plain "text" attribute; an
        // attribute that is present but empty ends the search and is stored as an empty text.
        const char* id = element->Attribute("id");
        const char* text = languageAttribute(*element, language_);
        if (text == nullptr) {
            text = languageAttribute(*element, fallbackLanguage_);
        }
        if (text == nullptr) {
            text = element->Attribute("text");
        }
        if (id == nullptr || text == nullptr) {
            std::printf("ResourceManager::ResourceManager: a text in %s (line %d) has no %s; "
                        "skipped.\n",
                        path.c_str(), element->Row(), id == nullptr ? "id" : "text");
            std::fflush(stdout);
            continue;
        }
        strings_[id] = WideString(text);
    }
}

bool ResourceManager::parseResourceFile(const std::string& manifestPath,
                                        const std::string& baseFolder, const char* cipherKey) {
    // A manifest is known by its path alone: a second call with another base folder changes
    // nothing and still answers true.
    if (std::find(parsedManifests_.begin(), parsedManifests_.end(), manifestPath) !=
        parsedManifests_.end()) {
        return true;
    }
    TiXmlDocument document;
    if (!readXml(document, manifestPath, cipherKey, kParse)) {
        return false;
    }
    // Noted only after a successful read, so a manifest that could not be read can be tried again.
    parsedManifests_.push_back(manifestPath);
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr) {
        return true;
    }
    for (const TiXmlElement* group = root->FirstChildElement(); group != nullptr;
         group = group->NextSiblingElement()) {
        if (sameNoCase(group->Value(), "resources")) {
            readGroup(*group, baseFolder, manifestPath);
        }
    }
    return true;
}

void ResourceManager::readGroup(const TiXmlElement& element, const std::string& baseFolder,
                                const std::string& manifestPath) {
    const char* id = element.Attribute("id");
    if (id == nullptr) {
        std::printf("%s: a resources element without an id in %s (line %d); skipped.\n", kParse,
                    manifestPath.c_str(), element.Row());
        std::fflush(stdout);
        return;
    }
    auto& group = groups_[id];
    // An id declared again, here or in a later manifest, starts over with an empty list; the
    // resources and ids the earlier group brought in stay in their tables.
    group = std::make_unique<ResourceGroup>();
    std::string idPrefix;
    std::string folder;
    for (const TiXmlElement* entry = element.FirstChildElement(); entry != nullptr;
         entry = entry->NextSiblingElement()) {
        // Holds for the entries after it, up to the next one. Both values are set each time, so a
        // SetDefaults without an idprefix clears the earlier prefix rather than keeping it.
        if (sameNoCase(entry->Value(), "SetDefaults")) {
            const char* prefix = entry->Attribute("idprefix");
            idPrefix = prefix == nullptr ? "" : prefix;
            folder = pathPrefix(entry->Attribute("path"));
        } else {
            readEntry(*entry, *group, id, baseFolder, folder, idPrefix);
        }
    }
}

const char* ResourceManager::entryPath(const TiXmlElement& entry) const {
    // An entry can name a different file for each language; "path" serves when neither language
    // has an attribute. An attribute that is present but empty is still the answer, and readEntry
    // then skips the entry.
    if (!language_.empty()) {
        if (const char* value = entry.Attribute(language_.c_str())) {
            return value;
        }
    }
    if (!fallbackLanguage_.empty()) {
        if (const char* value = entry.Attribute(fallbackLanguage_.c_str())) {
            return value;
        }
    }
    return entry.Attribute("path");
}

void ResourceManager::readEntry(const TiXmlElement& entry, ResourceGroup& group,
                                const std::string& groupId, const std::string& baseFolder,
                                const std::string& pathPrefix, const std::string& idPrefix) {
    const char* kind = entry.Value();
    const char* id = entry.Attribute("id");
    const char* value = entryPath(entry);
    auto skip = [&](const char* why) {
        std::printf("%s: %s entry %s in group %s %s; skipped.\n", kParse, kind,
                    id == nullptr ? "(no id)" : id, groupId.c_str(), why);
        std::fflush(stdout);
    };
    const bool image = sameNoCase(kind, "image");
    const bool sound = sameNoCase(kind, "sound");
    const bool font = sameNoCase(kind, "font");
    if (!image && !sound && !font) {
        skip("is no image, sound or font");
        return;
    }
    if (id == nullptr) {
        skip("has no id");
        return;
    }
    if (value == nullptr || *value == '\0') {
        skip("has no path");
        return;
    }
    if (loader_ == nullptr) {
        skip("has no loader to make it");
        return;
    }
    // The base folder is used as it stands and must bring its own slash. For example "res/",
    // "images/" and "ui\ok" give "res/images/ui/ok". This string is the key under which groups
    // find the resource.
    const std::string path = baseFolder + pathPrefix + withSlashes(value);
    // The same path in several entries or groups shares one object, so its count adds up over the
    // groups that use it and the file is loaded once.
    auto& resource = byPath_[path];
    if (resource == nullptr) {
        if (image) {
            resource = loader_->createImage(path);
        } else if (sound) {
            resource = loader_->createSound(path);
        } else {
            resource = std::make_unique<Font>(path, loader_);
        }
    } else {
        const bool sameKind = image   ? dynamic_cast<Image*>(resource.get()) != nullptr
                              : sound ? dynamic_cast<Sound*>(resource.get()) != nullptr
                                      : dynamic_cast<Font*>(resource.get()) != nullptr;
        if (!sameKind) {
            std::printf("%s: %s entry %s in group %s names %s, which another kind of resource "
                        "holds; the id names that resource.\n",
                        kParse, kind, id, groupId.c_str(), path.c_str());
            std::fflush(stdout);
        }
    }
    group.addPath(path);
    if (const char* when = entry.Attribute("when"); when != nullptr && sameNoCase(when, "start")) {
        group.markAtStart(path);
    }
    // The id table doesn't own the resource. An id given twice names the later entry's resource,
    // and several ids may name the same one.
    byId_[idPrefix + id] = resource.get();
}

bool ResourceManager::loadResourceGroup(const std::string& groupId) {
    // A picture whose decode is pending already has a count, so loading its group again would only
    // raise that count. Finishing first makes sure it has been given its texture; whether that
    // worked is not part of this answer.
    finishDeferredDecode();
    return loadGroup(groupId, false);
}

bool ResourceManager::loadResourceGroupDeferring(const std::string& groupId) {
    // Once the decode has started its list is no longer added to: the group loads whole.
    if (!decodeThreads_.empty()) {
        return loadResourceGroup(groupId);
    }
    return loadGroup(groupId, true);
}

bool ResourceManager::loadGroup(const std::string& groupId, bool deferring) {
    ResourceGroup* group = findGroup(groupId);
    if (group == nullptr) {
        return false;
    }
    env().beginResourceWork();
    // Images and fonts not loaded yet are decoded side by side: each touches only itself, the
    // loader and the storage, which locks. Deferring, the images not marked for the start are
    // only read (their files, side by side with the decodes) and counted. The rest follows in
    // list order (sounds read only their headers, and what is counted already only counts once
    // more).
    std::vector<std::function<bool()>> sideBySide;
    std::vector<Image*> later;
    std::vector<Resource*> fonts;
    std::vector<Resource*> inTurn;
    // Sorts the members by how they load. With a start image A, another image B, a font C and a
    // sound D, all new and deferring, the tasks become A, C and the read of B, while D loads on
    // this thread. A group holds each path once and each path has one resource, so no resource is
    // in two lists and no two threads change the same count, which is a plain int.
    for (const std::string* path = group->first(); path != nullptr; path = group->next()) {
        Resource* resource = findResource(*path);
        if (resource == nullptr) {
            continue;
        }
        auto* image = dynamic_cast<Image*>(resource);
        const bool isNew = resource->getReferenceCount() == 0;
        // Only an uncounted image can wait; one that is counted already goes to the in-turn list,
        // where acquire merely counts it once more.
        if (image != nullptr && isNew && deferring && !group->isAtStart(*path)) {
            later.push_back(image);
        } else if (isNew && image != nullptr) {
            sideBySide.emplace_back([resource] { return resource->acquire(); });
        } else if (isNew && dynamic_cast<Font*>(resource) != nullptr) {
            fonts.push_back(resource);
        } else {
            inTurn.push_back(resource);
        }
    }
    // The pictures come first (the largest takes longest), the fonts' smaller sheets next, the
    // reads last.
    for (Resource* font : fonts) {
        sideBySide.emplace_back([font] { return font->acquire(); });
    }
    // Sized before the threads start, so each task writes only its own slot and nothing moves. The
    // tasks refer to this vector and to the list of images, which is sound because doSideBySide
    // joins its threads before it returns.
    std::vector<std::unique_ptr<DeferredImage>> read(later.size());
    for (std::size_t i = 0; i < later.size(); ++i) {
        sideBySide.emplace_back([this, &read, &later, i] {
            read[i] = loader_ != nullptr ? loader_->deferImage(later[i]) : nullptr;
            // A failed read shows as a null slot, not as a failed task: the image gets a second
            // chance below, and only that attempt decides the group's result.
            return true;
        });
    }
    // Deferring (the start, on the loader thread, which keeps no window alive) the members in
    // turn load on this thread while the others decode; the images whose read failed follow.
    bool inTurnLoaded = true;
    bool loaded = doSideBySide(sideBySide, [&] {
        if (deferring) {
            inTurnLoaded = acquireInTurn(inTurn);
            // Emptied so that the later pass over this list takes only the images whose read
            // failed and counts nobody twice.
            inTurn.clear();
        }
    });
    loaded = inTurnLoaded && loaded;
    for (std::size_t i = 0; i < later.size(); ++i) {
        // When the program is stopping, reads that never began are null as well; acquireInTurn
        // then gives up before loading them.
        if (read[i] == nullptr) {
            // Not read (or not readable): loaded now as any other member, which says why not.
            inTurn.push_back(later[i]);
            continue;
        }
        // Counted here, after the threads have ended. The count makes the image a loaded member
        // for release and for later loads, while the pending mark says that its texture is still
        // to come. The order of the list is the group's order.
        later[i]->acquireWithoutLoad();
        later[i]->setDecodePending(true);
        deferred_.push_back(Deferred{later[i], std::move(read[i])});
    }
    // The call stands left of the && so that these members are loaded even when something before
    // them failed.
    loaded = acquireInTurn(inTurn) && loaded;
    env().endResourceWork();
    return loaded;
}

void ResourceManager::startDeferredDecode() {
    // Does nothing when no image waits or when the threads already exist, so it may be called
    // early and again from finishDeferredDecode. From here until the threads are joined the list
    // must not change.
    if (deferred_.empty() || !decodeThreads_.empty()) {
        return;
    }
    const std::size_t count = std::min(kResourceThreads, deferred_.size());
    for (std::size_t t = 0; t < count; ++t) {
        decodeThreads_.emplace_back([this] {
            // Each image is claimed by one thread only, so none is decoded twice.
            for (std::size_t i = nextDeferred_++; i < deferred_.size(); i = nextDeferred_++) {
                // An index claimed just before a cancel stays undecoded, and its decoded flag
                // tells finishDeferredDecode so.
                if (cancelDeferred_) {
                    break;
                }
                deferred_[i].work->decode();
                deferred_[i].decoded = true;
            }
            // Also reached after a cancel; the waiting loop in finishDeferredDecode ends only when
            // every thread has counted itself here.
            ++decodeThreadsDone_;
        });
    }
}

bool ResourceManager::finishDeferredDecode() {
    if (deferred_.empty()) {
        return true;
    }
    env().beginResourceWork();
    // Starts the decode only if nobody did before; otherwise this call just waits for the threads
    // that are running.
    startDeferredDecode();
    // Meanwhile this thread lets the environment keep its window alive; a stop cancels what
    // no thread has begun.
    while (decodeThreadsDone_ < decodeThreads_.size()) {
        if (env().isStopping()) {
            cancelDeferred_ = true;
        }
        env().whileResourcesLoad();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool loaded = true;
    // All threads must have ended before the decoded flags and the decoded pictures are read
    // below.
    joinDecodeThreads();
    // The textures are made here, on the main thread, in the group's order.
    for (Deferred& item : deferred_) {
        item.image->setDecodePending(false);
        // One failure doesn't keep the other images from getting their textures, since finish is
        // called before the earlier result is looked at. An image left undecoded by a stop gets no
        // texture and makes the answer false, yet keeps its count.
        loaded = item.decoded && item.work->finish() && loaded;
    }
    // Frees the work objects and resets the counters, so that another deferring load can begin.
    clearDeferred();
    env().endResourceWork();
    return loaded;
}

void ResourceManager::dropDeferredDecode() {
    // Set before the join, so each thread ends after the picture it has in hand instead of working
    // through the list. No textures are made, and the counts stay for the caller to release.
    cancelDeferred_ = true;
    joinDecodeThreads();
    for (Deferred& item : deferred_) {
        item.image->setDecodePending(false);
    }
    clearDeferred();
}

void ResourceManager::joinDecodeThreads() {
    for (std::thread& thread : decodeThreads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void ResourceManager::clearDeferred() {
    // The threads must have been joined: they read this list, and destroying a std::thread that is
    // still joinable ends the program. The counters return to zero because the next batch claims
    // its images from index 0.
    deferred_.clear();
    decodeThreads_.clear();
    nextDeferred_ = 0;
    decodeThreadsDone_ = 0;
    cancelDeferred_ = false;
}

bool ResourceManager::acquireInTurn(const std::vector<Resource*>& resources) {
    bool loaded = true;
    for (Resource* resource : resources) {
        // A program that is stopping loads nothing more: the rest of the group stays unloaded.
        if (env().isStopping()) {
            return false;
        }
        // Acquires first and combines afterwards, so a member that fails doesn't stop those behind
        // it. Only a stop ends the loop early.
        loaded = resource->acquire() && loaded;
    }
    return loaded;
}

bool ResourceManager::doSideBySide(const std::vector<std::function<bool()>>& tasks,
                                   const std::function<void()>& meanwhile) {
    // Without tasks no thread is started, but the caller's own work must still be done; loadGroup
    // relies on it for its in-turn members.
    if (tasks.empty()) {
        meanwhile();
        return true;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
    std::atomic<bool> done{true};
    // Never more threads than tasks, so two tasks start at most two threads.
    const std::size_t count = std::min(kResourceThreads, tasks.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < count; ++t) {
        threads.emplace_back([&tasks, &next, &finished, &done] {
            // The atomic increment hands each index to one thread, in list order, so tasks placed
            // first begin first. A thread that finishes a short task goes straight on to the next
            // one.
            for (std::size_t i = next++; i < tasks.size(); i = next++) {
                if (env().isStopping()) {
                    done = false;
                    break;
                }
                // A failed task is noted and the rest still run; only a stop makes a thread leave
                // early.
                if (!tasks[i]()) {
                    done = false;
                }
            }
            // Counted after an early leave too, or the loop below would wait forever.
            ++finished;
        });
    }
    // Meanwhile this thread does its own work, then lets the environment keep its window alive.
    meanwhile();
    while (finished < count) {
        env().whileResourcesLoad();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The counter only says that the task loops are over. The threads refer to this function's
    // local variables, so they must be joined before those go out of scope.
    for (std::thread& thread : threads) {
        thread.join();
    }
    return done;
}

void ResourceManager::unloadResourceGroup(const std::string& groupId) {
    // An image released while its decode is pending could be unloaded with a thread still working
    // for it, so the decode is completed first.
    finishDeferredDecode();
    ResourceGroup* group = findGroup(groupId);
    if (group == nullptr) {
        return;
    }
    env().beginResourceWork();
    // Takes one count from each member, so each call should answer one load of the group. A member
    // that another loaded group also uses stays loaded on that group's count.
    for (const std::string* path = group->first(); path != nullptr; path = group->next()) {
        if (Resource* resource = findResource(*path)) {
            resource->release();
        }
    }
    env().endResourceWork();
}

void ResourceManager::reloadResources() {
    finishDeferredDecode();
    env().beginResourceWork();
    for (auto& [path, resource] : byPath_) {
        // Resource::reload skips whatever has no count, so only resources in use are loaded
        // afresh.
        resource->reload();
    }
    env().endResourceWork();
}

void ResourceManager::destroyResources(bool all) {
    env().beginResourceWork();
    // Goes to every resource, counted or not, and leaves the counts alone, so that initResources
    // can restore the resources afterwards without any group being loaded again.
    for (auto& [path, resource] : byPath_) {
        resource->unload(all);
    }
    env().endResourceWork();
}

void ResourceManager::initResources(bool all) {
    env().beginResourceWork();
    for (auto& [path, resource] : byPath_) {
        // The counterpart of destroyResources: it calls load directly, not acquire, because the
        // counts were never taken down. The results are not collected.
        resource->load(all);
    }
    env().endResourceWork();
}

Image* ResourceManager::getImage(const std::string& id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) {
        env().log("[WARNING: ResourceManager::getImage] image with id %s not found\n", id.c_str());
        return nullptr;
    }
    // Also null when the id names a sound or a font; the warning above covers only an id that is
    // not in the table.
    return dynamic_cast<Image*>(it->second);
}

bool ResourceManager::hasString(const std::string& id) {
    return strings_.count(id) != 0;
}

WideString ResourceManager::getString(const std::string& id) {
    // Looking up an unknown id adds an entry for it, so hasString answers true for that id from
    // then on. Ask hasString first to tell a missing text from an empty one.
    return strings_[id];
}

Sound* ResourceManager::getSound(const std::string& id) {
    auto it = byId_.find(id);
    // Null for an unknown id and for an id of another kind alike, without a message.
    return it == byId_.end() ? nullptr : dynamic_cast<Sound*>(it->second);
}

Font* ResourceManager::getFont(const std::string& id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) {
        // The unknown id is remembered with a null resource, so getImage finds it later and
        // answers null without its warning. A manifest entry of that id read afterwards replaces
        // the null.
        byId_[id] = nullptr;
        return nullptr;
    }
    return dynamic_cast<Font*>(it->second);
}

Resource* ResourceManager::findResource(const std::string& path) const {
    auto it = byPath_.find(path);
    // The path table keeps ownership; the pointer holds until the manager is destroyed.
    return it == byPath_.end() ? nullptr : it->second.get();
}

ResourceGroup* ResourceManager::findGroup(const std::string& groupId) const {
    auto it = groups_.find(groupId);
    return it == groups_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ResourceManager::getGroupIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, group] : groups_) {
        ids.push_back(id);
    }
    return ids;
}

Image* getImage(const std::string& id) {
    // Usable before a manager exists or after it is gone: the answer is then null, as for an
    // unknown id.
    ResourceManager* resources = env().getResourceManager();
    return resources == nullptr ? nullptr : resources->getImage(id);
}

} // namespace Tarn
