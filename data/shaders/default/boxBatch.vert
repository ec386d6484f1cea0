#version 120
// Boxes drawn together: each vertex carries its box's corner in the box's own frame, the
// box's colours and size, and the whole matrix from the box's frame to clip space, the
// product that a box drawn alone would have in gl_ModelViewProjectionMatrix.
varying vec2 Local;
varying vec4 InsideColor;
varying vec4 BorderColor;
varying vec4 Shape;

void main()
{
    mat4 toClip = mat4(gl_MultiTexCoord3, gl_MultiTexCoord4, gl_MultiTexCoord5,
                       gl_MultiTexCoord6);
    gl_Position = toClip * gl_Vertex;
    Local = gl_Vertex.xy;
    InsideColor = gl_MultiTexCoord0;
    BorderColor = gl_MultiTexCoord1;
    Shape = gl_MultiTexCoord2;
}
