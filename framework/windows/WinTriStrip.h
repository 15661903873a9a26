#pragma once

#include "framework/TriStrip.h"
#include "platform/Video.h"

#include <vector>

namespace Tarn {

// A tri strip in the device's vertex format, every field zero at creation. Plain memory:
// strips can be made before the window exists; only drawing them needs the device.
class WinTriStrip : public TriStrip {
public:
    // A negative count makes an empty strip.
    explicit WinTriStrip(int vertexCount);

    void setColor(std::uint32_t argb) override;
    // An index outside 0..count - 1 prints a message and changes nothing.
    void setPosition(int i, float x, float y, float z) override;
    void setTexCoords(int i, float u, float v) override;
    void setVertexColor(int i, std::uint32_t argb) override;

    int getVertexCount() const { return static_cast<int>(vertices_.size()); }
    const platform::Vertex* getVertices() const { return vertices_.data(); }
    // Vertex i; the index must lie in 0..count - 1.
    const platform::Vertex& getVertex(int i) const {
        return vertices_[static_cast<std::size_t>(i)];
    }

private:
    bool inRange(const char* method, int i) const;

    std::vector<platform::Vertex> vertices_;
};

} // namespace Tarn
