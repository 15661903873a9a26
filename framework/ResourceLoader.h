#pragma once

#include <memory>
#include <string>

namespace Tarn {

class Image;
class Sound;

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
