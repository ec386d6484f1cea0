#version 120
// Inside colour, border band and the smooth outer edge of a box from the distance to its
// nearest side; the quad is one pixel larger than the box on every side.
uniform vec4 InsideColor;
uniform vec4 BorderColor;
uniform float BorderWidth;
uniform float PixelSize;
uniform vec2 HalfSize;
varying vec2 Local;

void main()
{
    vec2 inset = HalfSize - abs(Local);
    float edge = min(inset.x, inset.y);
    float coverage = clamp(edge / PixelSize + 0.5, 0.0, 1.0);
    float border = clamp((BorderWidth - edge) / PixelSize + 0.5, 0.0, 1.0);
    vec4 color = mix(InsideColor, BorderColor, border);
    gl_FragColor = vec4(color.rgb, color.a * coverage);
}
