// Draws the scene entities' images into a texture directory:
//   vexo_makeentityimages TEXTURE_DIR
// writes one RGBA PNG per entry of kImages, TEXTURE_DIR/<name>.png. The pictures are light grey
// artwork on transparent white that the entity's colour tints when it draws them, so white
// parts take the colour exactly and grey parts a darker shade of it. Each picture is a function
// of the point in its square, x and y from -1 to 1 with y upward (the image's top row at y = 1),
// sampled 4 x 4 times per texel; the row on which textures put their first row is the
// loader's business, and every picture here reads the same after a flip of y but for the
// motor's turning arrows, which are drawn the way they read on the screen, and the arrow,
// whose tip is the image's top row, where the loader puts texture coordinate t = 1.
//
// A new image is one function below and one row in kImages.
#include "ImageTool.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

const float kPi = 3.14159265358979f;

// Straight colour and coverage, each from 0 to 1.
struct Texel
{
    float grey = 1;
    float alpha = 0;
};

const Texel kClear = {1, 0};

Texel Opaque(float grey)
{
    return {grey, 1};
}

using Picture = Texel (*)(float x, float y);

struct ImageJob
{
    const char* name;
    int side;
    Picture picture;
};

float Radius(float x, float y)
{
    return std::hypot(x, y);
}

// The angle from +x, counter-clockwise, from 0 to 2 pi.
float Angle(float x, float y)
{
    const float angle = std::atan2(y, x);
    return angle < 0 ? angle + 2 * kPi : angle;
}

// A disc of the given radius around a point.
bool InDisc(float x, float y, float cx, float cy, float radius)
{
    return Radius(x - cx, y - cy) <= radius;
}

// The fixed joint's marker: a white disc with a grey rim and four grey weld seams on the
// diagonals; the middle stays white, so that it shows the tint unchanged.
Texel FixJoint(float x, float y)
{
    const float r = Radius(x, y);
    if (r > 0.95f)
        return kClear;
    if (r > 0.8f)
        return Opaque(0.7f);
    const bool seam = r > 0.35f && r < 0.65f && std::fabs(std::fabs(x) - std::fabs(y)) < 0.12f;
    return Opaque(seam ? 0.6f : 1);
}

// The selection ring along the square's edge, white so that the border colour decides.
Texel Ring(float x, float y)
{
    const float r = Radius(x, y);
    return r > 0.84f && r <= 0.98f ? Opaque(1) : kClear;
}

// The white disc behind the pin.
Texel HingeBackground(float x, float y)
{
    return Radius(x, y) <= 0.55f ? Opaque(1) : kClear;
}

// The inner disc, tinted with the shape beneath: white with a grey rim.
Texel HingeInner(float x, float y)
{
    const float r = Radius(x, y);
    if (r > 0.97f)
        return kClear;
    return Opaque(r > 0.84f ? 0.75f : 1);
}

// The pin: a dark axle and two balls on the x axis, which show how far it has turned.
Texel HingeBalls(float x, float y)
{
    if (InDisc(x, y, 0, 0, 0.24f))
        return Opaque(InDisc(x, y, -0.06f, 0.06f, 0.08f) ? 0.6f : 0.3f);
    if (InDisc(x, y, 0.68f, 0, 0.13f) || InDisc(x, y, -0.68f, 0, 0.13f))
        return Opaque(0.4f);
    return kClear;
}

// The motor pictures span twice the hinge: the inner disc covers their middle half.
const float kMotorInner = 0.5f;
const float kMotorOuter = 0.84f;
const int kMotorTeeth = 12;

// The motor housing: a grey band around the inner disc with teeth on its outside.
Texel HingeMotor(float x, float y)
{
    const float r = Radius(x, y);
    if (r < kMotorInner - 0.02f || r > 0.97f)
        return kClear;
    if (r <= kMotorOuter)
        return Opaque(0.85f);
    const float tooth = 2 * kPi / kMotorTeeth;
    const float phase = std::fmod(Angle(x, y), tooth) / tooth;
    return phase > 0.3f && phase < 0.7f ? Opaque(0.7f) : kClear;
}

// Two dark arrows on the housing's band, turning counter-clockwise: each a curved shaft from
// 20 to 130 degrees (and the same half a turn on) and a head to 160 degrees.
Texel TurningArrows(float x, float y)
{
    const float middle = 0.67f, shaftHalf = 0.04f, headHalf = 0.13f;
    const float start = 20 * kPi / 180, headStart = 130 * kPi / 180, tip = 160 * kPi / 180;
    const float angle = std::fmod(Angle(x, y), kPi);
    const float offset = std::fabs(Radius(x, y) - middle);
    if (angle >= start && angle < headStart && offset <= shaftHalf)
        return Opaque(0.25f);
    if (angle >= headStart && angle <= tip &&
        offset <= headHalf * (tip - angle) / (tip - headStart))
        return Opaque(0.25f);
    return kClear;
}

Texel HingeMotorCCW(float x, float y)
{
    return TurningArrows(x, y);
}

// The mirror image turns the other way.
Texel HingeMotorCW(float x, float y)
{
    return TurningArrows(x, -y);
}

// Two dark brake shoes pressed onto the band from left and right.
Texel HingeMotorBrake(float x, float y)
{
    const float r = Radius(x, y);
    const bool shoe = std::fabs(y) < 0.2f && r > 0.56f && r < 0.8f;
    return shoe ? Opaque(0.25f) : kClear;
}

// The distance from a point to the curve y = f(x), to first order: the vertical gap over the
// curve's slope.
float DistanceToCurve(float y, float curveY, float slope)
{
    return std::fabs(y - curveY) / std::sqrt(1 + slope * slope);
}

// One turn of the coil seen from the side, laid along x and repeated along it: the front
// wire white over the back wire in grey, both meeting themselves across the tile's edges.
Texel Spring(float x, float y)
{
    const float amplitude = 0.72f, halfWidth = 0.13f;
    const float phase = kPi * (x + 1);
    const float frontY = amplitude * std::cos(phase);
    const float slope = -amplitude * kPi * std::sin(phase);
    if (DistanceToCurve(y, frontY, slope) <= halfWidth)
        return Opaque(1);
    if (DistanceToCurve(y, -frontY, -slope) <= halfWidth)
        return Opaque(0.55f);
    return kClear;
}

// The eye at each end of a spring: a white disc with a grey rim around a dark pin.
Texel SpringAttachment(float x, float y)
{
    const float r = Radius(x, y);
    if (r > 0.92f)
        return kClear;
    if (r > 0.7f)
        return Opaque(0.6f);
    return Opaque(r < 0.25f ? 0.35f : 1);
}

// The pen: a white nib inside a grey ring, with a dark dot on the point it traces.
Texel Tracer(float x, float y)
{
    const float r = Radius(x, y);
    if (r < 0.14f)
        return Opaque(0.3f);
    if (r <= 0.5f)
        return Opaque(1);
    if (r > 0.68f && r <= 0.86f)
        return Opaque(0.7f);
    return kClear;
}

// The laser pen's body, drawn twice as long as wide with the beam leaving at +x: a white
// barrel in a grey rim, a dark muzzle at the front and a grey switch towards the back.
Texel LaserPen(float x, float y)
{
    const float ax = std::fabs(x), ay = std::fabs(y);
    if (ax > 0.96f || ay > 0.8f)
        return kClear;
    if (ax > 0.88f || ay > 0.64f)
        return Opaque(0.6f);
    if (x > 0.7f)
        return Opaque(0.3f);
    if (x > -0.5f && x < -0.2f && ay < 0.3f)
        return Opaque(0.7f);
    return Opaque(1);
}

// The plane tool's normal, also meant for the contact force arrows: pointing up, a shaft a
// third as wide as the picture along the lower 46 % of its height, then a head the full width
// at its neck that narrows to the tip at the top; white inside a grey rim.
Texel Arrow(float x, float y)
{
    const float v = (y + 1) / 2;
    const float neck = 0.46f;
    const float halfWidth = v < neck ? 0.3f : (1 - v) / (1 - neck);
    const float inside = halfWidth - std::fabs(x);
    if (inside < 0)
        return kClear;
    const float rim = 0.1f;
    const bool nearEnd = v < rim / 2 || (v < neck + rim / 2 && v > neck && std::fabs(x) > 0.3f);
    return Opaque(inside < rim || nearEnd ? 0.35f : 1);
}

// The rotate tool's pivot mark, turned with the rotation: a white ring and cross-hair, each
// edged in dark grey so that it reads on any sky, a dark dot on the pivot and a white head on
// the +x arm, which shows how far it has turned.
Texel RotateOrigo(float x, float y)
{
    const float r = Radius(x, y);
    const float edge = 0.05f;
    if (r > 0.95f)
        return kClear;
    if (r >= 0.7f)
        return Opaque(r < 0.7f + edge || r > 0.95f - edge ? 0.2f : 1);
    if (r < 0.13f)
        return Opaque(0.2f);
    const float headHalf = x > 0.3f ? 0.24f * (0.68f - x) / 0.38f : 0;
    if (std::fabs(y) <= headHalf)
        return Opaque(std::fabs(y) > headHalf - edge ? 0.2f : 1);
    const float arm = std::min(std::fabs(x), std::fabs(y));
    if (arm <= 0.07f)
        return Opaque(arm > 0.07f - edge / 2 ? 0.2f : 1);
    return kClear;
}

const ImageJob kImages[] = {
    {"fixjoint", 64, &FixJoint},
    {"ring", 64, &Ring},
    {"hinge_background", 64, &HingeBackground},
    {"hinge_inner", 64, &HingeInner},
    {"hinge_balls", 64, &HingeBalls},
    {"hinge_motor", 128, &HingeMotor},
    {"hinge_motor_cw", 128, &HingeMotorCW},
    {"hinge_motor_ccw", 128, &HingeMotorCCW},
    {"hinge_motor_brake", 128, &HingeMotorBrake},
    {"spring", 64, &Spring},
    {"spring_attachment", 32, &SpringAttachment},
    {"tracer", 64, &Tracer},
    {"laserpen", 64, &LaserPen},
    {"arrow", 64, &Arrow},
    {"rotate_origo", 64, &RotateOrigo},
};

const int kSamples = 4;

// RGBA rows, top row first. A texel's colour is the mean over its covered samples, white
// where none is, so that filtering never darkens an edge.
std::vector<unsigned char> Paint(int side, Picture picture)
{
    std::vector<unsigned char> pixels(size_t(side) * size_t(side) * 4);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
        {
            float coverage = 0, colour = 0;
            for (int j = 0; j < kSamples; ++j)
                for (int i = 0; i < kSamples; ++i)
                {
                    const float x = (float(column) + (float(i) + 0.5f) / kSamples) / side * 2 - 1;
                    const float y = 1 - (float(row) + (float(j) + 0.5f) / kSamples) / side * 2;
                    const Texel texel = picture(x, y);
                    coverage += texel.alpha;
                    colour += texel.alpha * texel.grey;
                }
            const float grey = coverage > 0 ? colour / coverage : 1;
            const float alpha = coverage / (kSamples * kSamples);
            unsigned char* pixel = &pixels[(size_t(row) * size_t(side) + size_t(column)) * 4];
            pixel[0] = pixel[1] = pixel[2] = static_cast<unsigned char>(std::lround(grey * 255));
            pixel[3] = static_cast<unsigned char>(std::lround(alpha * 255));
        }
    return pixels;
}

void WriteAll(const std::string& outputDir)
{
    for (const ImageJob& job : kImages)
        tools::WritePNG(outputDir + "/" + job.name + ".png", job.side,
                        Paint(job.side, job.picture));
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunImageTool(argc, argv, &WriteAll);
}
