#version 120
// Places the vertex as the fixed-function pipeline would; Depth only moves it along z.
attribute float Depth;

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * (gl_Vertex + vec4(0.0, 0.0, Depth, 0.0));
}
