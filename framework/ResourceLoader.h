#pragma once

#include <memory>
#include <string>

namespace Tarn {

class Image;
class Sound;

// An image whose file was read where its group loaded and whose decode comes later: decode runs
// once on any thread and touches only this object; finish then gives the image its texture.
class DeferredImage {
public:
    virtual ~DeferredImage() = default;
    // Decodes the file read before; any thread, once.
    virtual void decode() = 0;
    // Gives the image the texture of what decode made, after decode: at once on the main thread,
    // from the main thread's queue when called on another. False (said in the log) when the file
    // could not be decoded or the texture not made.
    virtual bool finish() = 0;
};

// Creates resource objects and finds the language variant of their files: for a resource
// path P, first P.<language>.<ext>, then P.<fallback>.<ext> when there is a fallback, last
// P.<ext>.
class ResourceLoader {
public:
    // The first and second configured languages; the fallback is empty when only one is.
    ResourceLoader(std::string language, std::string fallbackLanguage)
        : language_(std::move(language)), fallbackLanguage_(std::move(fallbackLanguage)) {}
    virtual ~ResourceLoader() = default;
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // Finds the sound's file (language variants first) and gives the sound its source.
    virtual bool loadSound(Sound* sound) = 0;
    // Finds the image's file (language variants first) and gives the image its texture.
    virtual bool loadImage(Image* image) = 0;
    // Reads the image's file for a decode later and gives the image its size now; null when this
    // loader decodes nothing later or the file can't be read (the caller then loads the image
    // at once, as acquire would).
    virtual std::unique_ptr<DeferredImage> deferImage(Image* image) {
        (void)image;
        return nullptr;
    }
    // A new, unloaded image of that path made by this loader: no texture, size -1 x -1.
    virtual std::unique_ptr<Image> createImage(const std::string& path) = 0;
    // A new, unloaded sound of that path made by this loader.
    virtual std::unique_ptr<Sound> createSound(const std::string& path) = 0;

    const std::string& getLanguage() const { return language_; }
    const std::string& getFallbackLanguage() const { return fallbackLanguage_; }

private:
    std::string language_;
    std::string fallbackLanguage_;
};

} // namespace Tarn
