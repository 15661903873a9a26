// One frame's work of the busiest craft scene, so that later worlds can be held to their frame
// budget: the 16-mass chain (the largest craft the worlds fly) with a picture on every mass and
// rod, one step at the game's 200 steps a second and the craft's drawing through a device that
// records what it is asked to draw and draws nothing.

#include "ChainBench.h"
#include "framework/Graphics.h"
#include "framework/Image.h"
#include "scenes/CraftScenes.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <iostream>

namespace {

// An image of 64 x 64 pixels that is never loaded: drawing only passes it on.
class BenchImage : public Tarn::Image {
public:
    BenchImage() : Tarn::Image(nullptr, "bench") {}
    bool load(bool) override { return true; }
    void unload(bool) override {}
    int getWidth() const override { return 64; }
    int getHeight() const override { return 64; }
};

// Counts the drawing calls of a frame and keeps the state a caller sets and reads back.
class RecordingDevice : public Tarn::Graphics {
public:
    void drawImagePart(Tarn::Image*, int, int, int, int) override { ++images; }
    void drawImage(Tarn::Image*) override { ++images; }
    void drawLine(int, int, int, int) override { ++shapes; }
    void fillRect(int, int, int, int) override { ++shapes; }
    void fillQuad(const float*) override { ++shapes; }
    void drawTriStrip(Tarn::TriStrip*, double) override { ++shapes; }
    void drawLineStrip(Tarn::TriStrip*, int) override { ++shapes; }
    void drawLineList(Tarn::TriStrip*, int) override { ++shapes; }
    void scale(float, float) override { ++transforms; }
    void rotateDeg(float) override { ++transforms; }
    void rotateRad(float) override { ++transforms; }
    void translate(float, float) override { ++transforms; }
    void preScale(float, float) override { ++transforms; }
    void preRotateDeg(float) override { ++transforms; }
    void preRotateRad(float) override { ++transforms; }
    void preTranslate(float, float) override { ++transforms; }
    void pushTransform() override { ++depth; }
    void popTransform() override { --depth; }
    int getTransformDepth() override { return depth; }
    void setColor(std::uint32_t argb) override { colour = argb; }
    void setAlpha(float) override {}
    void setColorizationEnabled(bool) override {}
    void setZEnabled(bool on) override { zOn = on; }
    bool isZEnabled() override { return zOn; }
    void setZWriteEnabled(bool on) override { zWrite = on; }
    bool isZWriteEnabled() override { return zWrite; }
    void setZFunction(int) override {}
    void setZ(float value) override { z = value; }
    float getZ() override { return z; }
    void setClearZ(float) override {}
    void setClearColor(std::uint32_t) override {}
    void setAlphaTestEnabled(bool on) override { alphaTest = on; }
    bool isAlphaTestEnabled() override { return alphaTest; }
    void setAlphaRef(int) override {}
    void setAlphaFunction(int) override {}
    void setBlendMode(int) override {}
    void setClipRect(int, int, int, int) override {}
    int getWidth() override { return 1600; }
    int getHeight() override { return 1200; }

    long images = 0;
    long shapes = 0;
    long transforms = 0;
    int depth = 1;
    std::uint32_t colour = 0xFFFFFFFF;
    float z = 0.0f;
    bool zOn = true;
    bool zWrite = true;
    bool alphaTest = false;
};

void CraftFrame(benchmark::State& state) {
    const int n = 16;
    scenes::World world;
    world.view.setScreenResolution(1600, 1200);
    world.view.setDomain(100, 75);
    auto craft = world.craft(chainbench::gravity);
    BenchImage image;
    {
        std::streambuf* saved = std::cout.rdbuf(nullptr);
        scenes::chain(*craft, n, chainbench::link, chainbench::release);
        for (int i = 0; i < n; ++i) {
            craft->masses[static_cast<std::size_t>(i)].setImage(0, &image, 64, 0.2);
        }
        for (int c = 0; c + 1 < n; ++c) {
            craft->constraints[static_cast<std::size_t>(c)].setImage(&image, 64, 8);
        }
        std::cout.rdbuf(saved);
    }
    RecordingDevice device;
    double time = 0.0;
    for (auto _ : state) {
        time += chainbench::step;
        benchmark::DoNotOptimize(craft->step(chainbench::step, time));
        craft->draw(device);
    }
    // Every mass and rod drew its picture in every frame.
    if (device.images < static_cast<long>(state.iterations()) * (2 * n - 1)) {
        state.SkipWithError("the craft drew less than its masses and rods");
    }
    state.counters["pictures"] =
        benchmark::Counter(static_cast<double>(device.images), benchmark::Counter::kAvgIterations);
}
BENCHMARK(CraftFrame)->Unit(benchmark::kMicrosecond);

} // namespace
