/*
 * Saves a plot to disk either as comma-separated text or as a PNG picture. The text is built whole
 * in memory, one line of names and then one line per row, before a single file write. The picture
 * is drawn by DrawPlot into the window's buffer, read back and encoded, and written last. An error
 * before the write thus leaves the target file alone, and a std::exception on either way ends as a
 * logged warning and a result of false.
 */
#include <GL/gl.h>

#include "app/widgets/Plot.h"

#include "app/base/Language.h"
#include "app/base/Settings.h"
#include "gui/GUI.h"
#include "gui/Runtime.h"
#include "logging/Log.h"
#include "math/Vector4.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "util/FileSystem.h"
#include "util/VectorPOD.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <system_error>

namespace app
{

namespace
{

// Between double quotes, inner quotes doubled, when the name holds what would end its cell.
void AppendName(const util::String& name, util::String& text)
{
    if (name.find_first_of(",\"\r\n") == util::String::npos)
    {
        text += name;
        return;
    }
    // The name a "b", c becomes "a ""b"", c".
    text += '"';
    for (char c : name)
    {
        if (c == '"')
            text += '"';
        text += c;
    }
    text += '"';
}

// The shortest text that reads back as the same double, whatever the locale.
void AppendValue(double value, util::String& text)
{
    // The longest shortest-form double takes 24 characters, as in -2.2250738585072014e-308, so the
    // conversion fits and its error code needs no check. No terminating zero is written; the end
    // comes from the returned pointer.
    char buffer[32];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, written.ptr);
}

// Each x cell followed by a comma, commas between the y cells, a line break at the end.
template <class Cell>
void AppendLine(const std::vector<Plot::SourceList>& axes, Cell&& cell, util::String& text)
{
    // The names and the values both pass through here with their own cell writer, which keeps the
    // columns in the same order.
    for (const Plot::SourcePtr& source : axes[0])
    {
        cell(*source, text);
        text += ',';
    }
    for (size_t i = 0; i < axes[1].size(); ++i)
    {
        if (i > 0)
            text += ',';
        cell(*axes[1][i], text);
    }
    text += '\n';
}

// Leaves the GUI's 2D mode also when drawing throws.
class Scope2D
{
public:
    Scope2D(float width, float height) : m_gui(*gui::GUI::GetInstance())
    {
        // If this throws, the destructor does not run, so End2D follows only a Begin2D that
        // returned.
        m_gui.Begin2D(width, height);
    }
    ~Scope2D() { m_gui.End2D(); }
    // A copy would call End2D a second time.
    Scope2D(const Scope2D&) = delete;
    Scope2D& operator=(const Scope2D&) = delete;

private:
    gui::GUI& m_gui;
};

} // namespace

bool Plot::ExportCSV(const util::String& path) const
{
    size_t rows = 0;
    bool first = true;
    for (const SourceList& axis : m_sources)
        for (const SourcePtr& source : axis)
        {
            // The shortest source of both axes sets the row count. The flag is needed because 0 is
            // a valid minimum and cannot mean "not set yet"; without any source, rows stays 0.
            rows = first ? source->m_samples.size() : std::min(rows, source->m_samples.size());
            first = false;
        }
    try
    {
        const Language& language = *Language::GetInstance();
        util::String text;
        AppendLine(
            m_sources,
            [&language](const Source& source, util::String& line)
            { AppendName(language.Translate(source.m_source->GetName()), line); },
            text);
        // With 40 rows, a source of 100 samples is read from index 60 to 99. The subtraction
        // cannot wrap, as rows is no larger than any source's count.
        for (size_t r = 0; r < rows; ++r)
            AppendLine(
                m_sources,
                [rows, r](const Source& source, util::String& line)
                { AppendValue(source.m_samples[source.m_samples.size() - rows + r], line); },
                text);
        util::FileSystem::GetInstance()->WriteTextFile(path, text);
        return true;
    }
    catch (const std::exception& error)
    {
        logging::Log(logging::LOG_WARNING,
                     "Exporting the plot to \"" + path + "\" failed: " + error.what());
        return false;
    }
}

bool Plot::SaveImage(const util::String& path)
{
    // Rounds to the nearest pixel, halves upward: 300.5 becomes 301.
    const int width = int(std::floor(GetSize().x + 0.5f));
    const int height = int(std::floor(GetSize().y + 0.5f));
    const math::Vec2i window = gui::GetWindowParams().resolution;
    // The picture is read back from the window: pixels outside it are undefined.
    if (width < 1 || height < 1 || width > window.x || height > window.y)
    {
        logging::Log(logging::LOG_WARNING, "The plot's picture of " + std::to_string(width) +
                                               " x " + std::to_string(height) +
                                               " pixels does not fit the window");
        return false;
    }
    try
    {
        const rendering::KeepColor kept;
        // The viewport and the clear colour changed below belong to these attributes, and the
        // scope also ends when an exception passes through.
        const rendering::AttribScope attribs(GL_ALL_ATTRIB_BITS);
        rendering::GLFunctions& gl = rendering::GL();
        gl.Viewport(0, 0, width, height);
        util::VectorPOD<char> png;
        {
            // The block ends the 2D mode before the pixels are read back.
            const Scope2D mode(static_cast<float>(width), static_cast<float>(height));
            // An alpha of 0 leaves the background transparent when the PNG keeps its alpha
            // channel. The viewport does not limit the clear, which reaches beyond the picture's
            // area.
            gl.ClearColor(0, 0, 0, 0);
            gl.Clear(GL_COLOR_BUFFER_BIT);
            rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
            DrawPlot(float(width), float(height));
        }
        rendering::Renderer::GetInstance()->GrabScreenPNG(
            png, GetSettings().GetScreenshotsWithAlphaAttrib().Get());
        util::FileSystem::GetInstance()->WriteBinaryFile(path, png.data(), png.size());
        return true;
    }
    catch (const std::exception& error)
    {
        logging::Log(logging::LOG_WARNING,
                     "Saving the plot's picture to \"" + path + "\" failed: " + error.what());
    }
    catch (...)
    {
        // Reached when the thrown value is no std::exception and so has no message to add.
        logging::Log(logging::LOG_WARNING, "Saving the plot's picture to \"" + path + "\" failed");
    }
    return false;
}

} // namespace app
