#version 120
// The distance value a gives the signed world distance (2a - 1) DistScale to the outline,
// negative inside. The inside deeper than BorderWidth takes InsideColor, the band along the
// outline BorderColor; both edges are smoothed over one pixel centred on them.
uniform vec4 InsideColor;
uniform vec4 BorderColor;
uniform float BorderWidth;
uniform float PixelSize;
uniform float DistScale;
uniform sampler2D DistSampler;
varying vec2 Unit;

void main()
{
    float d = (2.0 * texture2D(DistSampler, Unit).a - 1.0) * DistScale;
    float pixel = max(PixelSize, 1e-20);
    float coverage = clamp(0.5 - d / pixel, 0.0, 1.0);
    float inside = clamp(0.5 - (d + BorderWidth) / pixel, 0.0, 1.0);
    vec4 color = mix(BorderColor, InsideColor, inside);
    gl_FragColor = vec4(color.rgb, color.a * coverage);
}
