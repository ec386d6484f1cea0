/*
 * Fills the table of OpenGL entry points with small forwarding functions and answers questions
 * about the driver through it. Two tables exist: a constant one made at compile time, and the
 * changeable copy that callers reach with GL(), whose entries can be replaced. Comparing the two
 * tells a replaced entry from a default one. The version query reads the driver's text through the
 * changeable table, and the test for constant blend colours builds on it. An entry that GLEW
 * serves can be called only after glewInit has loaded its function.
 */
#include "rendering/GL.h"
#include "rendering/GLVersion.h"

#include <GL/glew.h>

#include <GL/glu.h>

#include <algorithm>
#include <type_traits>

namespace rendering
{

// Each lambda below must convert to a function pointer declared with plain C++ types, which works
// only if GL's typedefs are exactly those types. GLhandleARB is the one to watch, as some
// platforms define it as a pointer; there the build stops here with a readable message.
static_assert(std::is_same_v<GLenum, unsigned int> && std::is_same_v<GLuint, unsigned int> &&
                  std::is_same_v<GLint, int> && std::is_same_v<GLsizei, int> &&
                  std::is_same_v<GLfloat, float> && std::is_same_v<GLboolean, unsigned char> &&
                  std::is_same_v<GLhandleARB, unsigned int> && std::is_same_v<GLcharARB, char> &&
                  std::is_same_v<GLbitfield, unsigned int> && std::is_same_v<GLclampf, float>,
              "the table's parameter types are GL's");
// The header writes this value out by hand, so the real GL header has to confirm it.
static_assert(kGLTexture2D == GL_TEXTURE_2D);

namespace
{

// Forwarders rather than the functions' addresses: GLEW's entry points are pointers that
// glewInit fills in after the table has been made.
constexpr GLFunctions MakeForwarders()
{
    // The braces set every entry to null first, so a member without an assignment below stays null
    // and a call through it crashes. The lambdas capture nothing, which is what lets them become
    // plain function pointers.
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
    gl.ClearColor = [](GLclampf r, GLclampf g, GLclampf b, GLclampf a)
    { glClearColor(r, g, b, a); };
    gl.ClearStencil = [](GLint value) { glClearStencil(value); };
    gl.Clear = [](GLbitfield mask) { glClear(mask); };
    gl.GetString = [](GLenum name) { return glGetString(name); };
    // GLEW answers with a GLboolean, an unsigned char. The stated return type turns it into the
    // bool that the table's pointer type demands.
    gl.IsSupported = [](const char* extension) -> bool { return glewIsSupported(extension); };
    gl.GetObjectParameterivARB = [](GLhandleARB object, GLenum name, GLint* values)
    { glGetObjectParameterivARB(object, name, values); };
    gl.GetInfoLogARB = [](GLhandleARB object, GLsizei size, GLsizei* length, GLcharARB* log)
    { glGetInfoLogARB(object, size, length, log); };
    gl.CreateShaderObjectARB = [](GLenum type) { return glCreateShaderObjectARB(type); };
    gl.ShaderSourceARB =
        [](GLhandleARB shader, GLsizei count, const GLcharARB** sources, const GLint* lengths)
    { glShaderSourceARB(shader, count, sources, lengths); };
    gl.CompileShaderARB = [](GLhandleARB shader) { glCompileShaderARB(shader); };
    gl.CreateProgramObjectARB = [] { return glCreateProgramObjectARB(); };
    gl.AttachObjectARB = [](GLhandleARB program, GLhandleARB shader)
    { glAttachObjectARB(program, shader); };
    gl.LinkProgramARB = [](GLhandleARB program) { glLinkProgramARB(program); };
    gl.DeleteObjectARB = [](GLhandleARB object) { glDeleteObjectARB(object); };
    gl.GetUniformLocationARB = [](GLhandleARB program, const GLcharARB* name)
    { return glGetUniformLocationARB(program, name); };
    gl.GetAttribLocationARB = [](GLhandleARB program, const GLcharARB* name)
    { return glGetAttribLocationARB(program, name); };
    gl.UseProgramObjectARB = [](GLhandleARB program) { glUseProgramObjectARB(program); };
    gl.Uniform1iARB = [](GLint location, GLint value) { glUniform1iARB(location, value); };
    gl.Uniform1fARB = [](GLint location, GLfloat value) { glUniform1fARB(location, value); };
    gl.Uniform1fvARB = [](GLint location, GLsizei count, const GLfloat* values)
    { glUniform1fvARB(location, count, values); };
    gl.Uniform2fvARB = [](GLint location, GLsizei count, const GLfloat* values)
    { glUniform2fvARB(location, count, values); };
    gl.Uniform3fvARB = [](GLint location, GLsizei count, const GLfloat* values)
    { glUniform3fvARB(location, count, values); };
    gl.Uniform4fvARB = [](GLint location, GLsizei count, const GLfloat* values)
    { glUniform4fvARB(location, count, values); };
    gl.UniformMatrix2fvARB =
        [](GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
    { glUniformMatrix2fvARB(location, count, transpose, values); };
    gl.UniformMatrix3fvARB =
        [](GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
    { glUniformMatrix3fvARB(location, count, transpose, values); };
    gl.UniformMatrix4fvARB =
        [](GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
    { glUniformMatrix4fvARB(location, count, transpose, values); };
    gl.GenTextures = [](GLsizei count, GLuint* ids) { glGenTextures(count, ids); };
    gl.DeleteTextures = [](GLsizei count, const GLuint* ids) { glDeleteTextures(count, ids); };
    gl.BindTexture = [](GLenum target, GLuint id) { glBindTexture(target, id); };
    gl.TexImage2D = [](GLenum target, GLint level, GLint internalFormat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels)
    { glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels); };
    // Unlike its neighbours this returns a status: zero on success, otherwise a GLU error code
    // that the caller has to look at.
    gl.Build2DMipmaps = [](GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                           GLenum format, GLenum type, const void* pixels) -> GLint
    { return gluBuild2DMipmaps(target, internalFormat, width, height, format, type, pixels); };
    gl.TexParameteri = [](GLenum target, GLenum name, GLint value)
    { glTexParameteri(target, name, value); };
    // While GLEW has not loaded the function this would jump through a null pointer, so
    // HasActiveTextureARB is to be asked first.
    gl.ActiveTextureARB = [](GLenum unit) { glActiveTextureARB(unit); };
    gl.CopyTexSubImage2D = [](GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x,
                              GLint y, GLsizei width, GLsizei height)
    { glCopyTexSubImage2D(target, level, xOffset, yOffset, x, y, width, height); };
    // GL pads the rows it writes to GL_PACK_ALIGNMENT, as it does for ReadPixels. The caller's
    // buffer must allow for that, or a TightPacking must be alive during the call.
    gl.GetTexImage = [](GLenum target, GLint level, GLenum format, GLenum type, void* pixels)
    { glGetTexImage(target, level, format, type, pixels); };
    gl.GetTexLevelParameteriv = [](GLenum target, GLint level, GLenum name, GLint* values)
    { glGetTexLevelParameteriv(target, level, name, values); };
    gl.PushAttrib = [](GLbitfield mask) { glPushAttrib(mask); };
    gl.PopAttrib = [] { glPopAttrib(); };
    gl.Enable = [](GLenum capability) { glEnable(capability); };
    gl.Disable = [](GLenum capability) { glDisable(capability); };
    gl.BlendFunc = [](GLenum source, GLenum destination) { glBlendFunc(source, destination); };
    gl.AlphaFunc = [](GLenum function, GLclampf reference) { glAlphaFunc(function, reference); };
    gl.MatrixMode = [](GLenum mode) { glMatrixMode(mode); };
    gl.PushMatrix = [] { glPushMatrix(); };
    gl.PopMatrix = [] { glPopMatrix(); };
    gl.LoadIdentity = [] { glLoadIdentity(); };
    gl.Ortho = [](GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near,
                  GLdouble far) { glOrtho(left, right, bottom, top, near, far); };
    gl.Translatef = [](GLfloat x, GLfloat y, GLfloat z) { glTranslatef(x, y, z); };
    gl.Scalef = [](GLfloat x, GLfloat y, GLfloat z) { glScalef(x, y, z); };
    gl.Rotatef = [](GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { glRotatef(angle, x, y, z); };

    gl.MultMatrixf = [](const GLfloat* matrix) { glMultMatrixf(matrix); };
    gl.LoadMatrixf = [](const GLfloat* matrix) { glLoadMatrixf(matrix); };
    gl.StencilFunc = [](GLenum function, GLint reference, GLuint mask)
    { glStencilFunc(function, reference, mask); };
    gl.StencilOp = [](GLenum fail, GLenum depthFail, GLenum pass)
    { glStencilOp(fail, depthFail, pass); };
    gl.ColorMask = [](GLboolean r, GLboolean g, GLboolean b, GLboolean a)
    { glColorMask(r, g, b, a); };
    gl.DepthMask = [](GLboolean flag) { glDepthMask(flag); };
    gl.TexEnvi = [](GLenum target, GLenum name, GLint value) { glTexEnvi(target, name, value); };
    gl.MultiTexCoord2fARB = [](GLenum unit, GLfloat s, GLfloat t)
    { glMultiTexCoord2fARB(unit, s, t); };
    // Usable only where HasConstantBlendColor answers true; elsewhere the pointer behind it may be
    // null.
    gl.BlendColor = [](GLclampf r, GLclampf g, GLclampf b, GLclampf a)
    { glBlendColor(r, g, b, a); };
    gl.DepthFunc = [](GLenum function) { glDepthFunc(function); };
    gl.LineWidth = [](GLfloat width) { glLineWidth(width); };
    gl.PointSize = [](GLfloat size) { glPointSize(size); };
    gl.Viewport = [](GLint x, GLint y, GLsizei width, GLsizei height)
    { glViewport(x, y, width, height); };
    gl.GetFloatv = [](GLenum name, GLfloat* values) { glGetFloatv(name, values); };
    gl.EnableClientState = [](GLenum array) { glEnableClientState(array); };
    gl.DisableClientState = [](GLenum array) { glDisableClientState(array); };
    gl.ClientActiveTextureARB = [](GLenum unit) { glClientActiveTextureARB(unit); };
    // GL keeps the address and, with no buffer object bound, reads the vertices only when
    // DrawArrays runs. The array must therefore live, unmoved, until that call returns.
    gl.VertexPointer = [](GLint size, GLenum type, GLsizei stride, const void* pointer)
    { glVertexPointer(size, type, stride, pointer); };
    gl.TexCoordPointer = [](GLint size, GLenum type, GLsizei stride, const void* pointer)
    { glTexCoordPointer(size, type, stride, pointer); };
    gl.DrawArrays = [](GLenum mode, GLint first, GLsizei count)
    { glDrawArrays(mode, first, count); };
    return gl;
}

// Being constexpr, this needs no code at start-up, so the table copied from it is ready even for
// constructors of global objects in other files. It also stays unchanged as the reference for
// comparisons.
constexpr GLFunctions kForwarders = MakeForwarders();

bool s_glLoaded = false;

} // namespace

// The only changeable table. Replacing an entry here affects callers of GL() from their next call
// on, and copying the entry back from DefaultGL() undoes it.
GLFunctions g_glFunctions = kForwarders;

const GLFunctions& DefaultGL()
{
    return kForwarders;
}

void SetGLLoaded()
{
    s_glLoaded = true;
}

bool IsGLLoaded()
{
    return s_glLoaded;
}

void CheckGLErrors() {}

// A null entry means no. The default entry is never null, even before glewInit, so for it GLEW's
// own pointer decides. Any other entry counts as present.
bool HasActiveTextureARB()
{
    const auto entry = g_glFunctions.ActiveTextureARB;
    if (!entry)
        return false;
    // A test's own entry needs no driver behind it.
    return entry != kForwarders.ActiveTextureARB || glActiveTextureARB != nullptr;
}

int GLVersion()
{
    const GLFunctions& gl = GL();
    // A null entry and a driver that gives no text, as happens without a context, both end in
    // version 0.
    const unsigned char* text = gl.GetString ? gl.GetString(GL_VERSION) : nullptr;
    if (!text)
        return 0;
    // Reads one number and leaves the text pointer, captured by reference, on the first character
    // after it, so the next call carries on from there. The result is false if no digit was found.
    const auto digits = [&text](int& value)
    {
        const unsigned char* start = text;
        value = 0;
        // At most three digits are taken, which keeps the value below 1000 and the arithmetic far
        // from overflow.
        for (; *text >= '0' && *text <= '9' && text - start < 3; ++text)
            value = value * 10 + (*text - '0');
        return text != start;
    };
    int major = 0, minor = 0;
    // The order of the three tests moves the pointer through the text: for "2.1 Mesa" the first
    // reads 2, the second steps over the point and the third reads 1. If the text ends early, the
    // test for the point fails on the terminator and nothing behind it is read. A text that starts
    // with a letter gives 0.
    if (!digits(major) || *text++ != '.' || !digits(minor))
        return 0;
    // The minor number is capped at 9 so that it cannot spill into the major one: "4.10" gives 49,
    // not 50, which would pass for version 5.0.
    return major * 10 + std::min(minor, 9);
}

bool HasConstantBlendColor()
{
    // 14 stands for version 1.4. An unknown version is 0, so it falls through to the extension
    // query.
    if (GLVersion() >= 14)
        return true;
    const GLFunctions& gl = GL();
    return gl.IsSupported && gl.IsSupported("GL_ARB_imaging");
}

// The initial 4 is GL's own default and remains if the query writes nothing, so the destructor
// still has a valid alignment to set.
TightPacking::TightPacking() : m_alignment(4)
{
    GL().GetIntegerv(GL_PACK_ALIGNMENT, &m_alignment);
    // The old value has to be read before this line overwrites it. With alignment 1 a row of three
    // RGB pixels takes 9 bytes; with 4 it would take 12.
    GL().PixelStorei(GL_PACK_ALIGNMENT, 1);
}

// Works on the context that is current now, which must be the one the constructor used. Nested
// scopes have to end in reverse order, as local variables do.
TightPacking::~TightPacking()
{
    GL().PixelStorei(GL_PACK_ALIGNMENT, m_alignment);
}

} // namespace rendering
