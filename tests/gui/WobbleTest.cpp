/*
 * Checks a component whose drawn shape lags behind its position on a damped spring. The fixture
 * replaces GL's multMatrixf with a function that stores the matrix in s_sent, so a test can place
 * a component, update it, draw it and compare the last matrix sent. The anchor and velocity
 * getters show the spring's own state. The function table is changed in place, so SetUp and
 * TearDown must stay a pair.
 */
#include "ComponentFixture.h"
#include "gui/components/WobbleComponent.h"
#include "math/Matrix4.h"
#include "rendering/GLTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using gui::WobbleComponent;
using math::Vec2;

// The matrices sent to GL, in GL's column-major order.
std::vector<std::vector<float>> s_sent;

class WobbleTest : public guitest::ComponentFixture
{
protected:
    void SetUp() override
    {
        ComponentFixture::SetUp();
        s_sent.clear();
        // A copy by value, taken before the table is changed below; TearDown writes it back
        // through the same reference.
        m_saved = math::GetGLMatrixFunctions();
        math::GetGLMatrixFunctions().multMatrixf = [](const float* m)
        { s_sent.emplace_back(m, m + 16); };
    }
    void TearDown() override
    {
        math::GetGLMatrixFunctions() = m_saved;
        ComponentFixture::TearDown();
    }

    static util::SharedPtr<WobbleComponent> Make(const Vec2& size)
    {
        util::SharedPtr<WobbleComponent> wobble(new WobbleComponent);
        wobble->SetSize(size);
        return wobble;
    }

    // The one matrix a Draw sends, or an empty one when it sends none.
    static std::vector<float> Drawn(WobbleComponent& wobble)
    {
        // Without this, a draw that sends no matrix would return one left by an earlier draw.
        s_sent.clear();
        renderingtest::GLRecorder recorder;
        wobble.Draw();
        return s_sent.empty() ? std::vector<float>() : s_sent.back();
    }

    math::GLMatrixFunctions m_saved;
};

const std::vector<float> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST_F(WobbleTest, AFrameIntegratesInEqualStepsOfAtMostAFiftieth)
{
    const auto wobble = Make(Vec2(40, 100));
    wobble->SetPosition(Vec2(10, 20));
    // The first placement starts the anchor one height above the position: 20 - 100 = -80.
    ASSERT_EQ(Vec2(10, -80), wobble->GetAnchor());

    wobble->Update(0);
    EXPECT_EQ(Vec2(10, -80), wobble->GetAnchor());
    EXPECT_EQ(Vec2(0, 0), wobble->GetVelocity());

    const float h = 0.12f / 3;
    Vec2 a(10, -80), v(0, 0);
    // Velocity is advanced first and the anchor then moves by the new velocity. In the first pass
    // v.y becomes 0.04 * 300 * 100 = 1200 and a.y goes from -80 to -32; x has no distance to close
    // and stays at 10.
    for (int i = 0; i < 3; ++i)
    {
        v.x += h * (300 * (10 - a.x) - 20 * v.x);
        v.y += h * (300 * (20 - a.y) - 20 * v.y);
        a.x += h * v.x;
        a.y += h * v.y;
    }
    wobble->Update(0.12f);
    EXPECT_EQ(a, wobble->GetAnchor());
    EXPECT_EQ(v, wobble->GetVelocity());
}

// Element (row, column) of the row-major deformation sits at column * 4 + row in GL's order.
TEST_F(WobbleTest, TheDeformationTrailsTheFarEdge)
{
    // The first placement squashes the component onto its top edge.
    const auto placed = Make(Vec2(40, 100));
    placed->SetPosition(Vec2(10, 20));
    placed->Update(0);
    std::vector<float> expected = kIdentity;
    // Index 5 is row 1, column 1, the scale of y: 1 + (-80 - 20) / 100 = 0.
    expected[5] = 0;
    EXPECT_EQ(expected, Drawn(*placed));

    // A move 50 to the right first draws the bottom edge 50 to the left.
    const auto moved = Make(Vec2(40, 100));
    moved->SetPosition(Vec2(10, 20));
    // Wobble is on already, as the case above shows, so this call must not make the next placement
    // a first one again; that would squash y as well.
    moved->SetWobble(true);
    moved->SetPosition(Vec2(60, 20));
    // No time passes, so the spring closes nothing and the matrix shows the whole lag.
    moved->Update(0);
    expected = kIdentity;
    // Index 4 is row 0, column 1, the x shift per unit of y: (10 - 60) / 100, which makes -50 at y
    // = 100.
    expected[4] = -0.5f;
    EXPECT_EQ(expected, Drawn(*moved));

    // Sideways, a move 50 down first draws the right edge 50 higher.
    const auto sideways = Make(Vec2(100, 40));
    sideways->SetSideways(true);
    sideways->SetPosition(Vec2(10, 20));
    sideways->SetWobble(true);
    sideways->SetPosition(Vec2(10, 70));
    sideways->Update(0);
    expected = kIdentity;
    expected[1] = -0.5f;
    EXPECT_EQ(expected, Drawn(*sideways));
}

TEST_F(WobbleTest, TheDeformationPivotsOnTheOuterTopLeftCorner)
{
    const auto wobble = Make(Vec2(40, 100));
    wobble->SetBorder(new guitest::InsetBorder(3, 3, 4, 4));
    wobble->SetPosition(Vec2(10, 20));
    wobble->Update(0);
    renderingtest::GLRecorder recorder;
    wobble->Draw();
    // GL applies the last translation first, so a point is shifted by 3, 4, deformed and shifted
    // back, which leaves the corner at -3, -4 in place. The matrix is absent from the list because
    // the fixture's function takes it.
    EXPECT_EQ((std::vector<std::string>{"PushMatrix", "Translatef -3 -4 0", "Translatef 3 4 0",
                                        "PopMatrix"}),
              recorder.Calls());
}

TEST_F(WobbleTest, SwitchedOffItDrawsAsAComponentAndRestartsAtRest)
{
    const auto wobble = Make(Vec2(40, 100));
    wobble->SetPosition(Vec2(10, 20));
    wobble->SetWobble(false);
    wobble->SetPosition(Vec2(60, 20));
    wobble->Update(0.1f);
    EXPECT_EQ(Vec2(60, 20), wobble->GetAnchor());
    // An empty result means no matrix was sent at all; once wobble is on again, an identity matrix
    // is expected instead.
    EXPECT_EQ(std::vector<float>(), Drawn(*wobble));

    wobble->SetWobble(true);
    wobble->Update(0.1f);
    EXPECT_EQ(kIdentity, Drawn(*wobble));

    // Off and on again, the next placement unrolls once more.
    wobble->SetWobble(false);
    wobble->SetWobble(true);
    wobble->SetPosition(Vec2(0, 0));
    EXPECT_EQ(Vec2(0, -100), wobble->GetAnchor());
}

TEST_F(WobbleTest, WithoutHeightItDrawsUndeformed)
{
    for (const bool sideways : {false, true})
    {
        const auto wobble = Make(Vec2(0, 0));
        wobble->SetSideways(sideways);
        wobble->SetPosition(Vec2(10, 20));
        wobble->SetWobble(true);
        wobble->SetPosition(Vec2(60, 70));
        // The short step leaves most of the 50 units of lag, so the identity must come from the
        // zero size, by which the lag can't be divided, and not from a spring at rest.
        wobble->Update(0.02f);
        EXPECT_EQ(kIdentity, Drawn(*wobble)) << "sideways " << sideways;
    }
}

} // namespace
