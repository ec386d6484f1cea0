#pragma once

#include "math/Matrix2.h"
#include "math/Matrix3.h"
#include "math/Matrix4.h"
#include "math/Vec2List.h"
#include "math/Vec4List.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "util/Pointee.h"
#include "util/StackedBind.h"
#include "util/String.h"
#include "util/VectorPOD.h"

namespace rendering
{

// Returns when the driver offers the shader extensions and every entry point shaders use;
// otherwise throws FatalException naming the first missing one.
void AssertShaderSupport();

// Compiles one stage (GL_VERTEX_SHADER_ARB or GL_FRAGMENT_SHADER_ARB) and answers its object;
// the name only labels the log. Throws BadDataException.
unsigned int LoadShader(int type, const util::String& source, const util::String& name);

// A linked GLSL program of at most one vertex and one fragment stage. Built from two empty
// sources it has no program at all, and binding it leaves the fixed-function pipeline on.
// Binds nest through the shader bind stack; all of it runs on the thread of the GL context.
class Shader : public util::Pointee, public util::StackedBind<Shader>
{
public:
    // Throws FatalException or BadDataException; a failed build leaves no GL object behind.
    Shader(const util::String& vertexSource, const util::String& fragmentSource,
           const util::String& name);
    ~Shader() override;

    unsigned int GetProgram() const { return m_program; }
    const util::String& GetName() const { return m_name; }

    // -1 when the program lacks the name (logged) or there is no program (silent). Nothing is
    // cached: every call asks GL.
    int GetUniformLocation(const util::String& name) const;
    int GetAttributeLocation(const util::String& name) const;

    // The value goes to the program that is current at the given location: the caller binds
    // this shader first. Matrices are sent row by row; lists send their element count.
    void SetUniform(int location, const int& value) const;
    void SetUniform(int location, const float& value) const;
    void SetUniform(int location, const double& value) const;
    void SetUniform(int location, const bool& value) const;
    void SetUniform(int location, const math::Vec2& value) const;
    void SetUniform(int location, const math::Vec3& value) const;
    void SetUniform(int location, const math::TVector4<float>& value) const;
    void SetUniform(int location, const math::TVector2<double>& value) const;
    void SetUniform(int location, const math::TVector3<double>& value) const;
    void SetUniform(int location, const math::TVector4<double>& value) const;
    void SetUniform(int location, const math::Mat2& value) const;
    void SetUniform(int location, const math::Mat3& value) const;
    void SetUniform(int location, const math::Mat4& value) const;
    void SetUniform(int location, const util::VectorPOD<float>& values) const;
    void SetUniform(int location, const math::Vec2List& values) const;
    void SetUniform(int location, const util::VectorPOD<math::Vec3>& values) const;
    void SetUniform(int location, const math::Vec4List& values) const;

protected:
    void DoBind() const override;
    void DoUnbind() const override;

private:
    // The location through the GL entry; kind + " \"name\"" + missing is logged when there
    // is none.
    int Lookup(int (*entry)(unsigned int, const char*), const util::String& name, const char* kind,
               const char* missing) const;

    unsigned int m_program;
    util::String m_name;
};

} // namespace rendering
