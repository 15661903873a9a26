#include "display/GlCalls.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace {

std::mutex noted;
std::vector<std::string>* record = nullptr; // under noted

void note(const char* name) {
    const std::lock_guard<std::mutex> lock(noted);
    // Null means no record is alive: the call still goes through, but leaves no trace.
    if (record != nullptr) {
        record->emplace_back(name);
    }
}

// The definition this program's own hides: the next one in the loader's search order, the
// system library's.
template <typename Function> Function passedOnTo(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "GlCalls: no library defines %s\n", name);
        std::abort();
    }
    Function function = nullptr;
    static_assert(sizeof function == sizeof symbol);
    // dlsym returns an object pointer, and C++ doesn't guarantee a cast from that to a function
    // pointer. The bytes are copied instead, which needs both to have the same size.
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

} // namespace

// Defines the function with the parameters and result it is declared with, noting the call and
// passing it on.
#define ZEL_PASS_ON(result, name, parameters, arguments)                                           \
    extern "C" result name parameters {                                                            \
        static const auto passOn = passedOnTo<result(*) parameters>(#name);                        \
        note(#name);                                                                               \
        return passOn arguments;                                                                   \
    }

// For example, this line defines glAlphaFunc(func, ref): its first call looks up "glAlphaFunc" and
// keeps the pointer in a function-local static, and every call notes "glAlphaFunc" and ends in
// passOn(func, ref). The parameter types must agree with the GL header's declaration.
ZEL_PASS_ON(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))
ZEL_PASS_ON(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
ZEL_PASS_ON(void, glBlendEquation, (GLenum mode), (mode))
ZEL_PASS_ON(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
ZEL_PASS_ON(void, glClear, (GLbitfield mask), (mask))
ZEL_PASS_ON(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a), (r, g, b, a))
ZEL_PASS_ON(void, glClearDepth, (GLclampd depth), (depth))
ZEL_PASS_ON(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr),
            (size, type, stride, ptr))
ZEL_PASS_ON(void, glCullFace, (GLenum mode), (mode))
ZEL_PASS_ON(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
ZEL_PASS_ON(void, glDepthFunc, (GLenum func), (func))
ZEL_PASS_ON(void, glDepthMask, (GLboolean flag), (flag))
ZEL_PASS_ON(void, glDisable, (GLenum cap), (cap))
ZEL_PASS_ON(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
ZEL_PASS_ON(void, glEnable, (GLenum cap), (cap))
ZEL_PASS_ON(void, glEnableClientState, (GLenum cap), (cap))
ZEL_PASS_ON(void, glFrontFace, (GLenum mode), (mode))
ZEL_PASS_ON(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures))
ZEL_PASS_ON(GLenum, glGetError, (void), ())
ZEL_PASS_ON(void, glGetIntegerv, (GLenum pname, GLint* params), (pname, params))
ZEL_PASS_ON(const GLubyte*, glGetString, (GLenum name), (name))
ZEL_PASS_ON(void, glLoadMatrixf, (const GLfloat* m), (m))
ZEL_PASS_ON(void, glMatrixMode, (GLenum mode), (mode))
ZEL_PASS_ON(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
ZEL_PASS_ON(void, glReadBuffer, (GLenum mode), (mode))
ZEL_PASS_ON(void, glReadPixels,
            (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
             GLvoid* pixels),
            (x, y, width, height, format, type, pixels))
ZEL_PASS_ON(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height),
            (x, y, width, height))
ZEL_PASS_ON(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr),
            (size, type, stride, ptr))
ZEL_PASS_ON(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
ZEL_PASS_ON(void, glTexImage2D,
            (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
             GLint border, GLenum format, GLenum type, const GLvoid* pixels),
            (target, level, internalFormat, width, height, border, format, type, pixels))
ZEL_PASS_ON(void, glTexParameteri, (GLenum target, GLenum pname, GLint param),
            (target, pname, param))
ZEL_PASS_ON(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr),
            (size, type, stride, ptr))
ZEL_PASS_ON(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height),
            (x, y, width, height))
ZEL_PASS_ON(void, SDL_GL_SwapBuffers, (void), ())

namespace zeltest {

GlCallRecord::GlCallRecord() {
    const std::lock_guard<std::mutex> lock(noted);
    // The pointer is replaced without a look at its old value, so the previous record must have
    // ended first.
    record = new std::vector<std::string>();
}

GlCallRecord::~GlCallRecord() {
    const std::lock_guard<std::mutex> lock(noted);
    delete record;
    // Cleared under the same lock as the delete, so a later call finds null and not a freed list.
    record = nullptr;
}

std::vector<std::string> GlCallRecord::calls() const {
    const std::lock_guard<std::mutex> lock(noted);
    // The copy is made before the lock is released, so the caller's list stays as it was while
    // further calls are noted.
    return *record;
}

} // namespace zeltest
