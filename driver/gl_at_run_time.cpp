// The OpenGL 1.x calls of the start-up dialog (ours and Dear ImGui's OpenGL 2
// backend), looked up through SDL when first called instead of linked. A
// release build for Linux (VORMARK_GL_AT_RUN_TIME, see driver/CMakeLists.txt)
// so needs no OpenGL library to start: SDL opens the system's when the
// dialog makes its context, as it opens X11 or Wayland, and the offline
// renderer and a run without the dialog never touch it. Other builds link
// OpenGL as usual and compile nothing of this file.
#ifdef VORMARK_GL_AT_RUN_TIME
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Only called while the dialog's context is current (the calls come from its
// drawing), when SDL has the OpenGL library open. A missing entry of OpenGL
// 1.1 means a broken driver: say which, and stop.
void* GlEntry(const char* name) {
    void* f = SDL_GL_GetProcAddress(name);
    if (!f) {
        fprintf(stderr, "vormark: the OpenGL library has no %s: %s\n", name, SDL_GetError());
        exit(1);
    }
    return f;
}

}  // namespace

#define GL_CALL(name, params, args)                                                  \
    extern "C" void APIENTRY name params {                                           \
        using Fn = void(APIENTRY*) params;                                           \
        static Fn f = nullptr; /* main thread only: the dialog's */                  \
        if (!f) f = reinterpret_cast<Fn>(GlEntry(#name));                            \
        f args;                                                                      \
    }

GL_CALL(glBindTexture, (GLenum target, GLuint texture), (target, texture))
GL_CALL(glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
GL_CALL(glClear, (GLbitfield mask), (mask))
GL_CALL(glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha), (red, green, blue, alpha))
GL_CALL(glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), (size, type, stride, ptr))
GL_CALL(glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
GL_CALL(glDisable, (GLenum cap), (cap))
GL_CALL(glDisableClientState, (GLenum cap), (cap))
GL_CALL(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices), (mode, count, type, indices))
GL_CALL(glEnable, (GLenum cap), (cap))
GL_CALL(glEnableClientState, (GLenum cap), (cap))
GL_CALL(glGenTextures, (GLsizei n, GLuint* textures), (n, textures))
GL_CALL(glGetIntegerv, (GLenum pname, GLint* params), (pname, params))
GL_CALL(glGetTexEnviv, (GLenum target, GLenum pname, GLint* params), (target, pname, params))
GL_CALL(glLoadIdentity, (void), ())
GL_CALL(glMatrixMode, (GLenum mode), (mode))
GL_CALL(glOrtho, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val),
        (left, right, bottom, top, near_val, far_val))
GL_CALL(glPixelStorei, (GLenum pname, GLint param), (pname, param))
GL_CALL(glPolygonMode, (GLenum face, GLenum mode), (face, mode))
GL_CALL(glPopAttrib, (void), ())
GL_CALL(glPopMatrix, (void), ())
GL_CALL(glPushAttrib, (GLbitfield mask), (mask))
GL_CALL(glPushMatrix, (void), ())
GL_CALL(glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
GL_CALL(glShadeModel, (GLenum mode), (mode))
GL_CALL(glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), (size, type, stride, ptr))
GL_CALL(glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
GL_CALL(glTexImage2D, (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                       GLenum format, GLenum type, const GLvoid* pixels),
        (target, level, internalFormat, width, height, border, format, type, pixels))
GL_CALL(glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
GL_CALL(glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* ptr), (size, type, stride, ptr))
GL_CALL(glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
#endif
