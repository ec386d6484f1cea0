#version 120
// The "box" shader's colours, with its uniforms brought by the vertices: Shape holds the
// half size, the border width and the pixel size.
varying vec2 Local;
varying vec4 InsideColor;
varying vec4 BorderColor;
varying vec4 Shape;

void main()
{
    vec2 HalfSize = Shape.xy;
    float BorderWidth = Shape.z;
    float PixelSize = Shape.w;
    vec2 inset = HalfSize - abs(Local);
    float edge = min(inset.x, inset.y);
    float coverage = clamp(edge / PixelSize + 0.5, 0.0, 1.0);
    float border = clamp((BorderWidth - edge) / PixelSize + 0.5, 0.0, 1.0);
    vec4 color = mix(InsideColor, BorderColor, border);
    gl_FragColor = vec4(color.rgb, color.a * coverage);
}
