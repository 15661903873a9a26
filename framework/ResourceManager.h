#pragma once

#include "framework/ResourceLoader.h"
#include "framework/WideString.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TiXmlElement;

namespace Tarn {

class Font;
class Image;
class Resource;
class ResourceGroup;
class ResourceLoader;
class Sound;

// The most a resource file read whole may hold (a manifest, a string table, a font description, a
// boundary, craft model or path file): a larger one is refused unread, like an unreadable one, so
// that a file replaced by mistake can neither exhaust the memory nor stall a frame. The largest
// of them holds some tens of kilobytes.
inline constexpr std::size_t kResourceFileLimit = 4 << 20;

// Owns every image, sound and font the manifests declare, and the groups that name them.
//
// A manifest ("res/resources.xml") holds "resources" groups of "image", "sound" and "font"
// entries, each with an id and a path without extension; "SetDefaults" entries give the id
// prefix and the folder of the entries after them. A resource exists once per full path
// (base folder, folder, path), however many entries, groups and manifests name it; a group
// load acquires each member once and an unload releases it, so a resource shared by groups
// stays loaded while any of them is. Ids and paths are UTF-8 and compared exactly.
//
// The manager also holds the string tables: "properties/text.xml", then
// "properties/profanity.xml", then "properties/text.<language>.xml", later texts replacing
// earlier ones of the same id.
//
// The initial load (the first manifest, its group "common" and any group the game's load asks
// for) runs on the loader thread; everything else runs on the main thread. The manager takes no
// lock: the main thread looks no resource up while the loader thread works, the threads of a
// group load each load resources of their own (what they share, the loader and the storage,
// locks for itself), and the threads of a deferred decode touch only their own DeferredImage
// objects (the images themselves are reached by the thread that finishes the decode, after it
// has joined them).
class ResourceManager {
public:
    // The threads that decode a group's images.
    static constexpr std::size_t kResourceThreads = 4;

    // The string tables are read here, with the cipher key when there is one.
    ResourceManager(ResourceLoader* loader, const char* cipherKey, const std::string& language,
                    const std::string& fallbackLanguage);
    // Unloads every group, releases every resource to a count of 0, deletes everything.
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Reads a manifest and creates its resources, loading nothing. True when read now or
    // before; false, changing nothing, when it can't be read. With a key the manifest path
    // followed by ".bin" is read and deciphered.
    virtual bool parseResourceFile(const std::string& manifestPath, const std::string& baseFolder,
                                   const char* cipherKey);
    // Acquires every member; true when every acquire did, false for a missing group. The
    // images and fonts not loaded yet are loaded side by side on kResourceThreads threads of
    // their own while this one lets the environment keep its window alive (an image decoded off
    // the main thread gets its texture when the environment's resource work ends on the main
    // thread, or before load complete); then the other members in list order. Images the start
    // left for later are decoded first (finishDeferredDecode). Once the environment is
    // stopping the members not yet acquired are left alone (false), so a stop never waits for
    // the rest of a group.
    virtual bool loadResourceGroup(const std::string& groupId);
    // As loadResourceGroup, for the start: the group's members marked when="start" (what the
    // first screens draw) load as there, and its other images are read (their files, once) and
    // counted, their sizes known, but decoded later: in the background from
    // startDeferredDecode, at the latest in finishDeferredDecode. Until then such an image is
    // decode-pending and has no texture. For the loader thread of the initial load, which keeps
    // no window alive: its sounds load on it while the images and fonts decode.
    virtual bool loadResourceGroupDeferring(const std::string& groupId);
    // Starts decoding the deferred images on up to kResourceThreads threads of their own;
    // nothing when there are none or their decode has started.
    void startDeferredDecode();
    // Waits for every deferred image's decode (starting it when it has not started), keeping
    // the window alive meanwhile, and makes their textures on this thread; true when every one
    // was made. The members here that load, unload or reload groups and resources on the main
    // thread call it first, and the game calls it before a world that may draw any image is
    // entered. A device reset (destroyResources, initResources) does not wait: it makes every
    // image's texture itself, and a decode that finishes later leaves such a texture alone.
    bool finishDeferredDecode();

    // Releases every member in list order; nothing for a missing group.
    virtual void unloadResourceGroup(const std::string& groupId);
    // Loads every counted resource afresh.
    virtual void reloadResources();
    // unload(all) / load(all) of every resource whatever its count: with false, around a
    // device reset, every image and font gives up its texture and makes it again, and sounds
    // are left alone.
    virtual void destroyResources(bool all);
    virtual void initResources(bool all);
    // Null, with a warning in the log, for an id nothing bears.
    virtual Image* getImage(const std::string& id);
    virtual bool hasString(const std::string& id);
    // A missing id answers an empty text and is entered with it.
    virtual WideString getString(const std::string& id);
    // Null, silently, for a missing id.
    virtual Sound* getSound(const std::string& id);
    // Null for a missing id, which is then entered with no resource: later getImage and
    // getSound of that id answer null without a warning.
    virtual Font* getFont(const std::string& id);

    // The resource of a full path, or null.
    Resource* findResource(const std::string& path) const;
    // The group of an id, or null.
    ResourceGroup* findGroup(const std::string& groupId) const;
    // Every group id, in ascending order.
    std::vector<std::string> getGroupIds() const;

private:
    // An image read and counted, its decode to come.
    struct Deferred {
        Image* image = nullptr;
        std::unique_ptr<DeferredImage> work;
        bool decoded = false; // written by the thread that decodes it, read after the join
    };

    bool loadGroup(const std::string& groupId, bool deferring);
    // Joins the decode threads not joined yet.
    void joinDecodeThreads();
    // Stops the deferred decode, its images left without textures (at the end).
    void dropDeferredDecode();
    void clearDeferred();
    // Runs the tasks on up to kResourceThreads threads, each task once, while this thread runs
    // meanwhile and then keeps the window alive; false when one task answered false, or the
    // environment stopped the work (the tasks not begun then are left undone).
    static bool doSideBySide(const std::vector<std::function<bool()>>& tasks,
                             const std::function<void()>& meanwhile);
    // Acquires the resources one after the other; false when one acquire did not, or the
    // environment is stopping (the rest left alone).
    static bool acquireInTurn(const std::vector<Resource*>& resources);
    void readGroup(const TiXmlElement& group, const std::string& baseFolder,
                   const std::string& manifestPath);
    void readEntry(const TiXmlElement& entry, ResourceGroup& group, const std::string& groupId,
                   const std::string& baseFolder, const std::string& pathPrefix,
                   const std::string& idPrefix);
    // The value of the entry's language attribute, else the fallback's, else "path".
    const char* entryPath(const TiXmlElement& entry) const;
    void readStringTable(const std::string& path, const char* cipherKey);

    ResourceLoader* loader_;
    std::vector<std::string> parsedManifests_;
    std::map<std::string, std::unique_ptr<ResourceGroup>> groups_;
    std::map<std::string, std::unique_ptr<Resource>> byPath_;
    std::map<std::string, Resource*> byId_;
    std::map<std::string, WideString> strings_;
    std::string language_;
    std::string fallbackLanguage_;
    std::vector<Deferred> deferred_;
    std::vector<std::thread> decodeThreads_;
    std::atomic<std::size_t> nextDeferred_{0};
    std::atomic<std::size_t> decodeThreadsDone_{0};
    std::atomic<bool> cancelDeferred_{false};
};

// The image of that id from the environment's resource manager; null without one.
Image* getImage(const std::string& id);

} // namespace Tarn
