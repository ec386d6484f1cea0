#version 120
// A textured disc with its border ring; the border is tinted image too unless
// TexturedBorder is off (an image with transparent pixels). CakeSize is negative here.
uniform vec4 InsideColor;
uniform vec4 BorderColor;
uniform float BorderWidth;
uniform int TexturedBorder;
uniform float PixelSize;
uniform float Radius;
uniform vec4 CakeSlizeColor;
uniform float CakeSize;
uniform sampler2D TexSampler;
varying vec2 Local;
varying vec2 ImageCoord;

void main()
{
    float d = length(Local);
    float coverage = clamp((Radius - d) / PixelSize + 0.5, 0.0, 1.0);
    float border = clamp((d - (Radius - BorderWidth)) / PixelSize + 0.5, 0.0, 1.0);
    vec4 image = texture2D(TexSampler, ImageCoord);
    vec4 rim = TexturedBorder != 0 ? BorderColor * image : BorderColor;
    vec4 color = mix(InsideColor * image, rim, border);
    if (CakeSize > 0.0)
    {
        float angle = abs(atan(Local.y, Local.x));
        float wedge = clamp((CakeSize * 3.14159265 - angle) * d / PixelSize + 0.5, 0.0, 1.0);
        color = mix(color, CakeSlizeColor, wedge);
    }
    gl_FragColor = vec4(color.rgb, color.a * coverage);
}
