/*
 * Keeps a strip's vertices in plain memory and edits them in place; the setters that take an index
 * ask inRange first, so a bad index costs a line on stdout and no write.
 */
#include "framework/windows/WinTriStrip.h"

#include <cstdio>

namespace Tarn {

WinTriStrip::WinTriStrip(int vertexCount) {
    if (vertexCount < 0) {
        std::printf("WinTriStrip::WinTriStrip: invalid vertex count (%i). Setting to zero.\n",
                    vertexCount);
        std::fflush(stdout);
        // Must precede the cast below: -1 as a size_t would be the largest value, and resize would
        // throw.
        vertexCount = 0;
    }
    vertices_.resize(static_cast<std::size_t>(vertexCount));
}

bool WinTriStrip::inRange(const char* method, int i) const {
    // With 4 vertices, 3 passes while 4 and -1 fail. Callers cast to size_t only after this test,
    // so a negative index never wraps.
    if (i >= 0 && i < getVertexCount()) {
        return true;
    }
    std::printf("WinTriStrip::%s: index (%i) out of range.\n", method, i);
    std::fflush(stdout);
    return false;
}

void WinTriStrip::setColor(std::uint32_t argb) {
    for (platform::Vertex& vertex : vertices_) {
        vertex.colour = argb;
    }
}

void WinTriStrip::setPosition(int i, float x, float y, float z) {
    if (inRange("setPosition", i)) {
        platform::Vertex& vertex = vertices_[static_cast<std::size_t>(i)];
        vertex.x = x;
        vertex.y = y;
        vertex.z = z;
    }
}

void WinTriStrip::setTexCoords(int i, float u, float v) {
    if (inRange("setTexCoords", i)) {
        platform::Vertex& vertex = vertices_[static_cast<std::size_t>(i)];
        vertex.u = u;
        vertex.v = v;
    }
}

void WinTriStrip::setVertexColor(int i, std::uint32_t argb) {
    if (inRange("setVertexColor", i)) {
        vertices_[static_cast<std::size_t>(i)].colour = argb;
    }
}

} // namespace Tarn
