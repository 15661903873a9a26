#pragma once

// The OpenGL calls the drawing device makes (platform/GlVideoDevice.cpp and platform/GlCheck.cpp
// call these and no other) and its swap of a frame (SDL_GL_SwapBuffers), as a test sees them.
// The display tests' program defines each of those functions itself (GlCalls.cpp, compiled into
// the program, not a library): the device's calls reach these definitions, which pass each call
// on to the system's library unchanged and, while a GlCallRecord lives, note its name. Every
// other test draws as it would without them.
#include <string>
#include <vector>

namespace zeltest {

// Notes the calls made from its making to its end, on any thread. One record at a time.
class GlCallRecord {
public:
    GlCallRecord();
    ~GlCallRecord();
    GlCallRecord(const GlCallRecord&) = delete;
    GlCallRecord& operator=(const GlCallRecord&) = delete;

    // The names of the calls so far, in order.
    std::vector<std::string> calls() const;
};

} // namespace zeltest
