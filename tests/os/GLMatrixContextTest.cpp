#include "math/Matrix4.h"

#include <SDL.h>

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

// The matrix exchange against a real OpenGL context (under Xvfb when there is no display).
class GLMatrixContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SDL_Quit unloads Mesa's software driver, and a block the driver keeps would then be
        // reported from an unknown module that no leak suppression can name: keep it mapped.
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no display: " << SDL_GetError();
        if (!SDL_SetVideoMode(64, 64, 0, SDL_OPENGL))
        {
            SDL_Quit();
            GTEST_SKIP() << "no OpenGL context: " << SDL_GetError();
        }
    }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(GLMatrixContextTest, TranslationArrivesAtIndicesTwelveAndThirteen)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    math::glMultMatrix(math::ToMat4(math::Mat3(1, 0, 7, 0, 1, -3, 0, 0, 1)));
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(7.0f, m[12]);
    EXPECT_EQ(-3.0f, m[13]);
    EXPECT_EQ(0.0f, m[3]);

    // Read back, the translation is in the last column again.
    const math::Mat4 read = math::GetGLMatrix<float>(GL_MODELVIEW_MATRIX);
    EXPECT_EQ(7.0f, read(0, 3));
    EXPECT_EQ(-3.0f, read(1, 3));
    const math::TMatrix4<double> readDouble = math::GetGLMatrix<double>(GL_MODELVIEW_MATRIX);
    EXPECT_EQ(7.0, readDouble(0, 3));

    math::TMatrix4<double> d;
    d(0, 3) = 0.5;
    math::glMultMatrix(d);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(7.5f, m[12]);
}
