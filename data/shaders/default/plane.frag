#version 120
// f = n.p + d of Plane (nx, ny, d): InsideColor where f < -BorderWidth, BorderColor up to the
// line, nothing beyond; both edges are smoothed over one pixel centred on them.
uniform vec4 InsideColor;
uniform vec4 BorderColor;
uniform float BorderWidth;
uniform float PixelSize;
uniform vec3 Plane;
varying vec2 World;

void main()
{
    float f = dot(Plane.xy, World) + Plane.z;
    float pixel = max(PixelSize, 1e-20);
    float coverage = clamp(0.5 - f / pixel, 0.0, 1.0);
    float inside = clamp(0.5 - (f + BorderWidth) / pixel, 0.0, 1.0);
    vec4 color = mix(BorderColor, InsideColor, inside);
    gl_FragColor = vec4(color.rgb, color.a * coverage);
}
