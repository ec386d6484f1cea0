#version 120
// The square of half size SquareScale * Radius around a disc; its texture coordinates run
// from 0 to 1 across it.
uniform float Radius;
uniform float SquareScale;
varying vec2 Local;

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    Local = (gl_MultiTexCoord0.st * 2.0 - 1.0) * SquareScale * Radius;
}
