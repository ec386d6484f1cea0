/*
 * Runs the shared remake check on a table of names and sides, so that the entity image generator
 * has to give the committed pictures again.
 */
#include "RemadeImages.h"

namespace
{

// Square pictures: the side is width and height.
struct SquareImage
{
    const char* name;
    size_t side;
};

const SquareImage kImages[] = {
    {"fixjoint", 64},           {"ring", 64},
    {"hinge_background", 64},   {"hinge_inner", 64},
    {"hinge_balls", 64},        {"hinge_motor", 128},
    {"hinge_motor_cw", 128},    {"hinge_motor_ccw", 128},
    {"hinge_motor_brake", 128}, {"spring", 64},
    {"spring_attachment", 32},  {"tracer", 64},
    {"laserpen", 64},           {"arrow", 64},
    {"rotate_origo", 64},
};

TEST(EntityImagesTest, TheGeneratorMakesTheCommittedEntityImagesAgain)
{
    std::vector<apptest::CommittedImage> images;
    // The side is passed twice: {"spring_attachment", 32} becomes an image of 32 by 32.
    for (const SquareImage& image : kImages)
        images.push_back({image.name, image.side, image.side});
    apptest::ExpectRemade(VEXO_MAKEENTITYIMAGES, images);
}

} // namespace
