/*
 * Sends values through Shader and ShaderVariable and checks the outcome against what GL itself
 * reports: uniform contents, name lookups, the current program and drawn pixels. UniformTest holds
 * the read-back helpers, which call GL directly so that a wrong answer from the wrapper cannot
 * confirm itself. ShaderVariableTest builds on it and puts counting functions into the GL table,
 * which lets its tests tell a remembered location from a new lookup. That counter is shared by the
 * whole file, so it is set to zero before each of those tests.
 */
#include "GLTestHelpers.h"
#include "ShaderTestHelpers.h"
#include "rendering/Shader.h"
#include "rendering/ShaderVariable.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using math::Vec3;
using math::Vec4;
using rendering::DefaultGL;
using rendering::GL;
using rendering::Shader;
using rendering::ShaderHandle;
using renderingtest::ShaderSource;
using util::String;

// One base name selects both stages: "flat" asks for "flat.vert" and "flat.frag". The caller owns
// the returned pointer, so it must go straight into a smart pointer or be handed over by a
// Mentor's load function.
Shader* MakeShader(const String& name)
{
    return new Shader(ShaderSource(name + ".vert"), ShaderSource(name + ".frag"), name);
}

class UniformTest : public renderingtest::GLWindowTest
{
protected:
    // The values GL holds for the current program's uniform.
    static std::vector<float> ReadBack(const Shader& shader, const char* name, size_t count)
    {
        // GL is told no buffer size and writes as many floats as the uniform's type has, so there
        // must be room for the largest, a 4x4 matrix with 16. The -99 fill makes a component that
        // GL left unwritten show up in the comparison.
        std::vector<float> values(16, -99.0f);
        const int location = glGetUniformLocationARB(shader.GetProgram(), name);
        EXPECT_NE(-1, location) << name;
        glGetUniformfvARB(shader.GetProgram(), location, values.data());
        // Cuts off the unused filler: for a vec2 the count is 2 and the other 14 entries go.
        values.resize(count);
        return values;
    }

    static int CurrentProgram()
    {
        // GL reports 0 when no program is current, so -1 can only mean that the query wrote
        // nothing.
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return program;
    }
};

// Each name is looked up through the Shader and through the raw GL call, and both must agree. A
// miss must return -1 and log exactly one error, while a hit must log nothing.
TEST_F(UniformTest, LocationsOfPresentAndMissingNames)
{
    const std::unique_ptr<Shader> shader(MakeShader("flat"));
    const struct
    {
        const char* name;
        bool uniform;
        // Null marks a row whose lookup must succeed.
        const char* error;
    } cases[] = {
        {"Color", true, nullptr},
        {"Depth", false, nullptr},
        {"Missing", true, "Uniform \"Missing\" not found in shader"},
        {"Missing", false, "Attribute \"Missing\" not found."},
        // An attribute is no uniform, and the other way round.
        {"Depth", true, "Uniform \"Depth\" not found in shader"},
        {"Color", false, "Attribute \"Color\" not found."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.uniform ? " as uniform" : " as attribute"));
        // Made anew for each row, so the entry count below covers this row's lookup alone.
        testsupport::LogCapture log;
        const int location =
            c.uniform ? shader->GetUniformLocation(c.name) : shader->GetAttributeLocation(c.name);
        const int expected = c.uniform ? glGetUniformLocationARB(shader->GetProgram(), c.name)
                                       : glGetAttribLocationARB(shader->GetProgram(), c.name);
        EXPECT_EQ(expected, location);
        if (!c.error)
        {
            EXPECT_NE(-1, location);
            EXPECT_TRUE(log.Entries().empty());
            continue;
        }
        EXPECT_EQ(-1, location);
        // Has to be an ASSERT: with no entry logged, the two lines below would index an empty
        // list.
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_EQ(logging::LOG_ERROR, log.Entries()[0].level);
        EXPECT_EQ(c.error, log.Entries()[0].text);
    }
}

// Each row sends one value through one SetUniform overload and reads it back as floats. GL
// converts on the query, so the integer 7 comes back as 7.0 and true as 1.0. The double variants
// use values that a float holds exactly, which allows comparison without a tolerance.
TEST_F(UniformTest, EveryValueTypeArrivesAsGiven)
{
    const std::unique_ptr<Shader> shader(MakeShader("uniforms"));
    using Set = void (*)(const Shader&, int);
    // GL's uniform query returns a single array element at a time, so an array row lists one
    // Element per index, such as "Weights[0]" to "Weights[2]".
    struct Element
    {
        const char* name;
        std::vector<float> values;
    };
    const struct
    {
        const char* name;
        // A lambda without captures converts to this plain function pointer. The argument type
        // inside each lambda picks the SetUniform overload, so changing a literal from 1.5 to 1.5f
        // would test a different one.
        Set set;
        std::vector<Element> readBack;
    } cases[] = {
        {"Count", [](const Shader& s, int at) { s.SetUniform(at, 7); }, {{"Count", {7}}}},
        {"Scale", [](const Shader& s, int at) { s.SetUniform(at, 0.25f); }, {{"Scale", {0.25f}}}},
        {"Scale", [](const Shader& s, int at) { s.SetUniform(at, 1.5); }, {{"Scale", {1.5f}}}},
        {"Enabled", [](const Shader& s, int at) { s.SetUniform(at, true); }, {{"Enabled", {1}}}},
        {"Enabled", [](const Shader& s, int at) { s.SetUniform(at, false); }, {{"Enabled", {0}}}},
        {"HalfSize",
         [](const Shader& s, int at) { s.SetUniform(at, Vec2(1, 2)); },
         {{"HalfSize", {1, 2}}}},
        {"HalfSize",
         [](const Shader& s, int at) { s.SetUniform(at, math::TVector2<double>(3, 4)); },
         {{"HalfSize", {3, 4}}}},
        {"Plane",
         [](const Shader& s, int at) { s.SetUniform(at, Vec3(1, 2, 3)); },
         {{"Plane", {1, 2, 3}}}},
        {"Plane",
         [](const Shader& s, int at) { s.SetUniform(at, math::TVector3<double>(4, 5, 6)); },
         {{"Plane", {4, 5, 6}}}},
        {"InsideColor",
         [](const Shader& s, int at) { s.SetUniform(at, Vec4(0.5f, 1, 2, 3)); },
         {{"InsideColor", {0.5f, 1, 2, 3}}}},
        {"InsideColor",
         [](const Shader& s, int at) { s.SetUniform(at, math::TVector4<double>(4, 5, 6, 7)); },
         {{"InsideColor", {4, 5, 6, 7}}}},
        // Matrices are given row by row; GL answers column by column.
        {"Turn",
         [](const Shader& s, int at) { s.SetUniform(at, math::Mat2(1, 2, 3, 4)); },
         {{"Turn", {1, 3, 2, 4}}}},
        {"TexMatrix",
         [](const Shader& s, int at) { s.SetUniform(at, math::Mat3(1, 2, 3, 4, 5, 6, 7, 8, 9)); },
         {{"TexMatrix", {1, 4, 7, 2, 5, 8, 3, 6, 9}}}},
        {"Frame",
         [](const Shader& s, int at)
         {
             // Filled in storage order, row by row, so row 0 is 0, 1, 2, 3 and column 0 is 0, 4,
             // 8, 12. That column is what GL returns first.
             math::Mat4 m;
             for (int i = 0; i < 16; ++i)
                 m.m[i] = float(i);
             s.SetUniform(at, m);
         },
         {{"Frame", {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}}}},
        {"Weights",
         [](const Shader& s, int at)
         {
             util::VectorPOD<float> list;
             for (float w : {0.5f, 1.5f, 2.5f})
                 list.push_back(w);
             s.SetUniform(at, list);
         },
         {{"Weights[0]", {0.5f}}, {"Weights[1]", {1.5f}}, {"Weights[2]", {2.5f}}}},
        {"Offsets",
         [](const Shader& s, int at)
         {
             math::Vec2List list;
             list.push_back(Vec2(1, 2));
             list.push_back(Vec2(3, 4));
             s.SetUniform(at, list);
         },
         {{"Offsets[0]", {1, 2}}, {"Offsets[1]", {3, 4}}}},
        {"Normals",
         [](const Shader& s, int at)
         {
             util::VectorPOD<Vec3> list;
             list.push_back(Vec3(1, 2, 3));
             list.push_back(Vec3(4, 5, 6));
             s.SetUniform(at, list);
         },
         {{"Normals[0]", {1, 2, 3}}, {"Normals[1]", {4, 5, 6}}}},
        {"Colors",
         [](const Shader& s, int at)
         {
             // The empty-list row that follows expects these same numbers to be still there, so
             // the two rows must stay next to each other in this order.
             math::Vec4List list;
             list.push_back(Vec4(1, 2, 3, 4));
             list.push_back(Vec4(5, 6, 7, 8));
             s.SetUniform(at, list);
         },
         {{"Colors[0]", {1, 2, 3, 4}}, {"Colors[1]", {5, 6, 7, 8}}}},
        // An empty list sends nothing: the values of the row before stay.
        {"Colors",
         [](const Shader& s, int at) { s.SetUniform(at, math::Vec4List()); },
         {{"Colors[0]", {1, 2, 3, 4}}, {"Colors[1]", {5, 6, 7, 8}}}},
    };
    // Uniform calls act on the current program, so the bind has to come before the first row.
    // Values stay in the program from row to row, which is why rows that share a name send
    // different values: Scale gets 0.25 and then 1.5, so a call that did nothing would be noticed.
    shader->Bind();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    {
        // Several rows share a name, so the row number is needed to tell them apart in a failure
        // message.
        SCOPED_TRACE("row " + std::to_string(i) + ": " + cases[i].name);
        // For an array, the bare name gives the location of its first element, from which the
        // whole list is sent.
        cases[i].set(*shader, shader->GetUniformLocation(cases[i].name));
        for (const Element& element : cases[i].readBack)
            EXPECT_EQ(element.values, ReadBack(*shader, element.name, element.values.size()))
                << element.name;
    }
    shader->Unbind();
    // A uniform call of the wrong type leaves the value alone and raises a GL error, which stays
    // recorded until it is asked for. One check after the loop therefore covers the rows together.
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

// Notes the current program after each bind and unbind and compares the whole sequence, so a wrong
// restore at any depth shows its position.
TEST_F(UniformTest, NestedBindsSelectTheOuterProgramAgain)
{
    const std::unique_ptr<Shader> a(MakeShader("flat")), b(MakeShader("uniforms"));
    // Binding this one makes program 0 current, the third entry of the sequence. It still takes
    // its place in the nesting: its unbind must bring back programB, not programA.
    const std::unique_ptr<Shader> inert(new Shader("", "", "[NAME MISSING]"));
    const int programA = int(a->GetProgram()), programB = int(b->GetProgram());
    std::vector<int> seen;
    a->Bind();
    seen.push_back(CurrentProgram());
    b->Bind();
    seen.push_back(CurrentProgram());
    inert->Bind();
    seen.push_back(CurrentProgram());
    inert->Unbind();
    seen.push_back(CurrentProgram());
    b->Unbind();
    seen.push_back(CurrentProgram());
    a->Unbind();
    seen.push_back(CurrentProgram());
    EXPECT_EQ((std::vector<int>{programA, programB, 0, programB, programA, 0}), seen);
}

// The colour of the bound shader reaches the pixels, and the fixed-function colour returns
// after the unbind.
TEST_F(UniformTest, BoundShaderDrawsWithItsUniforms)
{
    const std::unique_ptr<Shader> shader(MakeShader("flat"));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Blue is set before the shader is bound and not again, so the right quad can only be blue if
    // the unbind brings fixed-function drawing back.
    glColor4f(0, 0, 1, 1);
    // The two calls cover x from 0 to 32 and from 32 to 64. The pixels read at x 10 and x 50 lie
    // well away from the shared edge.
    const auto quad = [](float x0, float x1)
    {
        glBegin(GL_QUADS);
        glVertex2f(x0, 0);
        glVertex2f(x1, 0);
        glVertex2f(x1, 48);
        glVertex2f(x0, 48);
        glEnd();
    };
    shader->Bind();
    shader->SetUniform(shader->GetUniformLocation("Color"), Vec4(1, 0.5f, 0, 1));
    quad(0, 32);
    shader->Unbind();
    quad(32, 64);

    unsigned char left[4] = {}, right[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
    glReadPixels(50, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
    // The green value 0.5 becomes 0.5 * 255 = 127.5 in an 8-bit buffer and is expected as 128. The
    // bytes are widened to int so that a failure prints numbers instead of characters.
    EXPECT_EQ((std::vector<int>{255, 128, 0, 255}),
              (std::vector<int>{left[0], left[1], left[2], left[3]}));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}),
              (std::vector<int>{right[0], right[1], right[2], right[3]}));
    // The current colour is context state and would carry over into later drawing, so it goes back
    // to white, GL's initial value.
    glColor4f(1, 1, 1, 1);
}

// Counts the uniform and attribute lookups that reach the driver.
int s_lookups = 0;

// Puts wrappers in place of the two lookup functions; they count the call and pass it on, so tests
// still receive the driver's real locations.
class ShaderVariableTest : public UniformTest
{
protected:
    void SetUp() override
    {
        UniformTest::SetUp();
        // Reset after the base class's set-up, so that no lookup made there is counted.
        s_lookups = 0;
        // Must forward through DefaultGL(): going through GL() would reach this same lambda again
        // and recurse without end. It captures nothing, so the counter has to live at file scope.
        GL().GetUniformLocationARB = [](unsigned int program, const char* name)
        {
            ++s_lookups;
            return DefaultGL().GetUniformLocationARB(program, name);
        };
        GL().GetAttribLocationARB = [](unsigned int program, const char* name)
        {
            ++s_lookups;
            return DefaultGL().GetAttribLocationARB(program, name);
        };
    }

    // As a member it is constructed before SetUp changes the table and destroyed only after the
    // test has finished.
    renderingtest::ScopedGLTable m_table;
};

// Takes a uniform and an attribute on one shared handle through the same steps. The lookup count
// must go 1, 1, 2, 2: only the unload in the middle costs a second lookup.
TEST_F(ShaderVariableTest, LocationIsKeptUntilTheShaderIsUnloaded)
{
    const ShaderHandle handle(new util::Mentor<Shader>([] { return MakeShader("flat"); }));
    const util::SharedPtr<rendering::ShaderVariable> variables[] = {
        util::SharedPtr<rendering::ShaderVariable>(new rendering::Uniform(handle, "Color")),
        util::SharedPtr<rendering::ShaderVariable>(new rendering::Attribute(handle, "Depth"))};
    for (const auto& variable : variables)
    {
        // The second variable starts with the shader still loaded from the first one's pass, so
        // the count has to restart here to cover one variable only.
        s_lookups = 0;
        // The first lookup loads the shader.
        const int location = variable->GetLocation();
        ASSERT_TRUE(handle->m_resource);
        EXPECT_NE(-1, location);
        EXPECT_EQ(location, variable->GetLocation());
        // Two calls but one lookup: the second was answered from the stored location.
        EXPECT_EQ(1, s_lookups);

        // A load of a held shader changes nothing; an unload forgets the location.
        handle->Load();
        EXPECT_EQ(location, variable->GetLocation());
        EXPECT_EQ(1, s_lookups);
        handle->Unload();
        EXPECT_FALSE(handle->m_resource);
        // This one call both loads the shader again and asks the driver anew, raising the count to
        // 2.
        EXPECT_EQ(location, variable->GetLocation());
        EXPECT_EQ(2, s_lookups);
        EXPECT_TRUE(handle->m_resource);
        // With a shader already held, this too must keep the stored location, so the count stays
        // at 2.
        handle->ForceLoad();
        EXPECT_EQ(location, variable->GetLocation());
        EXPECT_EQ(2, s_lookups);
    }
}

// A result of -1 is not remembered. Two calls therefore mean two lookups and two log entries,
// unlike a found name, which is asked for once.
TEST_F(ShaderVariableTest, MissingNameIsAskedForAgainOnEveryCall)
{
    const ShaderHandle handle(new util::Mentor<Shader>([] { return MakeShader("flat"); }));
    rendering::Uniform uniform(handle, "Missing");
    testsupport::LogCapture log;
    EXPECT_EQ(-1, uniform.GetLocation());
    EXPECT_EQ(-1, uniform.GetLocation());
    EXPECT_EQ(2, s_lookups);
    EXPECT_EQ((util::StringList{"Uniform \"Missing\" not found in shader",
                                "Uniform \"Missing\" not found in shader"}),
              log.Texts());
}

TEST_F(ShaderVariableTest, HoldsItsHandleAndLeavesItsCallbacksWhenItDies)
{
    testsupport::LogCapture log;
    // An empty handle is refused in the constructor, so the mistake surfaces where the variable is
    // made and not at its first lookup.
    EXPECT_EQ("Tried to dereference a NULL SharedPtr",
              testsupport::ThrownText<std::runtime_error>(
                  [] { rendering::Uniform(ShaderHandle(), "Color"); }));

    const ShaderHandle handle(new util::Mentor<Shader>([] { return MakeShader("flat"); }));
    util::SharedPtr<rendering::ShaderVariable> variable(new rendering::Uniform(handle, "Color"));
    // One reference belongs to the local handle and one to the variable; resetting the variable
    // must bring the count back to 1.
    EXPECT_EQ(2, handle->GetRefCount());
    EXPECT_NE(-1, variable->GetLocation());
    variable.Reset(nullptr);
    EXPECT_EQ(1, handle->GetRefCount());
    // Its callbacks went with it: reloading reaches no dead variable.
    handle->Unload();
    handle->Load();

    // A handle whose last reference the variable held dies with it.
    util::WeakPtr<util::Mentor<Shader>> watched;
    {
        // Nothing owns the raw pointer until the temporary ShaderHandle takes it. Once that
        // temporary is gone, the variable's reference is the only one left, and the weak pointer
        // can watch without keeping the mentor alive.
        auto* mentor = new util::Mentor<Shader>([] { return MakeShader("flat"); });
        watched = mentor;
        const util::SharedPtr<rendering::ShaderVariable> only(
            new rendering::Attribute(ShaderHandle(mentor), "Depth"));
        EXPECT_NE(-1, only->GetLocation());
        EXPECT_TRUE(watched.Get());
    }
    EXPECT_FALSE(watched.Get());
}

} // namespace
