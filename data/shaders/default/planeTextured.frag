#version 120
// As "plane", with the inside (and the border when TexturedBorder) tinted by the texture at
// TexMatrix times the world point.
uniform vec4 InsideColor;
uniform vec4 BorderColor;
uniform float BorderWidth;
uniform bool TexturedBorder;
uniform float PixelSize;
uniform vec3 Plane;
uniform mat3 TexMatrix;
uniform sampler2D TexSampler;
varying vec2 World;

void main()
{
    float f = dot(Plane.xy, World) + Plane.z;
    float pixel = max(PixelSize, 1e-20);
    float coverage = clamp(0.5 - f / pixel, 0.0, 1.0);
    float inside = clamp(0.5 - (f + BorderWidth) / pixel, 0.0, 1.0);
    vec3 h = TexMatrix * vec3(World, 1.0);
    vec4 texel = texture2D(TexSampler, h.xy / h.z);
    vec4 border = TexturedBorder ? BorderColor * texel : BorderColor;
    vec4 color = mix(border, InsideColor * texel, inside);
    gl_FragColor = vec4(color.rgb, color.a * coverage);
}
