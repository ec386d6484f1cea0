#version 120
// As "polygon", with the inside (and the border when TexturedBorder) tinted by the texture,
// which TexMatrix addresses from the unit coordinate.
uniform vec4 InsideColor;
uniform vec4 BorderColor;
uniform float BorderWidth;
uniform bool TexturedBorder;
uniform float PixelSize;
uniform float DistScale;
uniform sampler2D DistSampler;
uniform sampler2D TexSampler;
uniform mat3 TexMatrix;
varying vec2 Unit;

void main()
{
    float d = (2.0 * texture2D(DistSampler, Unit).a - 1.0) * DistScale;
    float pixel = max(PixelSize, 1e-20);
    float coverage = clamp(0.5 - d / pixel, 0.0, 1.0);
    float inside = clamp(0.5 - (d + BorderWidth) / pixel, 0.0, 1.0);
    vec3 h = TexMatrix * vec3(Unit, 1.0);
    vec4 texel = texture2D(TexSampler, h.xy / h.z);
    vec4 border = TexturedBorder ? BorderColor * texel : BorderColor;
    vec4 color = mix(border, InsideColor * texel, inside);
    gl_FragColor = vec4(color.rgb, color.a * coverage);
}
