#pragma once

#include "gui/Font.h"
#include "gui/GUI.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/Renderer.h"
#include "rendering/RenderingTestHelpers.h"
#include "rendering/TextureManager.h"
#include "support/LogCapture.h"
#include "util/FrameTime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace guitest
{

using Bytes = std::vector<unsigned char>;

// A scratch work directory, fresh image and texture managers, no default font and the GUI
// settings at their defaults, as at the start of a run.
class FontFixture : public renderingtest::WorkDirTest
{
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        // What the GUI's first construction loads (and misses) goes with the services.
        gui::GUI::GetInstance();
        Forget();
    }
    void TearDown() override
    {
        for (const script::VariablePtr& variable : gui::GUI::GetInstance()->GetVariables())
            variable->ResetToDefault();
        Forget();
        WorkDirTest::TearDown();
    }

    static void Forget()
    {
        util::Mentor<gui::Font>::s_default = gui::FontProxy();
        renderingtest::ForgetService<rendering::TextureManager>();
        renderingtest::ForgetService<rendering::ImageManager>();
        renderingtest::ForgetService<rendering::Renderer>();
        util::Mentor<rendering::Texture>::s_default = rendering::TextureProxy();
        g_frameTime = 0;
    }

    static void WriteBytes(const util::String& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }

    util::String FontPath(const util::String& name) const { return Files()->GetFontDir() + name; }

    // Writes NAME.raw and NAME.dat into the fonts directory; returns the font's handle.
    gui::FontProxy WriteFont(const util::String& name, const Bytes& sheet, const Bytes& widths)
    {
        Files()->CreateDirectories(Files()->GetFontDir());
        WriteBytes(FontPath(name + ".raw"), sheet);
        WriteBytes(FontPath(name + ".dat"), widths);
        return gui::Font::MakeMentor(FontPath(name + ".raw"), FontPath(name + ".dat"));
    }

    // A square sheet with every byte the same.
    static Bytes Sheet(size_t side, unsigned char value = 0) { return Bytes(side * side, value); }

    // 256 x 256, every texel of cell c holding c: a drawn glyph shows which cell it sampled.
    static Bytes CellSheet()
    {
        Bytes sheet(256 * 256);
        for (size_t y = 0; y < 256; ++y)
            for (size_t x = 0; x < 256; ++x)
                sheet[y * 256 + x] = static_cast<unsigned char>((y / 16) * 16 + x / 16);
        return sheet;
    }

    static gui::GUI& Settings() { return *gui::GUI::GetInstance(); }

    // Sets an attribute of the object through its name, as a script would.
    template <class Object, class T>
    static void SetAttrib(Object& object, const util::String& name, const T& value)
    {
        auto* attrib = dynamic_cast<script::TAttrib<T>*>(object.FindVariablePtr(name));
        ASSERT_TRUE(attrib) << name;
        attrib->Set(value);
    }

    // Sets a GUI setting through its attribute.
    template <class T> static void Set(const util::String& name, const T& value)
    {
        SetAttrib(Settings(), name, value);
    }

    testsupport::LogCapture m_log;
};

} // namespace guitest
