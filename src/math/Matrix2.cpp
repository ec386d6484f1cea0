/*
 * Inverts a 2 x 2 matrix by swapping the diagonal, negating the other two elements and dividing by
 * the determinant.
 */
#include "math/Matrix2.h"

#include "util/Assert.h"

namespace math
{

Mat2 Inverted(const Mat2& a)
{
    const float det = a.m[0] * a.m[3] - a.m[1] * a.m[2];
    DATA_ASSERT(det != 0);
    const float f = 1 / det;
    return Mat2(a.m[3] * f, -a.m[1] * f, -a.m[2] * f, a.m[0] * f);
}

} // namespace math
