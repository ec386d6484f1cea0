#pragma once

namespace rendering
{

// The context's OpenGL version as major * 10 + minor ("2.1 Mesa 23.2" gives 21), asked
// through the GL table; 0 without a context or a version text that starts with one.
int GLVersion();

// Whether glBlendColor with GL_CONSTANT_ALPHA is there: core since OpenGL 1.4, before that
// only in the imaging subset, which many drivers that have it do not list.
bool HasConstantBlendColor();

} // namespace rendering
