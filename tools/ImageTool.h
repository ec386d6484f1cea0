#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tools
{

struct Colour
{
    float r, g, b;
};

// A figure's colour at a point, or none (alpha 0).
struct Paint
{
    Colour colour;
    float alpha;
};

// RGBA rows of a width x height picture, top row first: each texel the mean colour of its
// samples x samples points (x right and y down in pixels from the top-left corner), weighted
// by their alpha, and their mean alpha.
std::vector<unsigned char> PaintSupersampled(int width, int height, int samples,
                                             const std::function<Paint(float x, float y)>& at);

// Writes a square RGBA image (rows top first, 4 bytes a texel) as an 8-bit RGBA PNG; throws
// std::runtime_error naming the path when the file cannot be written.
void WritePNG(const std::string& path, int side, const std::vector<unsigned char>& pixels);
// The same for a picture width x height.
void WritePNG(const std::string& path, int width, int height,
              const std::vector<unsigned char>& pixels);

// The main program of an image tool taking TEXTURE_DIR: runs writeAll on the directory
// (made first) and answers the exit code, 2 for a wrong call, 1 with the error on standard
// error when writing failed.
int RunImageTool(int argc, char** argv, void (*writeAll)(const std::string& outputDir));

} // namespace tools
