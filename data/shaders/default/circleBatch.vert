#version 120
// Circles drawn together: each vertex carries its square's corner in the circle's own frame,
// the colour, whether the square shows the cake, the texture coordinates and the whole matrix
// from the circle's frame to clip space, the product that a circle drawn alone would have.
varying vec4 Color;
varying float Cake;
varying vec2 TexCoord;

void main()
{
    mat4 toClip = mat4(gl_MultiTexCoord3, gl_MultiTexCoord4, gl_MultiTexCoord5,
                       gl_MultiTexCoord6);
    gl_Position = toClip * gl_Vertex;
    Color = gl_MultiTexCoord0;
    Cake = gl_MultiTexCoord1.x;
    TexCoord = gl_MultiTexCoord2.st;
}
