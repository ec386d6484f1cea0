#version 120
// One uniform of every kind the shader code sets; each adds to the colour, so that none is
// optimised away and every one can be read back.
uniform int Count;
uniform float Scale;
uniform bool Enabled;
uniform vec2 HalfSize;
uniform vec3 Plane;
uniform vec4 InsideColor;
uniform mat2 Turn;
uniform mat3 TexMatrix;
uniform mat4 Frame;
uniform float Weights[3];
uniform vec2 Offsets[2];
uniform vec3 Normals[2];
uniform vec4 Colors[2];

void main()
{
    float sum = float(Count) + Scale + (Enabled ? 1.0 : 0.0);
    sum += HalfSize.x + Plane.y + InsideColor.z;
    sum += (Turn * HalfSize).x + (TexMatrix * Plane).y + (Frame * InsideColor).w;
    sum += Weights[0] + Weights[1] + Weights[2];
    sum += Offsets[0].x + Offsets[1].y + Normals[0].z + Normals[1].x + Colors[0].w + Colors[1].y;
    gl_FragColor = vec4(sum);
}
