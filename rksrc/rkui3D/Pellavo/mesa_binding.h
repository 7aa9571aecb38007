// Mesa's offscreen renderer and the OpenGL 1.x calls the 3D images use, bound at run time from
// mesa.dll through one table of function pointers. The module loads and draws without the library:
// a missing library or entry point leaves the table unbound and the 3D images draw nothing.
#pragma once

#include <windows.h>

#include <string>

#include <GL/gl.h>

namespace pellavo {

using OSMesaContext = struct osmesa_context*;
constexpr GLenum kOSMesaYUp = 0x11;

#define PELLAVO_MESA_FUNCTIONS(X)                                                                                      \
    X(OSMesaContext, OSMesaCreateContext, (GLenum format, OSMesaContext share))                                        \
    X(void, OSMesaDestroyContext, (OSMesaContext context))                                                             \
    X(GLboolean, OSMesaMakeCurrent, (OSMesaContext context, void* buffer, GLenum type, GLsizei width, GLsizei height)) \
    X(OSMesaContext, OSMesaGetCurrentContext, ())                                                                      \
    X(void, OSMesaPixelStore, (GLint name, GLint value))                                                               \
    X(const GLubyte*, glGetString, (GLenum name))                                                                      \
    X(void, glEnable, (GLenum cap))                                                                                    \
    X(void, glDisable, (GLenum cap))                                                                                   \
    X(void, glEnableClientState, (GLenum array))                                                                       \
    X(void, glBlendFunc, (GLenum source, GLenum destination))                                                          \
    X(void, glHint, (GLenum target, GLenum mode))                                                                      \
    X(void, glCullFace, (GLenum mode))                                                                                 \
    X(void, glFrontFace, (GLenum mode))                                                                                \
    X(void, glClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a))                                            \
    X(void, glClearDepth, (GLclampd depth))                                                                            \
    X(void, glClear, (GLbitfield mask))                                                                                \
    X(void, glLightfv, (GLenum light, GLenum name, const GLfloat* values))                                             \
    X(void, glGetLightfv, (GLenum light, GLenum name, GLfloat * values))                                               \
    X(void, glMaterialfv, (GLenum face, GLenum name, const GLfloat* values))                                           \
    X(void, glMateriali, (GLenum face, GLenum name, GLint value))                                                      \
    X(void, glPolygonMode, (GLenum face, GLenum mode))                                                                 \
    X(void, glShadeModel, (GLenum mode))                                                                               \
    X(void, glMatrixMode, (GLenum mode))                                                                               \
    X(void, glLoadIdentity, ())                                                                                        \
    X(void, glMultMatrixf, (const GLfloat* matrix))                                                                    \
    X(void, glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f))                         \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))                                             \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height))                                              \
    X(void, glBegin, (GLenum mode))                                                                                    \
    X(void, glEnd, ())                                                                                                 \
    X(void, glVertex3fv, (const GLfloat* v))                                                                           \
    X(void, glNormal3fv, (const GLfloat* v))                                                                           \
    X(void, glVertex2f, (GLfloat x, GLfloat y))                                                                        \
    X(void, glColor3fv, (const GLfloat* v))                                                                            \
    X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer))                           \
    X(void, glNormalPointer, (GLenum type, GLsizei stride, const void* pointer))                                       \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))                            \
    X(void, glLineWidth, (GLfloat width))                                                                              \
    X(void, glPointSize, (GLfloat size))                                                                               \
    X(void, glLineStipple, (GLint factor, GLushort pattern))                                                           \
    X(void, glRasterPos2f, (GLfloat x, GLfloat y))                                                                     \
    X(void, glDrawPixels, (GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels))             \
    X(void, glFinish, ())

struct MesaFunctions {
#define PELLAVO_MESA_POINTER(result, name, parameters) result(APIENTRY* name) parameters = nullptr;
    PELLAVO_MESA_FUNCTIONS(PELLAVO_MESA_POINTER)
#undef PELLAVO_MESA_POINTER
};

// The bound table, or null when mesa.dll or one of its entry points cannot be had. The first call
// looks for the library in the shared-files folder's Mesa folder, then beside the module, then by
// the default search; the answer is kept for the process. Call under the renderer's lock.
const MesaFunctions* Mesa();

// The path of mesa.dll under the shared-files folder named by a registry value of `type` holding
// `size` bytes, or an empty string when the value cannot be used.
std::string SharedMesaPath(DWORD type, const char* value, DWORD size);

// The file that Mesa() bound, or an empty string.
std::string BoundMesaPath();

// Makes the next Mesa() look again: only at `path` when it is not null, else as usual. For tests.
void ResetMesaBinding(const char* path);

}  // namespace pellavo
