#version 120
// The map box's quad: the unit coordinate addresses the distance texture.
varying vec2 Unit;

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    Unit = gl_MultiTexCoord0.st;
}
