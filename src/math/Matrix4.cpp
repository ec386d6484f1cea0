/*
 * Exchanges matrices with OpenGL, transposing on the way out and on the way back because its
 * arrays are column-major. All four transfers go through one replaceable function table.
 */
#include "math/Matrix4.h"

#include <GL/gl.h>

#include <utility>

namespace math
{

namespace
{
template <class T> void TransposeInPlace(TMatrix4<T>& a)
{
    // Starting c at r + 1 visits each pair once; a full loop would swap every pair back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(a.m[r * 4 + c], a.m[c * 4 + r]);
}
} // namespace

GLMatrixFunctions& GetGLMatrixFunctions()
{
    static GLMatrixFunctions functions = {&::glMultMatrixf, &::glMultMatrixd, &::glGetFloatv,
                                          &::glGetDoublev};
    return functions;
}

void glMultMatrix(const Mat4& a)
{
    Mat4 copy = a;
    TransposeInPlace(copy);
    GetGLMatrixFunctions().multMatrixf(copy.m);
}

void glMultMatrix(const TMatrix4<double>& a)
{
    TMatrix4<double> copy = a;
    TransposeInPlace(copy);
    GetGLMatrixFunctions().multMatrixd(copy.m);
}

template <> Mat4 GetGLMatrix<float>(unsigned int name)
{
    Mat4 result;
    // OpenGL puts the translation in elements 12 to 14; the transpose moves it to 3, 7 and 11.
    GetGLMatrixFunctions().getFloatv(name, result.m);
    TransposeInPlace(result);
    return result;
}

template <> TMatrix4<double> GetGLMatrix<double>(unsigned int name)
{
    TMatrix4<double> result;
    GetGLMatrixFunctions().getDoublev(name, result.m);
    TransposeInPlace(result);
    return result;
}

} // namespace math
