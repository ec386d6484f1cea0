#pragma once

#include "util/HashMap_Closed.h"
#include "util/Hashers.h"
#include "util/Mentor.h"
#include "util/Pointee.h"
#include "util/Singleton.h"
#include "util/String.h"

namespace rendering
{
class ImageRGBA32;
class Texture;
} // namespace rendering

namespace app
{

// Desaturated copies of icon textures by icon name (exact, case included), for the unselected
// and off looks of the tool icons and icon toggles. Each copy is made when its texture is
// first needed and again at every reload; the image manager's image stays as it was.
class GrayedTextureLoader : public util::Pointee, public util::Singleton<GrayedTextureLoader>
{
public:
    using TextureHandle = util::SharedPtr<util::Mentor<rendering::Texture>>;

    GrayedTextureLoader();
    ~GrayedTextureLoader() override;

    // The same handle for every call with the name; a missing image shows the default texture.
    TextureHandle Get(const util::String& name);
    // The handles' loader: the grayed image of "textures/" + name, or null without one.
    static rendering::Texture* LoadGrayed(const util::String& name);

private:
    util::HashMap_Closed<util::String, TextureHandle, util::DefaultHasher> m_cache;
};

// Each pixel's colour three quarters of the way to its luminance grey; alpha stays.
void GrayPixels(rendering::ImageRGBA32& image);

} // namespace app
