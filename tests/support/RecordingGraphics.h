#pragma once

#include "framework/Graphics.h"
#include "platform/Video.h"

#include <cstdint>
#include <vector>

namespace zeltest {

// A graphics context that draws nothing and records what it is asked to draw: strips with the
// vertices they draw (strips made by the environment), filled rectangles with their colour, and
// images with the scale, turn and position that the transform stack gives them. Transforms are
// taken as the image drawing code builds them (push, scale, turn, move, draw, pop).
class RecordingGraphics : public Tarn::Graphics {
public:
    enum class Kind { Image, LineStrip, LineList, TriStrip, FillRect, Line, Quad };

    struct Call {
        Kind kind = Kind::Image;
        // Strips: the strip, the count asked for (or the fraction) and the vertices drawn.
        Tarn::TriStrip* strip = nullptr;
        int count = 0;
        double fraction = 0.0;
        std::vector<platform::Vertex> vertices;
        // Images: the image, the scales, the turn in radians and the pixel position.
        Tarn::Image* image = nullptr;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float angle = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        // Rectangles and lines: x, y, width, height (or the two ends).
        int rect[4] = {0, 0, 0, 0};
        // The colour and depth in force.
        std::uint32_t colour = 0;
        float z = 0.0f;
    };

    // Only the calls of one kind, in order.
    std::vector<Call> of(Kind kind) const;

    void drawImagePart(Tarn::Image* image, int srcX, int srcY, int srcW, int srcH) override;
    void drawImage(Tarn::Image* image) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void fillRect(int x, int y, int width, int height) override;
    void fillQuad(const float corners[8]) override;
    void drawTriStrip(Tarn::TriStrip* strip, double fraction) override;
    void drawLineStrip(Tarn::TriStrip* strip, int n) override;
    void drawLineList(Tarn::TriStrip* strip, int n) override;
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
    int getTransformDepth() override { return static_cast<int>(stack_.size()); }
    void setColor(std::uint32_t argb) override { colour = argb; }
    void setAlpha(float a) override;
    void setColorizationEnabled(bool) override {}
    void setZEnabled(bool) override {}
    bool isZEnabled() override { return true; }
    void setZWriteEnabled(bool) override {}
    bool isZWriteEnabled() override { return true; }
    void setZFunction(int) override {}
    void setZ(float value) override { z = value; }
    float getZ() override { return z; }
    void setClearZ(float) override {}
    void setClearColor(std::uint32_t) override {}
    void setAlphaTestEnabled(bool) override {}
    bool isAlphaTestEnabled() override { return false; }
    void setAlphaRef(int) override {}
    void setAlphaFunction(int) override {}
    void setBlendMode(int) override {}
    void setClipRect(int, int, int, int) override {}
    int getWidth() override { return width; }
    int getHeight() override { return height; }

    std::vector<Call> calls;
    std::uint32_t colour = 0xFFFFFFFF;
    float z = 0.0f;
    int width = 968;
    int height = 726;

private:
    // What the pushed transform has been given since its push.
    struct Transform {
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float angle = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
    };
    Call strip(Kind kind, Tarn::TriStrip* strip, int n);
    Transform& top();

    // One identity transform to start with.
    std::vector<Transform> stack_ = std::vector<Transform>(1);
};

} // namespace zeltest
