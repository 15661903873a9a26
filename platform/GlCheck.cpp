#include "platform/GlCheck.h"

#include "platform/DisplayConnection.h"

#include <GL/gl.h>
#include <atomic>
#include <cstdio>

namespace platform {

namespace {

void writeToStderr(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
}

std::atomic<GlErrorHandler> handler{&writeToStderr};

const char* errorName(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "unknown GL error";
    }
}

} // namespace

void setGlErrorHandler(GlErrorHandler newHandler) {
    handler.store(newHandler != nullptr ? newHandler : &writeToStderr);
}

void checkGlErrors(const char* expression, const char* file, int line) {
    // Once the X display is gone no OpenGL call is made, glGetError's neither; the call that met
    // the loss may have failed (Mesa says GL_OUT_OF_MEMORY for a drawable it can no longer
    // reach), and the game says the loss once and ends the run.
    if (displayConnectionLost()) {
        return;
    }
    // A context keeps several error flags; glGetError answers and clears one at a time. The
    // bound stops a broken context that never clears its flags from looping here.
    for (int i = 0; i < 16; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            return;
        }
        char message[512];
        std::snprintf(message, sizeof message, "OpenGL error %s (0x%04x) at %s:%d: %s",
                      errorName(error), error, file, line, expression);
        handler.load()(message);
    }
}

void discardGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace platform
