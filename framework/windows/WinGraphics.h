#pragma once

#include "framework/Graphics.h"
#include "platform/Video.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Tarn {

class WinD3DInterface;
class WinTexture;
class WinTriStrip;

// The graphics context over the device layer. Images go through the top of the transform
// stack, which is handed to the device as its world matrix only when the device doesn't hold
// it already, so a run of images under one transform costs one upload. Shapes are drawn with
// the identity as world matrix.
class WinGraphics : public Graphics {
public:
    // The device is not owned and must outlive every draw.
    explicit WinGraphics(WinD3DInterface* device);

    void drawImagePart(Image* image, int srcX, int srcY, int srcW, int srcH) override;
    void drawImage(Image* image) override;

    void drawLine(int x1, int y1, int x2, int y2) override;
    void fillRect(int x, int y, int width, int height) override;
    void fillQuad(const float corners[8]) override;
    void drawTriStrip(TriStrip* strip, double fraction) override;
    void drawLineStrip(TriStrip* strip, int n) override;
    void drawLineList(TriStrip* strip, int n) override;

    void scale(float sx, float sy) override;
    void rotateDeg(float degrees) override;
    void rotateRad(float radians) override;
    void translate(float x, float y) override;
    void preScale(float sx, float sy) override;
    void preRotateDeg(float degrees) override;
    void preRotateRad(float radians) override;
    void preTranslate(float x, float y) override;
    void pushTransform() override;
    void popTransform() override;
    int getTransformDepth() override;

    void setColor(std::uint32_t argb) override;
    void setAlpha(float a) override;
    void setColorizationEnabled(bool enabled) override;

    void setZEnabled(bool enabled) override;
    bool isZEnabled() override;
    void setZWriteEnabled(bool enabled) override;
    bool isZWriteEnabled() override;
    void setZFunction(int function) override;
    void setZ(float z) override;
    float getZ() override;
    void setClearZ(float z) override;
    void setClearColor(std::uint32_t argb) override;

    void setAlphaTestEnabled(bool enabled) override;
    bool isAlphaTestEnabled() override;
    void setAlphaRef(int reference) override;
    void setAlphaFunction(int function) override;
    void setBlendMode(int mode) override;
    void setClipRect(int x, int y, int width, int height) override;

    int getWidth() override;
    int getHeight() override;

    // The current colour and the top of the transform stack.
    std::uint32_t getColor() const { return colour_; }
    const platform::Matrix& top() const { return stack_.back(); }

private:
    // The textured quad of an image: the source rectangle of the texture's image, centred on
    // the transformed origin at the current z. A missing or stale texture logs the warning
    // with the path and draws nothing.
    void drawTexture(const WinTexture* texture, const std::string& path, int srcX, int srcY,
                     int srcW, int srcH);
    // Replaces the top matrix by the product; the device's copy is out of date.
    void setTop(const platform::Matrix& matrix);
    // Hands the top matrix to the device unless it holds it already.
    void uploadWorld();
    // Shapes are given in screen pixels: the device draws them under the identity, and the
    // next image uploads the top matrix again.
    void beginShape();
    // The strip as this device's kind, or none with a message.
    const WinTriStrip* winStrip(TriStrip* strip, const char* method) const;

    WinD3DInterface* device_;
    std::uint32_t colour_ = 0xFFFFFFFF;
    bool colourisation_ = false;
    float z_ = 0.0f;
    std::vector<platform::Matrix> stack_;
    // The device holds the top matrix while this is set and the device's count of world
    // matrix changes is still the one seen at the upload.
    bool worldCurrent_ = false;
    std::uint64_t uploadedAt_ = 0;
    // The images drawn before their decode (see Image::isDecodePending) without a texture, each
    // named once in the log: a picture drawn before anything waited for it.
    std::set<std::string> namedBeforeDecode_;
};

} // namespace Tarn
