/*
 * Checks the products, inverses and point transforms of the 2x2, 3x3 and rigid 2D matrices against
 * each other and against values worked out by hand. A second part checks the exchange with OpenGL,
 * which stores matrices by columns while these classes store them by rows. There the OpenGL calls
 * are replaced by functions that record or fill arrays, so no context is needed.
 */
#include "math/Matrix4.h"

#include "support/LogCapture.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace math;

namespace
{
// Builds the rigid form from cosine, sine and translation, then widens it, so that ToMat3 is
// exercised by each test that calls this.
Mat3 Rotation3(float angle, float tx = 0, float ty = 0)
{
    return ToMat3(TMat2D<float>(std::cos(angle), std::sin(angle), tx, ty));
}

void ExpectNear(const Mat3& expected, const Mat3& actual, const char* what)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(expected.m[i], actual.m[i], 1e-5f) << what << ", element " << i;
}
} // namespace

TEST(Mat3Test, ProductAppliesRightOperandFirst)
{
    // Arguments are given row by row, which makes the third one the x translation.
    const Mat3 translate(1, 0, 5, 0, 1, 0, 0, 0, 1);
    const Mat3 rotate = Rotation3(float(M_PI / 2));
    // Rotate (1, 0) to (0, 1), then move by (5, 0).
    const Vec2 p = TransformPointAffine(translate * rotate, Vec2(1, 0));
    EXPECT_NEAR(5.0f, p.x, 1e-6f);
    EXPECT_NEAR(1.0f, p.y, 1e-6f);
    // Cosine 0 and sine 1 are written out exactly, while rotate holds the rounded cosine of pi /
    // 2; the two agree only within the tolerance.
    const TMat2D<float> rigid(0, 1, 5, 0);
    ExpectNear(translate * rotate, rigid * Mat3(), "TMat2D * Mat3");
    EXPECT_EQ(Mat3(), Mat3() * Mat3());
}

TEST(Mat2DTest, CompositionAndInverseAgreeWithTheMatrixForms)
{
    const TMat2D<float> a(std::cos(0.5f), std::sin(0.5f), 2, -1);
    const TMat2D<float> b(std::cos(-2.0f), std::sin(-2.0f), 0.25f, 3);
    ExpectNear(ToMat3(a) * ToMat3(b), ToMat3(a * b), "a * b");
    ExpectNear(Inverted(ToMat3(a)), ToMat3(Inverse(a)), "Inverse(a)");
    ExpectNear(Mat3(), ToMat3(Inverse(b) * b), "Inverse(b) * b");
    // The identity composes exactly.
    const TMat2D<float> same = TMat2D<float>() * a;
    // Exact comparison is possible because multiplying by 1 and adding 0 do not round.
    EXPECT_EQ(a.cos, same.cos);
    EXPECT_EQ(a.ty, same.ty);
}

TEST(Mat3Test, TransformFormsAgreeForAffineMatrices)
{
    const Mat3 m(2, -1, 3, 0.5f, 4, -2, 0, 0, 1);
    const Vec2 points[] = {Vec2(0, 0), Vec2(1, 2), Vec2(-3.5f, 7)};
    for (const Vec2& p : points)
    {
        const Vec2 a = TransformPointAffine(m, p), b = TransformPoint(m, p);
        EXPECT_FLOAT_EQ(a.x, b.x) << p;
        EXPECT_FLOAT_EQ(a.y, b.y) << p;
        const Vec2 v = TransformVector(m, p);
        // A vector has no position, so the translation (3, -2) must be missing: x is smaller by 3
        // and y larger by 2 than for the point.
        EXPECT_FLOAT_EQ(a.x - 3, v.x) << p;
        EXPECT_FLOAT_EQ(a.y + 2, v.y) << p;
    }
    const Mat3 projective(1, 0, 0, 0, 1, 0, 0, 0, 2);
    // The last row gives the divisor 2, so (1, 2) becomes (0.5, 1). TransformPointAffine would not
    // suit this matrix.
    EXPECT_EQ(Vec2(0.5f, 1), TransformPoint(projective, Vec2(1, 2)));
    const TVector2<double> q =
        TransformPoint(TMatrix3<double>(1, 0, 0.25, 0, 1, -1, 0, 0, 1), TVector2<double>(1, 1));
    EXPECT_EQ(TVector2<double>(1.25, 0), q);
}

TEST(Mat3Test, InverseOfRotationIsItsTransposeAndSolveLinearRotates)
{
    const Mat3 r = Rotation3(0.7f);
    const Mat3 transposed(r.m[0], r.m[3], r.m[6], r.m[1], r.m[4], r.m[7], r.m[2], r.m[5], r.m[8]);
    ExpectNear(transposed, Inverted(r), "rotation inverse");

    // Its last row is not (0, 0, 1), so the full inverse is needed; the determinant is 8 + 2.5 -
    // 12 = -1.5.
    const Mat3 general(2, -1, 3, 0.5f, 4, -2, 1, 0, 1);
    ExpectNear(Mat3(), general * Inverted(general), "M * M^-1");
    const TMatrix3<double> d(2, -1, 3, 0.5, 4, -2, 1, 0, 1);
    const TMatrix3<double> product = d * Inverted(d);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(TMatrix3<double>().m[i], product.m[i], 1e-12) << "element " << i;

    const Vec2 v(1, 2);
    // SolveLinear multiplies by the inverse transpose of the linear part. For a rotation that is
    // the rotation itself, so both results must agree.
    const Vec2 solved = SolveLinear(r, v), rotated = TransformVector(r, v);
    EXPECT_NEAR(rotated.x, solved.x, 1e-6f);
    EXPECT_NEAR(rotated.y, solved.y, 1e-6f);
    // Scaling x by 2 carries a normal's x by 1/2: the inverse transpose.
    EXPECT_EQ(Vec2(0.5f, 1), SolveLinear(Mat3(2, 0, 0, 0, 1, 0, 0, 0, 1), Vec2(1, 1)));
}

TEST(Mat3Test, InvertingASingularMatrixFailsTheDataAssertion)
{
    testsupport::LogCapture capture;
    // The second row is twice the first. All products are small whole numbers, so the determinant
    // is exactly 0 and not merely close to it.
    const Mat3 singular3(1, 2, 3, 2, 4, 6, 0, 0, 1);
    EXPECT_THROW(Inverted(singular3), BadDataException);
    EXPECT_THROW(Inverted(TMatrix3<double>(0, 0, 0, 0, 0, 0, 0, 0, 0)), BadDataException);
    EXPECT_THROW(Inverted(Mat2(1, 2, 2, 4)), BadDataException);
    bool reported = false;
    // The logged text must quote the failed condition, so a different assertion would not satisfy
    // the test.
    for (const auto& text : capture.Texts())
        reported = reported || text.find("\"det != 0\"") != util::String::npos;
    EXPECT_TRUE(reported);
    // A NaN determinant passes the test and gives NaN elements.
    EXPECT_FALSE(IsFinite(Inverted(Mat3(NaN(), 0, 0, 0, 1, 0, 0, 0, 1))));
}

TEST(Mat2Test, RotationMatrixAndInverse)
{
    // The argument holds cosine and sine, here a quarter turn: (1, 2) goes to (0 * 1 - 1 * 2, 1 *
    // 1 + 0 * 2) = (-2, 1).
    const Mat2 r = RotationMatrix(Vec2(0, 1));
    EXPECT_EQ(Vec2(-2, 1), r * Vec2(1, 2));
    EXPECT_EQ(Mat2(0, 1, -1, 0), Inverted(r));
    EXPECT_EQ(Mat2(), r * Inverted(r));
    // The 2x2 matrix fills the upper left corner; the rest comes from the identity.
    const Mat3 m = ToMat3(Mat2(1, 2, 3, 4));
    EXPECT_EQ(Mat3(1, 2, 0, 3, 4, 0, 0, 0, 1), m);
}

namespace
{
// Global because the replacement functions are plain function pointers and can carry no state of
// their own.
float s_sentf[16];
double s_sentd[16];
unsigned int s_askedName;

void RecordMultf(const float* m)
{
    std::copy(m, m + 16, s_sentf);
}
void RecordMultd(const double* m)
{
    std::copy(m, m + 16, s_sentd);
}
// Column-major like OpenGL: element (r, c) at c * 4 + r, valued 10 r + c.
void FillColumnMajorf(unsigned int name, float* m)
{
    s_askedName = name;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[c * 4 + r] = float(10 * r + c);
}
void FillColumnMajord(unsigned int name, double* m)
{
    s_askedName = name;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[c * 4 + r] = 10 * r + c;
}

class GLMatrixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table is shared by the whole process, so the real functions are saved here and put
        // back in TearDown.
        m_saved = GetGLMatrixFunctions();
        GetGLMatrixFunctions() = {&RecordMultf, &RecordMultd, &FillColumnMajorf, &FillColumnMajord};
    }
    void TearDown() override { GetGLMatrixFunctions() = m_saved; }

    GLMatrixFunctions m_saved;
};
} // namespace

TEST_F(GLMatrixTest, TranslationArrivesAtIndicesTwelveAndThirteen)
{
    const Mat3 m(0, -1, 7, 1, 0, -3, 0, 0, 1);
    glMultMatrix(ToMat4(m));
    // This is the transpose of the widened matrix. The translation moves from column 2 to column 3
    // in ToMat4, and element (0, 3) then lands at 3 * 4 + 0 = 12, (1, 3) at 13.
    const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 7, -3, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], s_sentf[i]) << "index " << i;

    TMatrix4<double> d;
    d(0, 3) = 2.5;
    d(1, 3) = -4;
    glMultMatrix(d);
    EXPECT_EQ(2.5, s_sentd[12]);
    EXPECT_EQ(-4, s_sentd[13]);
    // Index 3 is where 2.5 would be if the rows were passed on without transposing.
    EXPECT_EQ(0, s_sentd[3]);
}

TEST_F(GLMatrixTest, ReadBackIsTransposedToRowMajor)
{
    const Mat4 f = GetGLMatrix<float>(0x0BA6);
    EXPECT_EQ(0x0BA6u, s_askedName);
    const TMatrix4<double> d = GetGLMatrix<double>(0x0BA7);
    EXPECT_EQ(0x0BA7u, s_askedName);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // For example, element (1, 2) is filled at 2 * 4 + 1 = 9 with the value 12. Without
            // transposing, f(1, 2) would read index 6, which holds 21.
            EXPECT_EQ(float(10 * r + c), f(r, c)) << r << "," << c;
            EXPECT_EQ(double(10 * r + c), d(r, c)) << r << "," << c;
        }
}
