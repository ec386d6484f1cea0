#version 120
// A strip of a polyline: s runs across it from 0 on the right edge to the strip width t on
// the left edge.
varying vec2 Across;

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_FrontColor = gl_Color;
    Across = gl_MultiTexCoord0.st;
}
