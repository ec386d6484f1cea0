#version 120
// The strip is one pixel wider than the line: a fragment's alpha is the share of its pixel
// that the line covers, from its distance to the nearer edge of the strip.
uniform float PixelSize;
varying vec2 Across;

void main()
{
    float edgeDistance = min(Across.x, Across.y - Across.x);
    float coverage = clamp(edgeDistance / PixelSize, 0.0, 1.0);
    gl_FragColor = vec4(gl_Color.rgb, gl_Color.a * coverage);
}
