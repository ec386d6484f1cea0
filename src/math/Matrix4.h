#pragma once

#include "math/Matrix3.h"

namespace math
{

// Row-major like the other matrices; used only to talk to OpenGL, which is column-major.
template <class T> struct TMatrix4
{
    T m[16];

    constexpr TMatrix4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

    T& operator()(int r, int c) { return m[r * 4 + c]; }
    const T& operator()(int r, int c) const { return m[r * 4 + c]; }
};

using Mat4 = TMatrix4<float>;

// The 2D transform in the x-y plane, z passed through.
inline Mat4 ToMat4(const Mat3& a)
{
    Mat4 result;
    result.m[0] = a.m[0];
    result.m[1] = a.m[1];
    result.m[3] = a.m[2];
    result.m[4] = a.m[3];
    result.m[5] = a.m[4];
    result.m[7] = a.m[5];
    return result;
}

// Multiplies the current OpenGL matrix by a (sent transposed).
void glMultMatrix(const Mat4& a);
void glMultMatrix(const TMatrix4<double>& a);

// Reads an OpenGL matrix (such as GL_MODELVIEW_MATRIX) back into row-major order.
template <class T> TMatrix4<T> GetGLMatrix(unsigned int name);
template <> Mat4 GetGLMatrix<float>(unsigned int name);
template <> TMatrix4<double> GetGLMatrix<double>(unsigned int name);

// The OpenGL entry points of the exchange; tests replace them to see the arrays.
struct GLMatrixFunctions
{
    void (*multMatrixf)(const float*);
    void (*multMatrixd)(const double*);
    void (*getFloatv)(unsigned int, float*);
    void (*getDoublev)(unsigned int, double*);
};
GLMatrixFunctions& GetGLMatrixFunctions();

} // namespace math
