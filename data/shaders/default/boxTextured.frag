#version 120
// A textured box: the texture matrix takes the local position to the image. The border is
// tinted image too unless TexturedBorder is off (an image with transparent pixels).
uniform vec4 InsideColor;
uniform vec4 BorderColor;
uniform float BorderWidth;
uniform int TexturedBorder;
uniform float PixelSize;
uniform vec2 HalfSize;
uniform sampler2D TexSampler;
uniform mat3 TexMatrix;
varying vec2 Local;

void main()
{
    vec2 inset = HalfSize - abs(Local);
    float edge = min(inset.x, inset.y);
    float coverage = clamp(edge / PixelSize + 0.5, 0.0, 1.0);
    float border = clamp((BorderWidth - edge) / PixelSize + 0.5, 0.0, 1.0);
    vec4 image = texture2D(TexSampler, (TexMatrix * vec3(Local, 1.0)).xy);
    vec4 inside = InsideColor * image;
    vec4 rim = TexturedBorder != 0 ? BorderColor * image : BorderColor;
    vec4 color = mix(inside, rim, border);
    gl_FragColor = vec4(color.rgb, color.a * coverage);
}
