/*
 * Puts a gate in front of the image loads of the real resource loader. The factory set by
 * UseHeldLoads makes a GatedLoader, which waits in pass before an image load off the main thread
 * and wraps each deferred image in a GatedDecode that waits before decoding and reports to decoded
 * afterwards. One mutex and one condition variable serve both the held flag and the decode count.
 */
#include "support/HeldLoads.h"

#include "framework/ResourceGroup.h"
#include "framework/windows/WinEnvironment.h"
#include "framework/windows/WinImage.h"
#include "framework/windows/WinResourceLoader.h"

#include <set>
#include <string>
#include <utility>

namespace zeltest {

namespace {

// A deferred image whose decode passes the gate first.
class GatedDecode : public Tarn::DeferredImage {
public:
    GatedDecode(std::unique_ptr<Tarn::DeferredImage> inner, UseHeldLoads& gate)
        : inner_(std::move(inner)), gate_(gate) {}
    void decode() override {
        gate_.pass();
        inner_->decode();
        gate_.decoded();
    }
    bool finish() override { return inner_->finish(); }

private:
    std::unique_ptr<Tarn::DeferredImage> inner_;
    UseHeldLoads& gate_;
};

class GatedLoader : public Tarn::WinResourceLoader {
public:
    GatedLoader(const std::string& language, const std::string& fallback,
                Tarn::WinD3DInterface* device, UseHeldLoads& gate)
        : WinResourceLoader(language, fallback, device), gate_(gate) {}

    bool loadImage(Tarn::Image* image) override {
        // The main thread is the test's too (its frames): it is never held.
        if (!Tarn::winEnv().isMainThread()) {
            gate_.pass();
        }
        return WinResourceLoader::loadImage(image);
    }
    std::unique_ptr<Tarn::DeferredImage> deferImage(Tarn::Image* image) override {
        // Deferring is not held back, on whatever thread it happens; only the later decode waits.
        // A null result goes through unwrapped, so the caller still sees that nothing was
        // deferred.
        std::unique_ptr<Tarn::DeferredImage> read = WinResourceLoader::deferImage(image);
        if (read == nullptr) {
            return nullptr;
        }
        return std::make_unique<GatedDecode>(std::move(read), gate_);
    }

private:
    UseHeldLoads& gate_;
};

} // namespace

// The factory and the loaders it makes refer to this object, so it must outlive those loaders: the
// destructor only unsets the factory.
UseHeldLoads::UseHeldLoads() {
    Tarn::setResourceLoaderFactory(
        [this](const std::string& language, const std::string& fallback,
               Tarn::WinD3DInterface* device) -> std::unique_ptr<Tarn::WinResourceLoader> {
            return std::make_unique<GatedLoader>(language, fallback, device, *this);
        });
}

UseHeldLoads::~UseHeldLoads() {
    Tarn::setResourceLoaderFactory(nullptr);
}

void UseHeldLoads::hold(bool held) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
    }
    // Wakes every waiter, because threads in pass and in waitForDecodes share the condition
    // variable and a single wake-up could reach one whose condition is still false.
    changed_.notify_all();
}

void UseHeldLoads::pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !held_; });
}

void UseHeldLoads::waitForDecodes(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count runs from the gate's creation and is never reset: after three decodes, waiting for
    // 2 returns at once, and waiting for one more means asking for 4.
    changed_.wait(lock, [this, count] { return decodes_ >= count; });
}

void UseHeldLoads::decoded() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++decodes_;
    }
    changed_.notify_all();
}

std::size_t pendingImages(Tarn::ResourceManager& resources) {
    // A set of paths, so that an image listed in two groups counts once.
    std::set<std::string> pending;
    for (const std::string& id : resources.getGroupIds()) {
        for (const std::string& path : resources.findGroup(id)->paths()) {
            auto* image = dynamic_cast<Tarn::WinImage*>(resources.findResource(path));
            // The cast gives null for resources that are not images, which are passed over.
            if (image != nullptr && image->isDecodePending()) {
                pending.insert(path);
            }
        }
    }
    return pending.size();
}

} // namespace zeltest
