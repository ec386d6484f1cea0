#pragma once

// No GL header here: GLEW's must come before any other in the files that use it. The
// parameter types are GL's own (GLenum and GLuint are unsigned int, GLint and GLsizei int,
// GLfloat float), which GL.cpp checks.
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
};

extern GLFunctions g_glFunctions;

inline GLFunctions& GL()
{
    return g_glFunctions;
}

// Set once the window and its GL context exist; nothing clears it, also not while the window
// is made again.
void SetGLLoaded();
bool IsGLLoaded();
// Called after GL work; errors are not looked at.
void CheckGLErrors();

} // namespace rendering
