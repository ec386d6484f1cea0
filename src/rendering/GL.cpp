#include "rendering/GL.h"

#include <GL/glew.h>

#include <type_traits>

namespace rendering
{

static_assert(std::is_same_v<GLenum, unsigned int> && std::is_same_v<GLuint, unsigned int> &&
                  std::is_same_v<GLint, int> && std::is_same_v<GLsizei, int> &&
                  std::is_same_v<GLfloat, float>,
              "the table's parameter types are GL's");

namespace
{

// Forwarders rather than the functions' addresses: GLEW's entry points are pointers that
// glewInit fills in after the table has been made.
constexpr GLFunctions MakeForwarders()
{
    GLFunctions gl{};
    gl.Begin = [](GLenum mode) { glBegin(mode); };
    gl.End = [] { glEnd(); };
    gl.Vertex2f = [](GLfloat x, GLfloat y) { glVertex2f(x, y); };
    gl.TexCoord2f = [](GLfloat s, GLfloat t) { glTexCoord2f(s, t); };
    gl.Color4fv = [](const GLfloat* rgba) { glColor4fv(rgba); };
    gl.GetIntegerv = [](GLenum name, GLint* values) { glGetIntegerv(name, values); };
    gl.PixelStorei = [](GLenum name, GLint value) { glPixelStorei(name, value); };
    gl.ReadPixels = [](GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                       void* pixels) { glReadPixels(x, y, width, height, format, type, pixels); };
    return gl;
}

constexpr GLFunctions kForwarders = MakeForwarders();

bool s_glLoaded = false;

} // namespace

GLFunctions g_glFunctions = kForwarders;

void SetGLLoaded()
{
    s_glLoaded = true;
}

bool IsGLLoaded()
{
    return s_glLoaded;
}

void CheckGLErrors() {}

} // namespace rendering
