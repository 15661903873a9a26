#pragma once

#include <string>

namespace Tarn {

class ResourceLoader;

// A file the manifest declares (image, sound or font), counted by the groups that use it: it
// is loaded while its count is above zero.
//
// The flag of load and unload is true for ordinary loading and unloading by count, and false
// when the device drops and restores its resources around a reset; each kind decides what it
// does then.
class Resource {
public:
    Resource(ResourceLoader* loader, std::string path) : loader_(loader), path_(std::move(path)) {}
    // Frees the path only; it does not unload.
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Loads at the first acquire; the count grows also when that load fails. Answers the
    // load's result, or true when the resource was already counted.
    virtual bool acquire();
    // Counts the resource once more without loading it: the manager loads an image counted so
    // later, off the start's critical path (see ResourceManager::loadResourceGroupDeferring).
    void acquireWithoutLoad() { ++referenceCount_; }
    // Loads a counted resource afresh.
    virtual void reload();
    // The last release unloads; a release at count 0 does nothing.
    virtual void release();
    virtual bool load(bool all) = 0;
    virtual void unload(bool all) = 0;

    ResourceLoader* getLoader() const { return loader_; }
    // The file path without extension; also the resource's key in the manager.
    const std::string& getPath() const { return path_; }
    int getReferenceCount() const { return referenceCount_; }

private:
    ResourceLoader* loader_;
    std::string path_;
    int referenceCount_ = 0;
};

} // namespace Tarn
