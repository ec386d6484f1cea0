#version 120
// One colour everywhere.
uniform vec4 Color;

void main()
{
    gl_FragColor = Color;
}
