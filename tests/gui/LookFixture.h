#pragma once

#include "FontFixture.h"
#include "gui/LookAndFeel.h"
#include "gui/Runtime.h"

#include <filesystem>

namespace guitest
{

// The font fixture with the program's border images and the nine-piece fixtures of
// data/borders in the work directory's texture folder, and no look and feel or language yet.
class LookFixture : public FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        gui::LookAndFeel::s_instance = nullptr;
        namespace fs = std::filesystem;
        const fs::path guiTextures = Files()->GetDataTextureDir() + "gui";
        fs::create_directories(guiTextures);
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(fs::path(VEXO_TEXTURE_DIR) / "gui", guiTextures, options);
        fs::copy(renderingtest::DataPath("borders"), guiTextures, options);
    }
    void TearDown() override
    {
        gui::LookAndFeel::s_instance = nullptr;
        gui::SetTranslation(nullptr, nullptr);
        FontFixture::TearDown();
    }

    static gui::LookAndFeel& Look() { return *gui::LookAndFeel::GetInstance(); }
};

} // namespace guitest
