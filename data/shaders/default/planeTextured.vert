#version 120
// The band's points come with their world coordinates as texture coordinates.
varying vec2 World;

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    World = gl_MultiTexCoord0.st;
}
