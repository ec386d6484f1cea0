/*
 * Inverts 3 x 3 matrices through one template that the float and double overloads share.
 */
#include "math/Matrix3.h"

#include "util/Assert.h"

namespace math
{

namespace
{
// The transposed cofactors times 1 / det. For a pure translation by (tx, ty) det is 1 and the
// third column becomes (-tx, -ty, 1).
template <class T> TMatrix3<T> InvertedMatrix3(const TMatrix3<T>& a)
{
    const T* m = a.m;
    const T det = Determinant(a);
    DATA_ASSERT(det != 0);
    const T f = 1 / det;
    return TMatrix3<T>((m[4] * m[8] - m[7] * m[5]) * f, (m[2] * m[7] - m[1] * m[8]) * f,
                       (m[1] * m[5] - m[4] * m[2]) * f, (m[5] * m[6] - m[3] * m[8]) * f,
                       (m[8] * m[0] - m[2] * m[6]) * f, (m[2] * m[3] - m[0] * m[5]) * f,
                       (m[3] * m[7] - m[4] * m[6]) * f, (m[1] * m[6] - m[0] * m[7]) * f,
                       (m[0] * m[4] - m[1] * m[3]) * f);
}
} // namespace

Mat3 Inverted(const Mat3& a)
{
    return InvertedMatrix3(a);
}

TMatrix3<double> Inverted(const TMatrix3<double>& a)
{
    return InvertedMatrix3(a);
}

} // namespace math
