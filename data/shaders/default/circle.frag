#version 120
// Disc, border ring and cake wedge around local +x, each edge smoothed over one pixel.
// CakeSize is the wedge's half angle over pi; negative for none.
uniform vec4 InsideColor;
uniform vec4 BorderColor;
uniform float BorderWidth;
uniform float PixelSize;
uniform float Radius;
uniform vec4 CakeSlizeColor;
uniform float CakeSize;
varying vec2 Local;

void main()
{
    float d = length(Local);
    float coverage = clamp((Radius - d) / PixelSize + 0.5, 0.0, 1.0);
    float border = clamp((d - (Radius - BorderWidth)) / PixelSize + 0.5, 0.0, 1.0);
    vec4 color = mix(InsideColor, BorderColor, border);
    if (CakeSize > 0.0)
    {
        float angle = abs(atan(Local.y, Local.x));
        float wedge = clamp((CakeSize * 3.14159265 - angle) * d / PixelSize + 0.5, 0.0, 1.0);
        color = mix(color, CakeSlizeColor, wedge);
    }
    gl_FragColor = vec4(color.rgb, color.a * coverage);
}
