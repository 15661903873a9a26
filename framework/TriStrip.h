#pragma once

#include <cstdint>

namespace Tarn {

// A caller-owned array of coloured vertices, made by Environment::createTriStrip with a
// vertex count that never changes. Positions are screen pixels and depth; the graphics
// context draws the strip as triangles, a line strip or a line list.
class TriStrip {
public:
    virtual ~TriStrip() = default;

    // Every vertex's colour (32-bit ARGB).
    virtual void setColor(std::uint32_t argb) = 0;
    virtual void setPosition(int i, float x, float y, float z) = 0;
    // Stored only: strips are drawn untextured.
    virtual void setTexCoords(int i, float u, float v) = 0;
    virtual void setVertexColor(int i, std::uint32_t argb) = 0;
};

} // namespace Tarn
