/*
 * Builds GL programs from source through the ARB shader-object functions, finds their variables
 * and sends them uniform values. The Shader constructor checks the driver, then compiles, attaches
 * and links, while BuildObjects cleans up if a step throws. Lookups work on the shader's own
 * program, but the setters write to whichever program is in use, so the shader must be bound
 * before them. Without any source the program stays 0, which GL takes as its fixed pipeline.
 * GLEW's header has to come before any other GL header.
 */
#include <GL/glew.h>

#include "rendering/Shader.h"

#include "logging/Log.h"
#include "rendering/GL.h"
#include "util/Assert.h"

#include <vector>

namespace rendering
{

namespace
{

// The list setters cast whole arrays to float pointers; padding in an element would shift the
// elements after it.
static_assert(sizeof(math::Vec2) == 2 * sizeof(float) && sizeof(math::Vec3) == 3 * sizeof(float) &&
                  sizeof(math::TVector4<float>) == 4 * sizeof(float),
              "vector lists go to GL as packed floats");

// A default entry forwards to GLEW's pointer, which is empty when the driver lacks the
// function; an entry put in by hand counts unless it is null.
template <class Entry, class GLEWPointer>
bool Offered(Entry entry, Entry forwarder, GLEWPointer glewPointer)
{
    return entry && (entry != forwarder || glewPointer);
}

struct EntryPoint
{
    // The GL 2.0 name, as the message gives it.
    const char* name;
    // A function rather than a stored bool, because GLEW fills its pointers at run time, after
    // this table may have been initialised.
    bool (*offered)();
};

// The lambda captures nothing, so it converts to the plain function pointer that EntryPoint holds.
#define VEXO_ENTRY_POINT(name, entry, glewPointer)                                                 \
    {                                                                                              \
        name, [] { return Offered(GL().entry, DefaultGL().entry, glewPointer); }                   \
    }

// In the order they are tested; the last is the float setter's.
const EntryPoint kEntryPoints[] = {
    VEXO_ENTRY_POINT("gl_GetShaderiv", GetObjectParameterivARB, glGetObjectParameterivARB),
    VEXO_ENTRY_POINT("gl_GetShaderInfoLog", GetInfoLogARB, glGetInfoLogARB),
    VEXO_ENTRY_POINT("gl_CreateShader", CreateShaderObjectARB, glCreateShaderObjectARB),
    VEXO_ENTRY_POINT("gl_ShaderSource", ShaderSourceARB, glShaderSourceARB),
    VEXO_ENTRY_POINT("gl_CompileShader", CompileShaderARB, glCompileShaderARB),
    VEXO_ENTRY_POINT("gl_CreateProgram", CreateProgramObjectARB, glCreateProgramObjectARB),
    VEXO_ENTRY_POINT("gl_AttachShader", AttachObjectARB, glAttachObjectARB),
    VEXO_ENTRY_POINT("gl_LinkProgram", LinkProgramARB, glLinkProgramARB),
    VEXO_ENTRY_POINT("gl_DeleteShader", DeleteObjectARB, glDeleteObjectARB),
    VEXO_ENTRY_POINT("gl_GetUniformLocation", GetUniformLocationARB, glGetUniformLocationARB),
    VEXO_ENTRY_POINT("gl_GetAttribLocation", GetAttribLocationARB, glGetAttribLocationARB),
    VEXO_ENTRY_POINT("gl_UseProgram", UseProgramObjectARB, glUseProgramObjectARB),
    VEXO_ENTRY_POINT("gl_Uniform1i", Uniform1iARB, glUniform1iARB),
    VEXO_ENTRY_POINT("gl_Uniform2fv", Uniform2fvARB, glUniform2fvARB),
    VEXO_ENTRY_POINT("gl_UniformMatrix2fv", UniformMatrix2fvARB, glUniformMatrix2fvARB),
    VEXO_ENTRY_POINT("gl_UniformMatrix3fv", UniformMatrix3fvARB, glUniformMatrix3fvARB),
    VEXO_ENTRY_POINT("gl_UniformMatrix4fv", UniformMatrix4fvARB, glUniformMatrix4fvARB),
    VEXO_ENTRY_POINT("gl_Uniform1fv", Uniform1fvARB, glUniform1fvARB),
    VEXO_ENTRY_POINT("gl_Uniform3fv", Uniform3fvARB, glUniform3fvARB),
    VEXO_ENTRY_POINT("gl_Uniform4fv", Uniform4fvARB, glUniform4fvARB),
    VEXO_ENTRY_POINT("gl_Uniform1f", Uniform1fARB, glUniform1fARB),
};

#undef VEXO_ENTRY_POINT

util::String GetInfoLog(unsigned int object)
{
    int length = 0;
    GL().GetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    if (length < 0)
        length = 0;
    // The extra byte keeps the buffer non-empty and terminated even when the driver reports length
    // 0.
    std::vector<char> log(size_t(length) + 1, '\0');
    GL().GetInfoLogARB(object, length, nullptr, log.data());
    return util::String(log.data());
}

// The driver's log of a compile or link, when it has one.
void LogResults(const char* heading, unsigned int object, const util::String& name)
{
    const util::String log = GetInfoLog(object);
    if (!log.empty())
        logging::Log(logging::LOG_STATUS, heading + name + "\n" + log + "--");
}

// Deletes the GL objects of a build when it goes out of scope; the program only when the
// build did not finish.
class BuildObjects
{
public:
    // Refers to the caller's own variable, so the destructor's reset to 0 is seen there.
    explicit BuildObjects(unsigned int& program) : m_program(program) {}
    ~BuildObjects()
    {
        // Attached stages are only flagged and go with their program.
        for (unsigned int stage : m_stages)
            GL().DeleteObjectARB(stage);
        // When the Shader constructor throws, ~Shader does not run, so the program has to be
        // deleted here.
        if (!m_done && m_program)
        {
            GL().DeleteObjectARB(m_program);
            m_program = 0;
        }
    }
    BuildObjects(const BuildObjects&) = delete;
    BuildObjects& operator=(const BuildObjects&) = delete;

    void AddStage(unsigned int stage) { m_stages.push_back(stage); }
    void Done() { m_done = true; }

private:
    unsigned int& m_program;
    std::vector<unsigned int> m_stages;
    // Starts false, so that leaving the build by an exception at any step counts as unfinished.
    bool m_done = false;
};

} // namespace

// The constructor calls this before it creates any GL object, so a throw here leaves nothing to
// delete. The first gap ends the search, and the message names that one function.
void AssertShaderSupport()
{
    if (!GL().IsSupported("GL_ARB_vertex_program") || !GL().IsSupported("GL_ARB_fragment_program"))
        THROW(FatalException, "This system doesn't support shaders. Please update your graphics "
                              "driver and try again");
    for (const EntryPoint& entryPoint : kEntryPoints)
        if (!entryPoint.offered())
            THROW(FatalException, util::String("Unsupported shader function: ") + entryPoint.name);
}

// Answers a compiled stage that the caller has to delete. After a failure in the try block the
// object is deleted here and the exception goes on.
unsigned int LoadShader(int type, const util::String& source, const util::String& name)
{
    CheckGLErrors();
    const unsigned int shader = PASS_ON(GL().CreateShaderObjectARB(GLenum(type)));
    if (shader == 0)
        THROW(BadDataException, "CreateShader returned 0");
    int status = 0;
    try
    {
        const char* text = source.c_str();
        // Null in place of the lengths tells GL that the text ends at its first null character.
        PASS_ON(GL().ShaderSourceARB(shader, 1, &text, nullptr));
        PASS_ON(GL().CompileShaderARB(shader));
        PASS_ON(GL().GetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status));
        // Logged before the status is tested, as the driver's explanation of a failed compile
        // would be lost once the object is deleted.
        LogResults("-- Compilation results for shader: ", shader, name);
        if (status == 0)
            THROW(BadDataException, "Failed to compile shader");
    }
    catch (...)
    {
        GL().DeleteObjectARB(shader);
        throw;
    }
    CheckGLErrors();
    return shader;
}

Shader::Shader(const util::String& vertexSource, const util::String& fragmentSource,
               const util::String& name)
    : m_program(0), m_name(name)
{
    if (!IsGLLoaded())
        THROW(FatalException, "Tried to create shader when GL wasn't loaded");
    CheckGLErrors();
    // Returns ahead of the support check, so an empty shader can be made even where the driver
    // offers no shaders.
    if (vertexSource.empty() && fragmentSource.empty())
        return;
    AssertShaderSupport();
    m_program = PASS_ON(GL().CreateProgramObjectARB());
    if (m_program == 0)
        THROW(FatalException, "CreateProgram returned 0");
    // Declared as soon as the program exists, to cover each throw from here on.
    BuildObjects objects(m_program);
    const struct
    {
        GLenum type;
        // References suffice, as the constructor's parameters outlive this array.
        const util::String& source;
    } stages[] = {{GL_VERTEX_SHADER_ARB, vertexSource}, {GL_FRAGMENT_SHADER_ARB, fragmentSource}};
    for (const auto& stage : stages)
    {
        // A stage without source is left to GL's fixed function: with only a fragment source, one
        // object is compiled and attached.
        if (stage.source.empty())
            continue;
        const unsigned int object = LoadShader(int(stage.type), stage.source, m_name);
        // Registered before it is attached, so that it is deleted even if attaching fails.
        objects.AddStage(object);
        PASS_ON(GL().AttachObjectARB(m_program, object));
    }
    PASS_ON(GL().LinkProgramARB(m_program));
    int status = 0;
    PASS_ON(GL().GetObjectParameterivARB(m_program, GL_OBJECT_LINK_STATUS_ARB, &status));
    LogResults("-- Linking results for program: ", m_program, m_name);
    if (status != GL_TRUE)
        THROW(BadDataException, "Failed to link shader");
    CheckGLErrors();
    // Comes after the last check that can throw; from here the program belongs to the Shader and
    // goes in its destructor.
    objects.Done();
}

Shader::~Shader()
{
    // Done first, while the program still exists.
    LeaveStack();
    if (m_program)
        GL().DeleteObjectARB(m_program);
}

int Shader::GetUniformLocation(const util::String& name) const
{
    return Lookup(GL().GetUniformLocationARB, name, "Uniform", " not found in shader");
}

int Shader::GetAttributeLocation(const util::String& name) const
{
    return Lookup(GL().GetAttribLocationARB, name, "Attribute", " not found.");
}

// Asks GL anew on each call and remembers nothing, so a missing name is logged every time; code
// that draws often does better to keep the location.
int Shader::Lookup(int (*entry)(unsigned int, const char*), const util::String& name,
                   const char* kind, const char* missing) const
{
    // A shader without sources has no variables, so this is no error and is not logged.
    if (m_program == 0)
        return -1;
    const int location = entry(m_program, name.c_str());
    CheckGLErrors();
    // The linker also drops variables the shader never uses, so a declared name can be missing
    // too. GL ignores uniform values sent to location -1, which lets the setters take this result
    // as it is.
    if (location == -1)
        logging::Log(logging::LOG_ERROR, kind + (" \"" + name + "\"") + missing);
    return location;
}

// Also the setter for samplers, which GL accepts only as integers: the value is the texture unit's
// number.
void Shader::SetUniform(int location, const int& value) const
{
    GL().Uniform1iARB(location, value);
}

void Shader::SetUniform(int location, const float& value) const
{
    GL().Uniform1fARB(location, value);
}

void Shader::SetUniform(int location, const double& value) const
{
    // Narrowed to float, which keeps about seven significant digits.
    GL().Uniform1fARB(location, float(value));
}

void Shader::SetUniform(int location, const bool& value) const
{
    // GL has no setter for bool; a bool uniform takes an integer, with 0 as false.
    GL().Uniform1iARB(location, value ? 1 : 0);
}

void Shader::SetUniform(int location, const math::Vec2& value) const
{
    GL().Uniform2fvARB(location, 1, &value.x);
}

void Shader::SetUniform(int location, const math::Vec3& value) const
{
    GL().Uniform3fvARB(location, 1, &value.x);
}

void Shader::SetUniform(int location, const math::TVector4<float>& value) const
{
    GL().Uniform4fvARB(location, 1, &value.x);
}

void Shader::SetUniform(int location, const math::TVector2<double>& value) const
{
    // The conversion to floats picks the Vec2 overload; without it this function would call
    // itself.
    SetUniform(location, math::Vec2(value));
}

void Shader::SetUniform(int location, const math::TVector3<double>& value) const
{
    SetUniform(location, math::Vec3(value));
}

void Shader::SetUniform(int location, const math::TVector4<double>& value) const
{
    SetUniform(location, math::TVector4<float>(value));
}

void Shader::SetUniform(int location, const math::Mat2& value) const
{
    // GL_TRUE says that value.m is stored row by row, its second float being row 0, column 1. GL's
    // own order is by columns, so GL_FALSE would send the transposed matrix. The larger matrices
    // follow the same rule.
    GL().UniformMatrix2fvARB(location, 1, GL_TRUE, value.m);
}

void Shader::SetUniform(int location, const math::Mat3& value) const
{
    GL().UniformMatrix3fvARB(location, 1, GL_TRUE, value.m);
}

void Shader::SetUniform(int location, const math::Mat4& value) const
{
    GL().UniformMatrix4fvARB(location, 1, GL_TRUE, value.m);
}

void Shader::SetUniform(int location, const util::VectorPOD<float>& values) const
{
    // The location is that of the array's first element. An empty list sends a count of 0 and
    // changes nothing.
    GL().Uniform1fvARB(location, int(values.size()), values.data());
}

void Shader::SetUniform(int location, const math::Vec2List& values) const
{
    // The count is in vectors, not floats: three Vec2 give 3, and GL reads six floats.
    GL().Uniform2fvARB(location, int(values.size()), reinterpret_cast<const float*>(values.data()));
}

void Shader::SetUniform(int location, const util::VectorPOD<math::Vec3>& values) const
{
    GL().Uniform3fvARB(location, int(values.size()), reinterpret_cast<const float*>(values.data()));
}

void Shader::SetUniform(int location, const math::Vec4List& values) const
{
    GL().Uniform4fvARB(location, int(values.size()), reinterpret_cast<const float*>(values.data()));
}

void Shader::DoBind() const
{
    CheckGLErrors();
    // Program 0, from a shader without sources, selects the fixed pipeline here.
    GL().UseProgramObjectARB(m_program);
    CheckGLErrors();
}

void Shader::DoUnbind() const
{
    CheckGLErrors();
    // Goes back to the fixed pipeline, not to a program that was in use before DoBind.
    GL().UseProgramObjectARB(0);
    CheckGLErrors();
}

} // namespace rendering
