/*
 * Loads one picture through a loader made for it alone, and ties the life of both to the pointer
 * handed out.
 */
#include "support/LooseImage.h"

#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinResourceLoader.h"

namespace zeltest {

std::shared_ptr<Tarn::Image> looseImage(const std::string& path) {
    struct Loaded {
        Tarn::WinResourceLoader loader{"en", "", Tarn::winEnv().d3d()};
        std::unique_ptr<Tarn::Image> image;
        ~Loaded() {
            if (image != nullptr && image->getReferenceCount() > 0) {
                image->release();
            }
        }
    };
    auto loaded = std::make_shared<Loaded>();
    loaded->image = loaded->loader.createImage(path);
    if (!loaded->image->acquire()) {
        return nullptr;
    }
    // Points at the image but shares ownership of Loaded: the last copy to go releases the image,
    // then destroys it before its loader.
    return std::shared_ptr<Tarn::Image>(loaded, loaded->image.get());
}

} // namespace zeltest
