#version 120
// A box's quad in its own frame: the texture coordinates are the local positions.
varying vec2 Local;

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    Local = gl_MultiTexCoord0.st;
}
