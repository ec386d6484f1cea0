#pragma once

// No GL header here: GLEW's must come before any other in the files that use it. The
// parameter types are GL's own (GLenum and GLuint are unsigned int, GLint and GLsizei int,
// GLfloat float, GLboolean unsigned char), which GL.cpp checks.
namespace rendering
{

// Every OpenGL entry point the rendering library calls. All calls go through the one table
// that GL() answers, so that tests can count, watch or fake them. The default entries call
// the GL or GLEW function at the time of the call, so GLEW's work once glewInit has run.
// Adding an entry: a member here and its forwarder in GL.cpp.
struct GLFunctions
{
    void (*Begin)(unsigned int mode);
    void (*End)();
    void (*Vertex2f)(float x, float y);
    void (*TexCoord2f)(float s, float t);
    void (*Color4fv)(const float* rgba);
    void (*GetIntegerv)(unsigned int name, int* values);
    void (*PixelStorei)(unsigned int name, int value);
    void (*ReadPixels)(int x, int y, int width, int height, unsigned int format, unsigned int type,
                       void* pixels);
    // The frame's clear, and the driver's texts (GL_EXTENSIONS); null without a context.
    void (*ClearColor)(float r, float g, float b, float a);
    void (*ClearStencil)(int value);
    void (*Clear)(unsigned int mask);
    const unsigned char* (*GetString)(unsigned int name);

    // GLEW's answer whether the driver offers an extension ("GL_ARB_vertex_program").
    bool (*IsSupported)(const char* extension);

    // Shader objects (GL_ARB_shader_objects); handles are GLhandleARB, an unsigned int here.
    void (*GetObjectParameterivARB)(unsigned int object, unsigned int name, int* values);
    void (*GetInfoLogARB)(unsigned int object, int size, int* length, char* log);
    unsigned int (*CreateShaderObjectARB)(unsigned int type);
    void (*ShaderSourceARB)(unsigned int shader, int count, const char** sources,
                            const int* lengths);
    void (*CompileShaderARB)(unsigned int shader);
    unsigned int (*CreateProgramObjectARB)();
    void (*AttachObjectARB)(unsigned int program, unsigned int shader);
    void (*LinkProgramARB)(unsigned int program);
    void (*DeleteObjectARB)(unsigned int object);
    int (*GetUniformLocationARB)(unsigned int program, const char* name);
    int (*GetAttribLocationARB)(unsigned int program, const char* name);
    void (*UseProgramObjectARB)(unsigned int program);
    void (*Uniform1iARB)(int location, int value);
    void (*Uniform1fARB)(int location, float value);
    void (*Uniform1fvARB)(int location, int count, const float* values);
    void (*Uniform2fvARB)(int location, int count, const float* values);
    void (*Uniform3fvARB)(int location, int count, const float* values);
    void (*Uniform4fvARB)(int location, int count, const float* values);
    void (*UniformMatrix2fvARB)(int location, int count, unsigned char transpose,
                                const float* values);
    void (*UniformMatrix3fvARB)(int location, int count, unsigned char transpose,
                                const float* values);
    void (*UniformMatrix4fvARB)(int location, int count, unsigned char transpose,
                                const float* values);
    void (*GenTextures)(int count, unsigned int* ids);
    void (*DeleteTextures)(int count, const unsigned int* ids);
    void (*BindTexture)(unsigned int target, unsigned int id);
    void (*TexImage2D)(unsigned int target, int level, int internalFormat, int width, int height,
                       int border, unsigned int format, unsigned int type, const void* pixels);
    // GLU's, which builds every level.
    int (*Build2DMipmaps)(unsigned int target, int internalFormat, int width, int height,
                          unsigned int format, unsigned int type, const void* pixels);
    void (*TexParameteri)(unsigned int target, unsigned int name, int value);
    void (*ActiveTextureARB)(unsigned int unit);
    void (*CopyTexSubImage2D)(unsigned int target, int level, int xOffset, int yOffset, int x,
                              int y, int width, int height);
    void (*GetTexImage)(unsigned int target, int level, unsigned int format, unsigned int type,
                        void* pixels);
    void (*GetTexLevelParameteriv)(unsigned int target, int level, unsigned int name, int* values);

    // State and the matrix stack of immediate-mode drawing.
    void (*PushAttrib)(unsigned int mask);
    void (*PopAttrib)();
    void (*Enable)(unsigned int capability);
    void (*Disable)(unsigned int capability);
    void (*BlendFunc)(unsigned int source, unsigned int destination);
    void (*AlphaFunc)(unsigned int function, float reference);
    void (*MatrixMode)(unsigned int mode);
    void (*PushMatrix)();
    void (*PopMatrix)();
    void (*LoadIdentity)();
    void (*Ortho)(double left, double right, double bottom, double top, double near, double far);
    void (*Translatef)(float x, float y, float z);
    void (*Scalef)(float x, float y, float z);
    void (*Rotatef)(float angle, float x, float y, float z);

    // Polygon and plane drawing: matrices given whole (column-major, as GL takes them), the
    // stencil and depth passes, texture environments, texture coordinates of a unit and the
    // constant blend colour (GL_ARB_imaging).
    void (*MultMatrixf)(const float* matrix);
    void (*LoadMatrixf)(const float* matrix);
    void (*StencilFunc)(unsigned int function, int reference, unsigned int mask);
    void (*StencilOp)(unsigned int fail, unsigned int depthFail, unsigned int pass);
    void (*ColorMask)(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void (*DepthMask)(unsigned char flag);
    void (*TexEnvi)(unsigned int target, unsigned int name, int value);
    void (*MultiTexCoord2fARB)(unsigned int unit, float s, float t);
    void (*BlendColor)(float r, float g, float b, float a);

    // The scene's frame: the depth order of its entities and the size of its lines and points.
    void (*DepthFunc)(unsigned int function);
    void (*LineWidth)(float width);
    void (*PointSize)(float size);
    // The thumbnail of a saved scene draws into a viewport of its own.
    void (*Viewport)(int x, int y, int width, int height);

    // Batched entities: client-side vertex arrays drawn in one call, under the matrices read
    // back with GetFloatv (GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX).
    void (*GetFloatv)(unsigned int name, float* values);
    void (*EnableClientState)(unsigned int array);
    void (*DisableClientState)(unsigned int array);
    void (*ClientActiveTextureARB)(unsigned int unit);
    void (*VertexPointer)(int size, unsigned int type, int stride, const void* pointer);
    void (*TexCoordPointer)(int size, unsigned int type, int stride, const void* pointer);
    void (*DrawArrays)(unsigned int mode, int first, int count);
};

// GL_TEXTURE_2D, for the inline binds of headers that include no GL header.
constexpr unsigned int kGLTexture2D = 0x0DE1;

extern GLFunctions g_glFunctions;

inline GLFunctions& GL()
{
    return g_glFunctions;
}

// The entries the table starts with: an entry equal to its default calls GL or GLEW.
const GLFunctions& DefaultGL();

// Set once the window and its GL context exist; nothing clears it, also not while the window
// is made again.
void SetGLLoaded();
bool IsGLLoaded();
// Called after GL work; errors are not looked at.
void CheckGLErrors();

// True once GLEW has loaded glActiveTextureARB; a test that clears the entry switches it off.
bool HasActiveTextureARB();

// Pops the attribute groups it pushed when it goes, also when an exception leaves.
class AttribScope
{
public:
    explicit AttribScope(unsigned int mask) { GL().PushAttrib(mask); }
    ~AttribScope() { GL().PopAttrib(); }
    AttribScope(const AttribScope&) = delete;
    AttribScope& operator=(const AttribScope&) = delete;
};

// Pops the modelview matrix it pushed when it goes.
class MatrixScope
{
public:
    MatrixScope() { GL().PushMatrix(); }
    ~MatrixScope() { GL().PopMatrix(); }
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;
};

// Packs pixel reads tightly while it lives, whatever the row width, and puts the caller's
// alignment back after.
class TightPacking
{
public:
    TightPacking();
    ~TightPacking();
    TightPacking(const TightPacking&) = delete;
    TightPacking& operator=(const TightPacking&) = delete;

private:
    int m_alignment;
};

} // namespace rendering
