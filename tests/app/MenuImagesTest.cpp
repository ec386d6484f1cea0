#include "RemadeImages.h"

namespace
{

TEST(MenuImagesTest, TheGeneratorMakesTheCommittedPicturesAgain)
{
    apptest::ExpectRemade(VEXO_MAKEMENUIMAGES, {
                                                   {"down_arrow", 16, 16},
                                                   {"rightarrow", 16, 16},
                                                   {"zoom2scene", 16, 16},
                                                   {"center", 16, 16},
                                                   {"import_vexolet", 16, 16},
                                                   {"color", 16, 16},
                                                   {"erase", 16, 16},
                                                   {"mirror", 16, 16},
                                                   {"water", 16, 16},
                                                   {"springmenu", 16, 16},
                                                   {"hingemenu", 16, 16},
                                                   {"lasermenu", 16, 16},
                                                   {"info", 16, 16},
                                                   {"save", 16, 16},
                                                   {"tool_spring", 16, 16},
                                                   {"tool_laserpen", 16, 16},
                                                   {"navigator", 32, 32},
                                                   {"zoom", 32, 32},
                                                   {"logos/tarnelo_vexo_edition_16px", 68, 16},
                                                   {"logos/tarnelo_vexo_edition_stacked", 192, 144},
                                                   {"logos/orvanix", 124, 32},
                                               });
}

} // namespace
