/*
 * Helpers for tests of code that draws through the table of GL function pointers returned by
 * rendering::GL(). The recorder copies the table, swaps many of its entries for functions that
 * write each call down as text, and puts the copy back when destroyed; a test runs drawing code in
 * between and compares the text. The replacements are plain functions, so they reach the recorder
 * through one static pointer, which allows one live recorder at a time. The other helpers reset a
 * singleton, restore a table edited by hand, and open a window before the test body runs.
 */
#pragma once

#include "rendering/GL.h"
#include "support/GLWindow.h"
#include "util/Singleton.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace renderingtest
{

// Each test starts without the service, as it would in a process of its own.
template <class T> void ForgetService()
{
    util::Singleton<T>::s_instance = util::SharedPtr<T>();
    util::Singleton<T>::s_created = 0;
}

// Puts recorders into the GL table while it lives, one line of text a call ("Vertex2f 1 2");
// with forward set the saved entries run too, so that a real context sees the calls.
class GLRecorder
{
public:
    // The table is copied in the initialiser list, before the body replaces anything, so m_saved
    // holds the earlier entries. Entries not replaced below keep working as before and leave no
    // text.
    explicit GLRecorder(bool forward = false) : m_saved(rendering::GL()), m_forward(forward)
    {
        // Set before the first entry is replaced, because the replacements dereference it. The
        // lambdas capture nothing, which is what lets them convert to plain function pointers.
        s_active = this;
        rendering::GLFunctions& gl = rendering::GL();
        gl.Begin = [](unsigned int mode)
        {
            Add("Begin " + std::to_string(mode));
            // Forwarding goes through the saved copy; calling through rendering::GL() would enter
            // this same lambda again without end.
            if (s_active->m_forward)
                s_active->m_saved.Begin(mode);
        };
        gl.End = []
        {
            Add("End");
            if (s_active->m_forward)
                s_active->m_saved.End();
        };
        gl.Vertex2f = [](float x, float y)
        {
            Add("Vertex2f " + Number(x) + " " + Number(y));
            if (s_active->m_forward)
                s_active->m_saved.Vertex2f(x, y);
        };
        gl.TexCoord2f = [](float s, float t)
        {
            Add("TexCoord2f " + Number(s) + " " + Number(t));
            if (s_active->m_forward)
                s_active->m_saved.TexCoord2f(s, t);
        };
        // Written by hand to show the four components, where Hook would print the pointer as "*".
        // The pointer must address four floats even when not forwarding.
        gl.Color4fv = [](const float* c)
        {
            Add("Color4fv " + Number(c[0]) + " " + Number(c[1]) + " " + Number(c[2]) + " " +
                Number(c[3]));
            if (s_active->m_forward)
                s_active->m_saved.Color4fv(c);
        };
        // The output pointer is left out of the text. Without forwarding nothing is written to
        // values, so the caller sees what it had put there.
        gl.GetIntegerv = [](unsigned int name, int* values)
        {
            Add("GetIntegerv " + std::to_string(name));
            if (s_active->m_forward)
                s_active->m_saved.GetIntegerv(name, values);
        };
        gl.PixelStorei = [](unsigned int name, int value)
        {
            Add("PixelStorei " + std::to_string(name) + " " + std::to_string(value));
            if (s_active->m_forward)
                s_active->m_saved.PixelStorei(name, value);
        };
        // Records the six numbers but not the buffer, which stays untouched unless the call is
        // forwarded.
        gl.ReadPixels = [](int x, int y, int width, int height, unsigned int format,
                           unsigned int type, void* pixels)
        {
            Add("ReadPixels " + std::to_string(x) + " " + std::to_string(y) + " " +
                std::to_string(width) + " " + std::to_string(height) + " " +
                std::to_string(format) + " " + std::to_string(type));
            if (s_active->m_forward)
                s_active->m_saved.ReadPixels(x, y, width, height, format, type, pixels);
        };
        // From here the text is built from the entry's own signature. The string is the name that
        // appears in the text, so it has to be kept in step with the member by hand.
        Hook<&rendering::GLFunctions::ClearColor>("ClearColor");
        Hook<&rendering::GLFunctions::ClearStencil>("ClearStencil");
        Hook<&rendering::GLFunctions::Clear>("Clear");
        Hook<&rendering::GLFunctions::GetString>("GetString");
        Hook<&rendering::GLFunctions::GenTextures>("GenTextures");
        Hook<&rendering::GLFunctions::DeleteTextures>("DeleteTextures");
        Hook<&rendering::GLFunctions::BindTexture>("BindTexture");
        Hook<&rendering::GLFunctions::TexImage2D>("TexImage2D");
        Hook<&rendering::GLFunctions::Build2DMipmaps>("Build2DMipmaps");
        Hook<&rendering::GLFunctions::TexParameteri>("TexParameteri");
        Hook<&rendering::GLFunctions::ActiveTextureARB>("ActiveTextureARB");
        Hook<&rendering::GLFunctions::CopyTexSubImage2D>("CopyTexSubImage2D");
        Hook<&rendering::GLFunctions::GetTexImage>("GetTexImage");
        Hook<&rendering::GLFunctions::GetTexLevelParameteriv>("GetTexLevelParameteriv");
        Hook<&rendering::GLFunctions::PushAttrib>("PushAttrib");
        Hook<&rendering::GLFunctions::PopAttrib>("PopAttrib");
        Hook<&rendering::GLFunctions::Enable>("Enable");
        Hook<&rendering::GLFunctions::Disable>("Disable");
        Hook<&rendering::GLFunctions::BlendFunc>("BlendFunc");
        Hook<&rendering::GLFunctions::AlphaFunc>("AlphaFunc");
        Hook<&rendering::GLFunctions::MatrixMode>("MatrixMode");
        Hook<&rendering::GLFunctions::PushMatrix>("PushMatrix");
        Hook<&rendering::GLFunctions::PopMatrix>("PopMatrix");
        Hook<&rendering::GLFunctions::LoadIdentity>("LoadIdentity");
        Hook<&rendering::GLFunctions::Ortho>("Ortho");
        Hook<&rendering::GLFunctions::Translatef>("Translatef");
        Hook<&rendering::GLFunctions::Scalef>("Scalef");
        Hook<&rendering::GLFunctions::Rotatef>("Rotatef");

        // A matrix is passed as a pointer, so this gives "MultMatrixf *" and the sixteen values do
        // not show.
        Hook<&rendering::GLFunctions::MultMatrixf>("MultMatrixf");
        Hook<&rendering::GLFunctions::LoadMatrixf>("LoadMatrixf");
        Hook<&rendering::GLFunctions::StencilFunc>("StencilFunc");
        Hook<&rendering::GLFunctions::StencilOp>("StencilOp");
        Hook<&rendering::GLFunctions::ColorMask>("ColorMask");
        Hook<&rendering::GLFunctions::DepthMask>("DepthMask");
        Hook<&rendering::GLFunctions::TexEnvi>("TexEnvi");
        Hook<&rendering::GLFunctions::MultiTexCoord2fARB>("MultiTexCoord2fARB");
        Hook<&rendering::GLFunctions::BlendColor>("BlendColor");
        Hook<&rendering::GLFunctions::DepthFunc>("DepthFunc");
        Hook<&rendering::GLFunctions::LineWidth>("LineWidth");
        Hook<&rendering::GLFunctions::PointSize>("PointSize");
        Hook<&rendering::GLFunctions::UseProgramObjectARB>("UseProgramObjectARB");
        Hook<&rendering::GLFunctions::Uniform1iARB>("Uniform1iARB");
        Hook<&rendering::GLFunctions::Uniform1fARB>("Uniform1fARB");
        Hook<&rendering::GLFunctions::Uniform3fvARB>("Uniform3fvARB");
        Hook<&rendering::GLFunctions::Uniform4fvARB>("Uniform4fvARB");
    }
    ~GLRecorder()
    {
        // Restores the whole table, including entries changed by others in the meantime. It comes
        // before s_active is cleared, so no replacement is left in the table with a null recorder.
        rendering::GL() = m_saved;
        s_active = nullptr;
    }
    // A copy's destructor would restore the table and clear s_active while the first recorder was
    // still in use.
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    // The reference is to the live list: later calls extend it and Clear empties it, so copy it to
    // keep a snapshot.
    const std::vector<std::string>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }

    // "%g" keeps the short exact values the tests use readable.
    static std::string Number(float value)
    {
        // "%g" gives six significant digits: 0.1f becomes "0.1", and 1234567 becomes
        // "1.23457e+06". The longest results fit easily in 32 characters.
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(value));
        return text;
    }

private:
    static void Add(const std::string& call) { s_active->m_calls.push_back(call); }

    // Numbers as they are, pointers as "*".
    static std::string Argument(int value) { return std::to_string(value); }
    static std::string Argument(unsigned int value) { return std::to_string(value); }
    static std::string Argument(float value) { return Number(value); }
    // Narrowed to float first, so a double and a float of the same value print alike.
    static std::string Argument(double value) { return Number(float(value)); }
    // Other object pointers convert to this overload; what they point to is never read.
    static std::string Argument(const void*) { return "*"; }
    static std::string Argument(int*) { return "*"; }

    // The recorder of one entry: its name and arguments, then the saved entry if forwarding.
    template <auto Entry> struct Recorder;
    // Matches a pointer to a table member and deduces its return and argument types. Each member
    // yields a separate type, so two entries with equal signatures still have their own Call and
    // s_name.
    template <class R, class... Args, R (*rendering::GLFunctions::*Entry)(Args...)>
    struct Recorder<Entry>
    {
        static R Call(Args... args)
        {
            // The fold appends the arguments from left to right, each after a space: Enable(5)
            // gives "Enable 5", and an entry without arguments gives just its name.
            std::string text = s_name;
            ((text += " " + Argument(args)), ...);
            Add(text);
            if (s_active->m_forward)
                return (s_active->m_saved.*Entry)(args...);
            // Without forwarding the caller gets a zero value: null for a pointer, 0 for a number,
            // nothing for void.
            return R();
        }
        static inline const char* s_name = "";
    };

    template <auto Entry> static void Hook(const char* name)
    {
        // The name is set before the entry is installed, so the first recorded call already
        // carries it.
        Recorder<Entry>::s_name = name;
        rendering::GL().*Entry = &Recorder<Entry>::Call;
    }

    static inline GLRecorder* s_active = nullptr;
    rendering::GLFunctions m_saved;
    bool m_forward;
    std::vector<std::string> m_calls;
};

// Puts the GL table back as it was when it goes, for tests that replace entries by hand.
class ScopedGLTable
{
public:
    // Takes its copy at construction, so declare it before replacing entries.
    ScopedGLTable() : m_saved(rendering::GL()) {}
    ~ScopedGLTable() { rendering::GL() = m_saved; }
    ScopedGLTable(const ScopedGLTable&) = delete;
    ScopedGLTable& operator=(const ScopedGLTable&) = delete;

private:
    rendering::GLFunctions m_saved;
};

// A 64 x 48 window for the test, with the GL-loaded flag set as the runtime core sets it.
class GLWindowTest : public testing::Test
{
protected:
    void SetUp() override { OpenWindow(64, 48, 32); }

    // A failed ASSERT_TRUE returns from this function alone. In SetUp that makes GoogleTest skip
    // the test body, but a test that calls this itself carries on unless it checks for the
    // failure.
    void OpenWindow(int width, int height, int bitsPerPixel)
    {
        ASSERT_TRUE(m_window.Open(width, height, bitsPerPixel)) << m_window.Failure();
        rendering::SetGLLoaded();
    }

    // GoogleTest builds a new fixture for each test, so tests do not share this window object.
    testsupport::GLWindow m_window;
};

} // namespace renderingtest
