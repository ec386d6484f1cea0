#pragma once

#include "rendering/Image.h"

#include <cstdint>

namespace rendering
{

// What the images of one scene (those ImageManager loads CONFINED) may decode to in all:
// sixteen textures each under the cap of one image must not take the memory of sixteen caps.
// An image beyond it is refused, with one warning a budget.
constexpr uint64_t DEFAULT_SCENE_PIXEL_BUDGET = 4 * ImageRGBA32::MAX_PIXELS;
void SetScenePixelBudget(uint64_t pixels);
// A scene load starts: its images have the whole budget.
void StartSceneImageBudget();

} // namespace rendering
