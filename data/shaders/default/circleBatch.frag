#version 120
// A circle texture's alpha times the colour's, the colour's own red, green and blue: the
// fixed-function modulation of an alpha texture. Both textures are read everywhere, so that
// each keeps the level of detail it has alone.
uniform sampler2D CircleSampler;
uniform sampler2D CakeSampler;
varying vec4 Color;
varying float Cake;
varying vec2 TexCoord;

void main()
{
    float disc = texture2D(CircleSampler, TexCoord).a;
    float cake = texture2D(CakeSampler, TexCoord).a;
    gl_FragColor = vec4(Color.rgb, Color.a * (Cake > 0.5 ? cake : disc));
}
