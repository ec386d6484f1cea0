#version 120
// The square of half size SquareScale * Radius around a disc; TexMatrix takes its texture
// coordinates through the local position to the image.
uniform float Radius;
uniform float SquareScale;
uniform mat3 TexMatrix;
varying vec2 Local;
varying vec2 ImageCoord;

void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    Local = (gl_MultiTexCoord0.st * 2.0 - 1.0) * SquareScale * Radius;
    ImageCoord = (TexMatrix * vec3(gl_MultiTexCoord0.st, 1.0)).xy;
}
