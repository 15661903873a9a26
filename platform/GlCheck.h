#pragma once

// Every OpenGL call goes through ZEL_GL_CHECK. In debug builds each call is followed by a
// check of the GL error flag; an error is reported with the failing expression, the file and
// the line to the GL error handler (tests install one that fails the running test). Release
// builds make the plain call.

namespace platform {

using GlErrorHandler = void (*)(const char* message);

// Installs the handler for failed GL calls; nullptr brings back the default, which writes
// the message to standard error.
void setGlErrorHandler(GlErrorHandler handler);

// Reports every pending GL error of the expression just run; none once the display connection
// is lost, when every call fails.
void checkGlErrors(const char* expression, const char* file, int line);

// Clears pending GL errors without reporting them, before a call whose failure is expected
// and handled by the caller.
void discardGlErrors();

} // namespace platform

#ifndef NDEBUG
#define ZEL_GL_CHECK(expression)                                                                   \
    do {                                                                                           \
        expression;                                                                                \
        ::platform::checkGlErrors(#expression, __FILE__, __LINE__);                                \
    } while (false)
#else
#define ZEL_GL_CHECK(expression)                                                                   \
    do {                                                                                           \
        expression;                                                                                \
    } while (false)
#endif
